#pragma once

#include <chrono>
#include <functional>

class QObject;

// The time and the timers of whoever waits: the real ones in the program, one that a test
// moves on in its place.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // then runs once from the event loop, pause after now(), unless context is destroyed
    // before.
    virtual void call_after(std::chrono::milliseconds pause, QObject *context,
                            std::function<void()> then) = 0;
};

// The system's steady clock and Qt's timers.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    void call_after(std::chrono::milliseconds pause, QObject *context,
                    std::function<void()> then) override;
};
