/*
 * Blocks the calling thread through a GET and, while no answer comes, through the policy's pauses
 * too. With the default pauses of 1 and 3 seconds there are at most three tries.
 */
#include "RetryPolicy.h"

#include "Console.h"
#include "DurationText.h"

#include <thread>

HttpResponse http_get_retrying(const QString &url, const HeaderFields &headers,
                               const FetchLimits &limits, const RetryPolicy &policy)
{
    for (std::size_t retry = 0;; ++retry) {
        try {
            return http_get(url, headers, limits);
        } catch (const FetchError &error) {
            // The count is checked before pauses is indexed, so an empty list rethrows the first
            // failure.
            if (error.failure() != FetchFailure::NoAnswer || retry == policy.pauses.size())
                throw;
            const std::chrono::milliseconds pause = policy.pauses[retry];
            console::write_line(QStringLiteral("读取失败（%1），%2后第%3次重试：%4")
                                    .arg(error.reason(), duration_text(pause))
                                    .arg(retry + 1)
                                    .arg(url));
            std::this_thread::sleep_for(pause);
        }
    }
}
