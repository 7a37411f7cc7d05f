#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class RunHost;

// A run advances from the event loop, one callback after the other. An exception that a step
// did not foresee must not escape into Qt's event loop, which cannot carry it (the program
// would end): guard_step catches it and hands it to the run's host, whose handler ends the
// run under way with a message. Every callback through which the event loop enters a run's
// steps goes through guard_step.
void guard_step(RunHost &host, const std::function<void()> &step);

// step, guarded: guarded_step(host, f)(args...) runs f(args...) through guard_step.
template <class Step>
auto guarded_step(RunHost &host, Step step)
{
    return [&host, step = std::move(step)](auto &&...args) mutable {
        guard_step(host, [&] { step(std::forward<decltype(args)>(args)...); });
    };
}

// What a failure says to the user: the exception's own text, or that nothing is known of it.
QString failure_text(const std::exception_ptr &failure);
