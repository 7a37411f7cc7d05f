#pragma once

#include <functional>

// Whether what a wait is for has happened.
using WaitDone = std::function<bool()>;

// Runs the thread's events, the user's input left aside, until done() holds: a window stays
// painted and its timers run while the program waits. Unlike a nested QEventLoop it goes on
// while the application quits, so that no wait ends before what it waits for.
void run_events_until(const WaitDone &done);
