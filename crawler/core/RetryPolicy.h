#pragma once

#include "HttpClient.h"

#include <chrono>
#include <functional>
#include <vector>

// How a fetch that got no answer at all is tried again: once after each pause, in turn.
struct RetryPolicy {
    // A connection lost for a moment is usually back within a second or a few.
    std::vector<std::chrono::milliseconds> pauses{std::chrono::seconds(1), std::chrono::seconds(3)};
};

// A GET on the session, tried again as the policy says while it gets no answer at all
// (FetchFailure::NoAnswer); each retry is announced by a console line that names the
// address and the reason, which is also handed to on_retry, and its pause is waited for as
// the session waits for a fetch. An answer with any status is an answer and ends it, as does
// a failure that another try would only repeat. Throws the last try's FetchError.
HttpResponse http_get_retrying(HttpSession &session, const QString &url,
                               const HeaderFields &headers, const FetchLimits &limits,
                               const RetryPolicy &policy,
                               const std::function<void(const QString &)> &on_retry = {});

// The same on a session of its own.
HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy);
