#include "HtmlPageReader.h"

#include "DocumentParseOptions.h"

namespace {

PageRefusal too_complex()
{
    return {QStringLiteral("页面结构过于繁复，无法读取")};
}

} // namespace

HtmlPageReading read_html_page(const QByteArray &body)
{
    if (static_cast<std::size_t>(body.size()) > largest_html_page_bytes)
        return too_complex();
    HtmlDocument page =
        HtmlDocument::parse_utf8(QString::fromUtf8(body.constData(), body.size()).toUtf8());
    if (const std::optional<ParseLimit> limit = page.stopped_at()) {
        if (*limit == ParseLimit::TreeDepth)
            return PageRefusal{QStringLiteral("页面结构嵌套过深，无法读取")};
        return too_complex();
    }
    return page;
}
