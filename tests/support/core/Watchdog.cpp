/*
 * A thread of its own waits on ended_ until the destructor sets test_ended_ or the bound passes,
 * and in the latter case ends the process.
 */
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::seconds bound, std::string what_held)
    : thread_([this, bound, what_held = std::move(what_held)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (ended_.wait_for(lock, bound, [this] { return test_ended_; }))
              return;
          std::fprintf(stderr, "Failure: the test was held for %lld s: %s\n",
                       static_cast<long long>(bound.count()), what_held.c_str());
          std::fflush(stderr);
          // Runs no destructors or exit handlers, which the held thread could block.
          std::_Exit(EXIT_FAILURE);
      })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        test_ended_ = true;
    }
    ended_.notify_one();
    thread_.join();
}
