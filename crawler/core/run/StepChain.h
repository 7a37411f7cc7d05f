#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class RunHost;

template <class T>
struct NotDeduced {
    using type = T;
};

// The steps of a run's piece that wait for the event loop: a reply, a pause, a box's answer,
// a page parsed on another thread, a signal of the download manager. Each comes back through
// the chain, which gives them all one error path and one end:
// - An exception that a step did not foresee must not escape into Qt's event loop, which
//   cannot carry it (the program would end): the chain hands it to the run's host, whose
//   handler ends the run under way with a message.
// - Cancelled or destroyed, the chain drops every step still pending: none of them runs.
class StepChain {
public:
    explicit StepChain(RunHost &host);
    ~StepChain();
    StepChain(const StepChain &) = delete;
    StepChain &operator=(const StepChain &) = delete;

    // A callback that takes step, with the callback's arguments, unless the chain has been
    // cancelled or destroyed since then() made it. The arguments are named:
    // then<RepeatAnswer>(...).
    template <class... Args>
    std::function<void(Args...)>
    then(typename NotDeduced<std::function<void(Args...)>>::type step) const
    {
        return [host = &host_, alive = QPointer<QObject>(context_.get()),
                step = std::move(step)](Args... args) {
            if (alive)
                take(*host, [&] { step(std::forward<Args>(args)...); });
        };
    }

    // What timers, connections and results from other threads that bring the chain's steps
    // are bound to: it goes with the steps pending at a cancel.
    QObject *context() const { return context_.get(); }

    // Takes step after pause on a precise timer: a coarse one may end a pause up to 5 % early.
    void after(std::chrono::milliseconds pause, std::function<void()> step);

    // Takes go_on at the run's next event point (RunHost::let_user_act), from the event loop,
    // so that every step is taken with the events that came before it handled.
    void at_event_point(std::function<void()> go_on);

    // Drops every step pending; the chain takes new ones afterwards.
    void cancel();

private:
    static void take(RunHost &host, const std::function<void()> &step);

    RunHost &host_;
    std::unique_ptr<QObject> context_;
};
