/*
 * Checks done() between batches of events; only a new event ends the sleep.
 */
#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>

void run_events_until(const WaitDone &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents
                                        | QEventLoop::ExcludeUserInputEvents);
}
