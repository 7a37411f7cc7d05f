#include "RetryAfter.h"

#include <curl/curl.h>

#include <algorithm>

std::optional<std::chrono::milliseconds>
retry_after(const QByteArray &field, std::optional<qint64> now, std::chrono::milliseconds cap)
{
    const QByteArray value = field.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    qint64 seconds = 0;
    bool is_number = true;
    for (const char c : value)
        is_number = is_number && c >= '0' && c <= '9';
    if (is_number) {
        // More digits than any sensible wait: capped all the same.
        bool fits = false;
        seconds = value.toLongLong(&fits);
        if (!fits)
            return cap;
    } else {
        // Curl's own reader of HTTP dates, all three of their forms.
        const time_t when = curl_getdate(value.constData(), nullptr);
        if (when == -1 || !now)
            return std::nullopt;
        seconds = std::max<qint64>(0, static_cast<qint64>(when) - *now);
    }
    // Compared in seconds: a huge count would overflow in milliseconds.
    if (seconds >= std::chrono::duration_cast<std::chrono::seconds>(cap).count())
        return cap;
    return std::chrono::seconds(seconds);
}
