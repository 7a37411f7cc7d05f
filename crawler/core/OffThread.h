#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

class QObject;

// A way back from a worker thread to an object of the event loop's thread. It breaks when
// that object goes: what is posted afterwards is dropped.
class ResultLink {
public:
    static std::shared_ptr<ResultLink> to(QObject *context);

    // From any thread: runs deliver on the context's thread, from its event loop, unless the
    // context is gone by then.
    void post(std::function<void()> deliver);

private:
    friend class ResultReceiver;
    std::mutex mutex_;
    QObject *receiver_ = nullptr;
};

// Runs work on Qt's global thread pool, so that it does not hold the event loop, and hands
// its result to then from the event loop of context's thread. Nothing is handed over once
// context is gone; work itself runs to its end, and must share nothing with the caller.
template <class Work, class Then>
void run_off_thread(QObject *context, Work work, Then then)
{
    using Result = std::invoke_result_t<Work &>;
    const std::shared_ptr<ResultLink> link = ResultLink::to(context);
    QThreadPool::globalInstance()->start([link, work = std::move(work), then = std::move(then)] {
        // Held by a shared pointer: the function that hands it over must be copyable.
        auto result = std::make_shared<Result>(work());
        link->post([then, result] { then(std::move(*result)); });
    });
}
