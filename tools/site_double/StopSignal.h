#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace site_double {

// Raised once, so that whatever waits on it lets go at once: the double's stop, which lets
// every request it holds back go, or a test's word that an answer it held may go.
class StopSignal {
public:
    void raise()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }

    bool raised() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return raised_;
    }

    void wait() const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return raised_; });
    }

    // Waits for the pause; true when the signal was raised meanwhile.
    bool wait_for(std::chrono::milliseconds pause) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, pause, [this] { return raised_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool raised_ = false;
};

} // namespace site_double
