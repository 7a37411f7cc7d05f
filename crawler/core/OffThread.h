#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class QObject;
class ResultReceiver;

// The threads that work off the event loop's thread. Unlike Qt's global pool, the end of the
// program does not wait for them: a page parsed for a run that a close ended is wanted by
// nobody, and the process ends in the middle of it. That is safe because such work holds
// nothing of the rest of the program: only its own input, its result and the link back,
// which drops the result once the link's context is gone.
QThreadPool &off_thread_pool();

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

// Runs work on the off-thread pool, so that it does not hold the event loop, and hands its
// result to then from the event loop of context's thread. Nothing is handed over once
// context is gone; work itself runs to its end, and must share nothing with the caller.
template <class Work, class Then>
void run_off_thread(QObject *context, Work work, Then then)
{
    using Result = std::invoke_result_t<Work &>;
    // Written by the worker before it posts, read on the context's thread after.
    auto result = std::make_shared<std::optional<Result>>();
    const std::shared_ptr<ResultLink> link = ResultLink::to(
        context, [result, then = std::move(then)]() mutable { then(std::move(**result)); });
    off_thread_pool().start([link, result, work = std::move(work)]() mutable {
        result->emplace(work());
        link->post();
    });
}
