// The dispatcher's only way to the network.
#include "IdmDown.h"

#include "BrowserHeaders.h"
#include "MarkupNesting.h"

#include <string_view>
#include <utility>

namespace {

const QString too_much_work = QStringLiteral("页面结构过于繁复，无法读取");

} // namespace

ParsedPage IdmDown::get_html(const QString &url, bool flag)
{
    const HttpResponse response =
        http_get_retrying(url, browser_header_fields(), fetch_limits, retry_policy);
    if (flag
        && markup_too_long(static_cast<std::size_t>(response.body.size()), believable_page_limits))
        throw FetchError(url, too_much_work);
    // The site's pages are UTF-8 whatever they declare; bad bytes become U+FFFD. The
    // length is given, since a stray NUL byte must not end the page.
    const QString text = QString::fromUtf8(response.body.constData(), response.body.size());
    if (flag) {
        QByteArray utf8 = text.toUtf8();
        switch (markup_nesting_verdict(
            std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
            believable_page_limits)) {
        case NestingVerdict::TooDeep:
            throw FetchError(url, QStringLiteral("页面结构嵌套过深，无法读取"));
        case NestingVerdict::TooMuchWork:
            throw FetchError(url, too_much_work);
        case NestingVerdict::Parse:
            break;
        }
        return HtmlDocument::parse_utf8(std::move(utf8));
    }
    return JsonValue::parse_without_parentheses(text);
}
