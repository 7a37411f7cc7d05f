/*
 * Hands due timers to Qt's event loop as zero timers, so no callback runs inside call_after() or
 * advance(). In skipping mode timers_ stays empty, since each timer is posted as soon as it is
 * set.
 */
#include "ManualClock.h"

#include <QTimer>

#include <algorithm>

void ManualClock::call_after(std::chrono::milliseconds pause, QObject *context,
                             std::function<void()> then)
{
    Timer timer{now_ + pause, context, std::move(then)};
    if (mode_ == Mode::Skipping) {
        post(std::move(timer));
        return;
    }
    // Finds the first timer due later: with timers at 1 s and 3 s, a new one for 1 s goes between
    // them.
    const auto later =
        std::upper_bound(timers_.begin(), timers_.end(), timer.due,
                         [](const TimePoint &due, const Timer &other) { return due < other.due; });
    timers_.insert(later, std::move(timer));
}

void ManualClock::advance(std::chrono::milliseconds duration)
{
    now_ += duration;
    while (!timers_.empty() && timers_.front().due <= now_) {
        Timer due = std::move(timers_.front());
        timers_.erase(timers_.begin());
        post(std::move(due));
    }
}

void ManualClock::advance_to_next_timer()
{
    if (!timers_.empty())
        advance(std::chrono::duration_cast<std::chrono::milliseconds>(timers_.front().due - now_));
}

std::chrono::milliseconds ManualClock::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
}

void ManualClock::post(Timer timer)
{
    // The QPointer is null once its object is gone; the callback is then dropped.
    if (!timer.context)
        return;
    QTimer::singleShot(0, timer.context, [this, due = timer.due, then = std::move(timer.then)] {
        // Moves a skipping clock on, but never back: at 4 s, a timer due at 3 s leaves it at 4 s.
        now_ = std::max(now_, due);
        then();
    });
}
