#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QObject;
class ResultReceiver;

// A way back from a worker thread to an object of the event loop's thread. It breaks when
// that object goes: what is posted afterwards is dropped.
class ResultLink {
public:
    // deliver stays on context's thread, and goes with context.
    static std::shared_ptr<ResultLink> to(QObject *context, std::function<void()> deliver);

    // From any thread: deliver runs once, on the context's thread, from its event loop,
    // unless the context is gone by then.
    void post();

private:
    friend class ResultReceiver;
    std::mutex mutex_;
    ResultReceiver *receiver_ = nullptr;
};

// Runs work on pool, so that it does not hold the event loop, and hands its result to then
// from the event loop of context's thread. Nothing is handed over once context is gone; work
// itself runs to its end, and must share nothing with the caller, so that the end of the
// program need not wait for it.
template <class Work, class Then>
void run_off_thread(QThreadPool &pool, QObject *context, Work work, Then then)
{
    using Result = std::invoke_result_t<Work &>;
    // Written by the worker before it posts, read on the context's thread after.
    auto result = std::make_shared<std::optional<Result>>();
    const std::shared_ptr<ResultLink> link = ResultLink::to(
        context, [result, then = std::move(then)]() mutable { then(std::move(**result)); });
    pool.start([link, result, work = std::move(work)]() mutable {
        result->emplace(work());
        link->post();
    });
}
