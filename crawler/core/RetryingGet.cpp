#include "RetryingGet.h"

#include "Console.h"
#include "DurationText.h"
#include "EventWait.h"

HttpResponse http_get_retrying(HttpSession &session, const QString &url,
                               const HeaderFields &headers, const FetchLimits &limits,
                               const RetryPolicy &policy,
                               const std::function<void(const QString &)> &on_retry)
{
    for (std::size_t retry = 0;; ++retry) {
        try {
            return session.get(url, headers, limits);
        } catch (const FetchError &error) {
            if (error.failure() != FetchFailure::NoAnswer || retry == policy.pauses.size())
                throw;
            const std::chrono::milliseconds pause = policy.pauses[retry];
            console::write_line(QStringLiteral("读取失败（%1），%2后第%3次重试：%4")
                                    .arg(error.reason(), duration_text(pause))
                                    .arg(retry + 1)
                                    .arg(url));
            if (on_retry)
                on_retry(QStringLiteral("%1后第%2次重试（%3）")
                             .arg(duration_text(pause))
                             .arg(retry + 1)
                             .arg(error.reason()));
            pause_for(pause, [&session](const WaitDone &done) { session.wait(done); });
        }
    }
}

HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy)
{
    HttpSession session;
    return http_get_retrying(session, url, headers, limits, policy);
}
