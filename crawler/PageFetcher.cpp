// The dispatcher's only way to the network.
#include "IdmDown.h"

#include "BrowserHeaders.h"

ParsedPage IdmDown::get_html(const QString &url, bool flag)
{
    const HttpResponse response = http_get(url, browser_header_fields(), fetch_limits);
    // The site's pages are UTF-8 whatever they declare; bad bytes become U+FFFD.
    const QString text = QString::fromUtf8(response.body);
    if (flag)
        return HtmlDocument::parse(text);
    return JsonValue::parse_without_parentheses(text);
}
