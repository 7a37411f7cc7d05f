#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Under Wine's Windows, a loop waiting for events is not always woken when a timer falls due
// (seen with precise timers, and with coarse ones of 20 ms or less): the timer fires only at
// the next message. A coarse timer of this period, which does wake it, bounds how late a wait
// notices such a timer.
constexpr int wake_period_ms = 50;

} // namespace

void run_events_until(const WaitDone &done)
{
    if (done())
        return;
    QTimer wake;
    wake.setTimerType(Qt::CoarseTimer);
    wake.start(wake_period_ms);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | QEventLoop::ExcludeUserInputEvents);
}
