/*
 * Turns fetches that answer through a callback into plain calls: the callback moves the answer
 * into a local optional, events run until it is filled, and the answer is then returned or thrown.
 * The callbacks hold that local by reference, so the wait must not end before the answer is there.
 */
#include "BlockingGet.h"

#include "RetryingGet.h"

#include <QObject>

#include <optional>

namespace {

HttpResponse response_or_throw(HttpResult &&result)
{
    // Thrown as a copy, so the error outlives the result it was read from.
    if (auto *error = std::get_if<FetchError>(&result))
        throw *error;
    return std::get<HttpResponse>(std::move(result));
}

} // namespace

HttpResponse blocking_get(HttpSession &session, const QString &url, const HeaderFields &headers,
                          const FetchLimits &limits, const Waiter &wait)
{
    std::optional<HttpResult> result;
    session.get(url, headers, limits, [&result](HttpResult answer) { result = std::move(answer); });
    wait([&result] { return result.has_value(); });
    return response_or_throw(std::move(*result));
}

HttpResponse http_get(const QString &url, const HeaderFields &headers, const FetchLimits &limits)
{
    HttpSession session;
    return blocking_get(session, url, headers, limits);
}

HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy, Clock &clock)
{
    HttpSession session;
    QObject context;
    std::optional<HttpResult> result;
    http_get_retrying(session, url, headers, limits, policy, clock, &context, {},
                      [&result](HttpResult answer) { result = std::move(answer); });
    // A clock moved only by hand must be moved from an event run here, or a pause between tries
    // never ends.
    run_events_until([&result] { return result.has_value(); });
    return response_or_throw(std::move(*result));
}
