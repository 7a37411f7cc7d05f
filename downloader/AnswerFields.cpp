#include "AnswerFields.h"

#include "RetryAfter.h"
#include "RetryPolicy.h"

std::optional<ContentRange> content_range(const QByteArray &field)
{
    const QByteArray value = field.trimmed();
    const int slash = value.indexOf('/');
    if (!value.startsWith("bytes ") || slash < 0)
        return std::nullopt;
    ContentRange range;
    bool ok = true;
    const QByteArray total = value.mid(slash + 1).trimmed();
    if (total != "*")
        range.total = total.toLongLong(&ok);
    const QByteArray span = value.mid(6, slash - 6).trimmed();
    if (!ok || range.total < -1)
        return std::nullopt;
    if (span == "*")
        return range;
    const int dash = span.indexOf('-');
    range.start = span.left(dash).toLongLong(&ok);
    if (dash <= 0 || !ok || range.start < 0)
        return std::nullopt;
    range.end = span.mid(dash + 1).toLongLong(&ok);
    if (!ok || range.end < range.start)
        return std::nullopt;
    return range;
}

QString validator_of(const QByteArray &etag, const QByteArray &last_modified)
{
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return QString::fromLatin1(etag);
    return QString::fromLatin1(last_modified);
}

bool worth_another_try(long status)
{
    return status == 408 || status == 429 || status >= 500;
}

bool network_failure(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

bool AnswerHeader::take(const QByteArray &line)
{
    const QByteArray lower = line.toLower();
    const auto value = [&line](int name_length) { return line.mid(name_length).trimmed(); };
    if (line.startsWith("HTTP/")) {
        *this = {};
        return true;
    }
    if (lower.startsWith("accept-ranges:"))
        accepts_ranges = lower.contains("bytes");
    else if (lower.startsWith("content-range:"))
        content_range = value(14);
    else if (lower.startsWith("etag:"))
        etag = value(5);
    else if (lower.startsWith("last-modified:"))
        last_modified = value(14);
    else if (lower.startsWith("content-encoding:"))
        content_encoding = value(17).toLower();
    else if (lower.startsWith("retry-after:"))
        retry_after = value(12);
    else if (lower.startsWith("date:"))
        date = value(5);
    else if (lower.startsWith("transfer-encoding:"))
        chunked = lower.contains("chunked");
    else if (lower.startsWith("location:"))
        has_location = true;
    else if (line.trimmed().isEmpty())
        complete = true;
    return false;
}

bool final_header_in(CURL *easy, const AnswerHeader &header)
{
    if (!header.complete)
        return false;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const bool followed = status >= 300 && status < 400 && header.has_location;
    return status >= 200 && !followed;
}

std::optional<std::chrono::milliseconds> AnswerHeader::retry_wait() const
{
    const time_t server_now = date.isEmpty() ? -1 : curl_getdate(date.constData(), nullptr);
    return ::retry_after(retry_after,
                         server_now != -1 ? std::optional<qint64>(server_now) : std::nullopt,
                         RetryPolicy().longest_retry_after);
}
