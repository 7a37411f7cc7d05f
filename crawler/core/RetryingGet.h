#pragma once

#include "Clock.h"
#include "HttpClient.h"
#include "RetryPolicy.h"

#include <functional>

class QObject;

// A GET on the session, tried again on the policy's schedule while it gets no answer at all
// (FetchFailure::NoAnswer) or the server answers "not now" (429, 502, 503, 504; after the
// server's Retry-After where it gives one, up to the policy's longest). Each retry is
// announced by a console line that names the reason and the address, and to on_retry in
// short, such as "网络中断，30秒后重试（已等待5分钟）". Once the policy's give_up_after has
// passed on the clock since the first try without an answer, the next failure ends it: reply
// gets a NoAnswer FetchError, or the "not now" answer as the server gave it. Any other answer
// ends it at once, as does a failure that another try would only repeat. The pauses are
// timers of context on the clock: destroying context (and the session) abandons the fetch.
void http_get_retrying(HttpSession &session, const QString &url, const HeaderFields &headers,
                       const FetchLimits &limits, const RetryPolicy &policy, Clock &clock,
                       QObject *context, std::function<void(const QString &)> on_retry,
                       HttpSession::Reply reply);
