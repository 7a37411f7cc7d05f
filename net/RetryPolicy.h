#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

// How a transfer that got no answer at all is tried again: after each pause in turn, the last
// one repeating for as long as no answer comes. The crawl and Quorlen's own downloader keep
// this one schedule, so that both come back at the same moments after a network is back.
struct RetryPolicy {
    // A connection lost for a moment is usually back within a second or a few; a network
    // that is gone for longer is tried once a minute, which costs nothing while it is gone.
    std::vector<std::chrono::milliseconds> pauses{
        std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(10),
        std::chrono::seconds(30), std::chrono::minutes(1)};
    // How long the crawl waits without any answer before it stops: a night's run ends at
    // last rather than waiting for a network that never comes back.
    std::chrono::milliseconds give_up_after{std::chrono::minutes(30)};
    // The longest wait a busy server's Retry-After may ask for: one that asks for hours is
    // tried again all the same.
    std::chrono::milliseconds longest_retry_after{std::chrono::minutes(5)};

    // The pause before retry number retry (0 for the first).
    std::chrono::milliseconds pause(std::size_t retry) const
    {
        return pauses.empty() ? std::chrono::milliseconds(0)
                              : pauses[retry < pauses.size() ? retry : pauses.size() - 1];
    }
};
