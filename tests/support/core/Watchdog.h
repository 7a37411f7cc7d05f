#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test's process with a failure, naming what held it, when the test has not reached
// the watchdog's end within the bound: for a test in which a fault would hold the thread far
// longer (a pause of an hour taken as a sleep), so that it fails within seconds rather than
// at the suite's time-out. A test that passes never waits for it.
class Watchdog {
public:
    Watchdog(std::chrono::seconds bound, std::string what_held);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool test_ended_ = false;
    std::thread thread_;
};
