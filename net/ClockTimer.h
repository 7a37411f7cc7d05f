#pragma once

#include "Clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A timer on a Clock, as a QTimer is on the system's: started again, it forgets its last start;
// stopped or destroyed, it does not fire. A repeating one starts again each time it fires.
class ClockTimer {
public:
    enum class Kind { SingleShot, Repeating };

    ClockTimer(Clock &clock, Kind kind, std::function<void()> fire);
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;
    ~ClockTimer();

    void start(std::chrono::milliseconds interval);
    void stop();
    bool active() const { return armed_ != nullptr; }
    // The interval of the last start.
    std::chrono::milliseconds interval() const { return interval_; }
    // How long until it fires; zero when it is not active.
    std::chrono::milliseconds remaining() const;

private:
    void arm();

    Clock &clock_;
    const Kind kind_;
    std::function<void()> fire_;
    // The context of the start that is to fire: a new start or a stop destroys it, and the
    // clock does not call a destroyed context's timer.
    std::unique_ptr<QObject> armed_;
    Clock::TimePoint due_{};
    std::chrono::milliseconds interval_{0};
};
