/*
 * Turns a fetched body into either a parsed document or a refusal that can explain itself to the
 * user. The size is checked first, then the body is parsed, then the parser's own limit is looked
 * up and translated into a refusal reason.
 */
#include "HtmlPageReader.h"

#include <QLocale>

namespace {

PageRefusal::Reason reason_for(ParseLimit limit)
{
    switch (limit) {
    case ParseLimit::TreeDepth:
        return PageRefusal::Reason::TreeTooDeep;
    case ParseLimit::Attributes:
        return PageRefusal::Reason::TooManyAttributes;
    case ParseLimit::Elements:
        break;
    }
    // Elements leaves the switch to end up here, so a limit without a case of its own would also
    // be reported as too many elements.
    return PageRefusal::Reason::TooManyElements;
}

} // namespace

QString PageRefusal::text() const
{
    switch (reason) {
    case Reason::TooLarge: {
        const QLocale grouped(QLocale::English);
        return QStringLiteral("页面太大（%1 字节，最多读取 %2 字节），无法读取")
            .arg(grouped.toString(static_cast<qulonglong>(body_bytes)),
                 grouped.toString(static_cast<qulonglong>(largest_html_page_bytes)));
    }
    case Reason::TreeTooDeep:
        return QStringLiteral("页面结构嵌套过深，无法读取");
    case Reason::TooManyAttributes:
        return QStringLiteral("页面中有标签的属性过多，无法读取");
    case Reason::TooManyElements:
        break;
    }
    return QStringLiteral("页面结构过于繁复，无法读取");
}

HtmlPageReading read_html_page(const QByteArray &body)
{
    const auto body_bytes = static_cast<std::size_t>(body.size());
    // Exactly 8,000,000 bytes are still parsed; 8,000,001 are refused.
    if (body_bytes > largest_html_page_bytes)
        return PageRefusal{PageRefusal::Reason::TooLarge, body_bytes};
    HtmlDocument page = HtmlDocument::parse_utf8(body);
    if (const std::optional<ParseLimit> limit = page.stopped_at())
        return PageRefusal{reason_for(*limit), body_bytes};
    return page;
}
