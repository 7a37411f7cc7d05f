#pragma once

#include <functional>

// Whether what a wait is for has happened.
using WaitDone = std::function<bool()>;

// Runs the thread's events, the user's input left aside, until done() holds. For tools and
// tests that wait for one fetch; a window's code never waits so, it goes on from callbacks.
// Unlike a nested QEventLoop it goes on while the application quits, so that no wait ends
// before what it waits for.
void run_events_until(const WaitDone &done);

// A way of running the events until done() holds: run_events_until, or a test's own.
using Waiter = std::function<void(const WaitDone &)>;
