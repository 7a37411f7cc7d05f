#pragma once

#include <QString>

#include <functional>
#include <utility>

// A run advances from the event loop, one callback after the other. An exception that a step
// did not foresee must not escape into Qt's event loop, which cannot carry it (the program
// would end): guard_step catches it and hands its text to the handler of unforeseen failures,
// which ends the run under way with a message. Every callback through which the event loop
// enters a run's steps goes through guard_step.
using UnforeseenFailureHandler = std::function<void(const QString &what)>;

// Who ends the run under way when one of its steps throws; with none set, the exception goes
// on to the caller.
void set_unforeseen_failure_handler(UnforeseenFailureHandler handler);

void guard_step(const std::function<void()> &step);

// step, guarded: guarded_step(f)(args...) runs f(args...) through guard_step.
template <class Step>
auto guarded_step(Step step)
{
    return [step = std::move(step)](auto &&...args) mutable {
        guard_step([&] { step(std::forward<decltype(args)>(args)...); });
    };
}
