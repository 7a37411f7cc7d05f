#include "Clock.h"

#include <QTimer>

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

void SystemClock::call_after(std::chrono::milliseconds pause, QObject *context,
                             std::function<void()> then)
{
    // A coarse timer may end a pause up to 5 % early: it lasts what was announced for it.
    QTimer::singleShot(pause, Qt::PreciseTimer, context, std::move(then));
}
