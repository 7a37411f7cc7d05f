#pragma once

#include "Clock.h"
#include "EventWait.h"
#include "HttpClient.h"
#include "RetryPolicy.h"

// A fetch waited for, for the tests of the HTTP client: the events run until it is done, and
// its FetchError is thrown. The program never waits so.

// A GET on session; wait runs the events until the fetch is done.
HttpResponse blocking_get(HttpSession &session, const QString &url, const HeaderFields &headers,
                          const FetchLimits &limits = {}, const Waiter &wait = run_events_until);

// One GET on a session of its own, a fresh connection.
HttpResponse http_get(const QString &url, const HeaderFields &headers,
                      const FetchLimits &limits = {});

// http_get_retrying on a session of its own, its pauses on clock; throws the last try's
// FetchError.
HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy, Clock &clock);
