/*
 * Turns a URL into a parsed page in two stages. A fetch with retries delivers either a response or
 * a FetchError through the step chain, then a static parser, sharing no fetcher state, makes the
 * body HTML or JSON on a pool thread. Failures travel as values of the result, not as exceptions.
 */
#include "PageFetcher.h"

#include "BrowserHeaders.h"
#include "HtmlPageReader.h"
#include "OffThread.h"
#include "RetryingGet.h"
#include "RunHost.h"

#include <utility>

QString ErrorPage::text() const
{
    return server_answer_text(status) + QStringLiteral("：") + url;
}

QString ErrorPage::reason() const
{
    return server_answer_text(status);
}

PageReading PageFetcher::parse_page(const QString &url, const QByteArray &body, bool flag)
{
    if (!flag) {
        try {
            // The length is given, since a stray NUL byte must not end the text.
            return JsonValue::parse_without_parentheses(
                QString::fromUtf8(body.constData(), body.size()));
        } catch (const JsonParseError &error) {
            // Returned rather than thrown, so the read callback receives it as one more
            // PageReading alternative.
            return error;
        }
    }
    HtmlPageReading page = read_html_page(body);
    // A refused page becomes a FetchError, so callers handle it like a failed fetch; ListCrawler
    // counts it as unread.
    if (const auto *refusal = std::get_if<PageRefusal>(&page))
        return FetchError(url, refusal->text());
    return std::get<HtmlDocument>(std::move(page));
}

PageFetcher::PageFetcher(const RunOptions &options, RunHost &host, QThreadPool &pool)
    : options_(options), host_(host), pool_(pool), session_(std::make_unique<HttpSession>()),
      steps_(host)
{
}

PageFetcher::~PageFetcher() = default;

void PageFetcher::abandon()
{
    // Callbacks are cancelled before the old session is destroyed; the new one lets later fetches
    // start.
    steps_.cancel();
    session_ = std::make_unique<HttpSession>();
}

void PageFetcher::fetch(const QString &url, const std::function<void(HttpResponse)> &then,
                        const std::function<void(FetchError)> &failed)
{
    http_get_retrying(
        *session_, url, browser_header_fields(), options_.fetch_limits, options_.retry_policy,
        *options_.clock, steps_.context(),
        [this](const QString &retry_text) {
            host_.show_progress({RunProgress::Kind::Step, retry_text});
        },
        steps_.then<HttpResult>([then, failed](HttpResult result) {
            // Exactly one of failed and then runs per delivered result.
            if (auto *error = std::get_if<FetchError>(&result)) {
                failed(*error);
                return;
            }
            then(std::get<HttpResponse>(std::move(result)));
        }));
}
