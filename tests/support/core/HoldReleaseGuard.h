#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Lets a held stand-in (QUORLEN_IDM_STANDIN_HOLD_UNTIL) go after twenty seconds should the test
// not have released it by then, so that a test whose event loop was held still ends; the
// release then came from here, too late, and the test says so.
class HoldReleaseGuard {
public:
    explicit HoldReleaseGuard(QString release_file);
    ~HoldReleaseGuard();
    HoldReleaseGuard(const HoldReleaseGuard &) = delete;
    HoldReleaseGuard &operator=(const HoldReleaseGuard &) = delete;

    // Waits for the guard's end; answers whether it had to let the stand-in go itself.
    bool let_go_by_guard();

private:
    QString release_file_;
    std::atomic<bool> let_go_by_guard_ = false;
    std::thread guard_;
};
