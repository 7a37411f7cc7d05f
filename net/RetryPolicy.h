#pragma once

#include <chrono>
#include <vector>

// How a transfer that got no answer at all is tried again: once after each pause, in turn.
struct RetryPolicy {
    // A connection lost for a moment is usually back within a second or a few.
    std::vector<std::chrono::milliseconds> pauses{std::chrono::seconds(1), std::chrono::seconds(3)};
};
