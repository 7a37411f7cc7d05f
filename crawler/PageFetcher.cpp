// The dispatcher's only way to the network.
#include "IdmDown.h"

ParsedPage IdmDown::get_html(const QString &url, bool flag)
{
    static const HeaderFields header_fields = {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/72.0.3626.81 Safari/537.36"},
        {"Accept",
         "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;"
         "q=0.8,application/signed-exchange;v=b3;q=0.9"},
    };

    const HttpResponse response = http_get(url, header_fields, fetch_limits);
    // The site's pages are UTF-8 whatever they declare; bad bytes become U+FFFD.
    const QString text = QString::fromUtf8(response.body);
    if (flag)
        return HtmlDocument::parse(text);
    return JsonValue::parse_without_parentheses(text);
}
