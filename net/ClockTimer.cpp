/*
 * Ties each start's callback to a fresh context object, so replacing or resetting armed_ is all it
 * takes to cancel a pending one.
 */
#include "ClockTimer.h"

#include <algorithm>

ClockTimer::ClockTimer(Clock &clock, Kind kind, std::function<void()> fire)
    : clock_(clock), kind_(kind), fire_(std::move(fire))
{
}

ClockTimer::~ClockTimer() = default;

void ClockTimer::start(std::chrono::milliseconds interval)
{
    interval_ = interval;
    arm();
}

void ClockTimer::stop()
{
    armed_.reset();
}

std::chrono::milliseconds ClockTimer::remaining() const
{
    if (!armed_)
        return std::chrono::milliseconds(0);
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(due_ - clock_.now()));
}

void ClockTimer::arm()
{
    armed_ = std::make_unique<QObject>();
    due_ = clock_.now() + interval_;
    clock_.call_after(interval_, armed_.get(), [this] {
        // The state is settled before fire_ runs, so a start or stop that fire_ itself calls has
        // the last word.
        if (kind_ == Kind::Repeating)
            arm();
        else
            armed_.reset();
        fire_();
    });
}
