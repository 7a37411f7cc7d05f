#pragma once

#include "Clock.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

// A clock that moves only when the test moves it, so that waits of minutes pass in no time.
// Its timers fire from the event loop, in the order of their time, once the clock has reached
// it. A skipping clock moves itself: each timer fires at once from the event loop, the clock
// moved on to the timer's time, as if the wait had passed.
class ManualClock : public Clock {
public:
    enum class Mode { Manual, Skipping };

    explicit ManualClock(Mode mode = Mode::Manual) : mode_(mode) {}

    TimePoint now() const override { return now_; }
    void call_after(std::chrono::milliseconds pause, QObject *context,
                    std::function<void()> then) override;

    // Moves the clock on; the timers due by then are posted to the event loop.
    void advance(std::chrono::milliseconds duration);
    // Moves the clock on to the first timer's time, if there is one.
    void advance_to_next_timer();
    // The timers set that have not come due yet.
    std::size_t pending() const { return timers_.size(); }
    // How far the clock has moved since it was made.
    std::chrono::milliseconds elapsed() const;

private:
    struct Timer {
        TimePoint due;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    void post(Timer timer);

    Mode mode_;
    const TimePoint start_ = std::chrono::steady_clock::now();
    TimePoint now_ = start_;
    // In the order of their time; timers of the same time in the order they were set.
    std::vector<Timer> timers_;
};
