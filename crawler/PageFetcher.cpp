// The dispatcher's only way to the network.
#include "IdmDown.h"

#include "BrowserHeaders.h"
#include "MarkupNesting.h"

namespace {

// Far deeper than any real page nests, and parsed in well under a second.
constexpr int deepest_believable_nesting = 10000;

} // namespace

ParsedPage IdmDown::get_html(const QString &url, bool flag)
{
    const HttpResponse response = http_get(url, browser_header_fields(), fetch_limits);
    // The site's pages are UTF-8 whatever they declare; bad bytes become U+FFFD. The
    // length is given, since a stray NUL byte must not end the page.
    const QString text = QString::fromUtf8(response.body.constData(), response.body.size());
    if (flag) {
        if (markup_nesting_exceeds(text, deepest_believable_nesting))
            throw FetchError(url, QStringLiteral("页面结构嵌套过深，无法读取"));
        return HtmlDocument::parse(text);
    }
    return JsonValue::parse_without_parentheses(text);
}
