#pragma once

#include "Clock.h"
#include "HttpClient.h"
#include "RetryPolicy.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>

// The times and bounds of a run; the program keeps the defaults, tests and benchmarks
// shorten them.
struct RunOptions {
    FetchLimits fetch_limits;
    RetryPolicy retry_policy;
    // The time of the retries' pauses and of the wait for a site that does not answer.
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    // Fixed pauses around each start of the download manager: they give it time to take one
    // hand-off into its queue before the next one arrives.
    std::chrono::milliseconds pause_before_start{200};
    std::chrono::milliseconds pause_after_end{1000};
    // How long the download manager may run before the console says that the run waits for
    // it: well past the moment at which IDMan.exe has passed a video on to a running IDM.
    std::chrono::milliseconds download_manager_notice_delay{15000};
    // The further list pages in flight ahead of the one taken. They are fetched one after
    // the other and parsed side by side on the off-thread pool, one page to a thread; a
    // parse takes about three fetches' time on a fast link, so four keep the fetches going,
    // and more would only hold more pages in memory.
    int list_pages_ahead = std::clamp(QThread::idealThreadCount(), 2, 4);
};
