#pragma once

#include "HttpClient.h"

#include <chrono>
#include <vector>

// How a fetch that got no answer at all is tried again: once after each pause, in turn.
struct RetryPolicy {
    // A connection lost for a moment is usually back within a second or a few.
    std::vector<std::chrono::milliseconds> pauses{std::chrono::seconds(1), std::chrono::seconds(3)};
};

// http_get, tried again as the policy says while it gets no answer at all
// (FetchFailure::NoAnswer); each retry is announced by a console line that names the
// address and the reason. An answer with any status is an answer and ends it, as does a
// failure that another try would only repeat. Throws the last try's FetchError.
HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy);
