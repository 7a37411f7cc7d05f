#pragma once

#include <functional>

// Whether what a wait is for has happened.
using WaitDone = std::function<bool()>;

// Runs the thread's events, the user's input left aside, until done() holds. For the tests and
// benchmarks that wait for one step; the program itself never waits so, it goes on from
// callbacks. It runs the events at the caller's loop level, as the loop a test stands in for
// does, so that a step that nests a loop of its own is seen to (QThread::loopLevel); and
// unlike a nested QEventLoop it goes on while the application quits, so that no wait ends
// before what it waits for.
void run_events_until(const WaitDone &done);

// A way of running the events until done() holds: run_events_until, or a test's own.
using Waiter = std::function<void(const WaitDone &)>;
