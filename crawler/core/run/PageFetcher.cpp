// The dispatcher's only way to the network.
#include "CourseDispatcher.h"

#include "BrowserHeaders.h"
#include "HtmlPageReader.h"

#include <utility>

ParsedPage CourseDispatcher::get_html(const QString &url, bool flag)
{
    const HttpResponse response =
        http_get_retrying(http_session, url, browser_header_fields(), fetch_limits, retry_policy,
                          [this](const QString &retry_line) { show_step(retry_line); });
    if (!flag) {
        // The length is given, since a stray NUL byte must not end the text.
        return JsonValue::parse_without_parentheses(
            QString::fromUtf8(response.body.constData(), response.body.size()));
    }
    HtmlPageReading page = read_html_page(response.body);
    if (const auto *refusal = std::get_if<PageRefusal>(&page))
        throw FetchError(url, refusal->reason);
    return std::get<HtmlDocument>(std::move(page));
}
