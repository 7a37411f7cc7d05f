#pragma once

#include "HttpClient.h"
#include "RetryPolicy.h"

#include <functional>

class QObject;

// A GET on the session, tried again as the policy says while it gets no answer at all
// (FetchFailure::NoAnswer); each retry is announced by a console line that names the reason
// and the address, and to on_retry in short, such as "1秒后第1次重试（连接超时）". An answer
// with any status is an answer and ends it, as does a failure that another try would only
// repeat; reply gets the answer or the last try's FetchError. The pauses are timers of
// context: destroying context (and the session) abandons the fetch.
void http_get_retrying(HttpSession &session, const QString &url, const HeaderFields &headers,
                       const FetchLimits &limits, const RetryPolicy &policy, QObject *context,
                       std::function<void(const QString &)> on_retry, HttpSession::Reply reply);
