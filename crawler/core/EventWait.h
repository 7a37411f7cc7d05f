#pragma once

#include <chrono>
#include <functional>

// Whether what a wait is for has happened.
using WaitDone = std::function<bool()>;

// Runs the thread's events, the user's input left aside, until done() holds: a window stays
// painted and its timers run while the program waits. Unlike a nested QEventLoop it goes on
// while the application quits, so that no wait ends before what it waits for.
void run_events_until(const WaitDone &done);

// A way of running the events until done() holds: run_events_until, or a host's own.
using Waiter = std::function<void(const WaitDone &)>;

// Runs the events through wait for the given time. The pause never ends before that time, so
// that it lasts what the console announced for it.
void pause_for(std::chrono::milliseconds duration, const Waiter &wait);
