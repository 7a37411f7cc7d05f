#include "HtmlPageReader.h"
#include "DocumentParseOptions.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(HtmlPageReaderTest, RefusesWhatThePageCannotBeReadWithinItsLimits)
{
    const int cap = static_cast<int>(largest_html_page_bytes);
    const QString too_deep = QStringLiteral("页面结构嵌套过深，无法读取");
    const QString too_complex = QStringLiteral("页面结构过于繁复，无法读取");
    QByteArray many_attributes = "<p";
    for (int i = 0; i < 500; ++i)
        many_attributes += " a" + QByteArray::number(i);
    many_attributes += ">";
    struct Case {
        const char *name;
        QByteArray body;
        QString refusal; // empty: read
    };
    const Case cases[] = {
        {"a body at the size cap", QByteArray(cap - 9, 'x').prepend("<p id=a>"), {}},
        {"a body one byte over the size cap", QByteArray(cap + 1, 'x'), too_complex},
        {"nesting past the depth limit", QByteArray("<div>").repeated(1000), too_deep},
        {"an element past the attribute limit", many_attributes, too_complex},
    };
    for (const Case &c : cases) {
        const HtmlPageReading reading = read_html_page(c.body);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<HtmlDocument>(reading)) << c.name;
            EXPECT_TRUE(std::get<HtmlDocument>(reading).find_first(
                "p", ElementCondition::attribute_equals("id", "a")))
                << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<PageRefusal>(reading)) << c.name;
            EXPECT_EQ(std::get<PageRefusal>(reading).reason, c.refusal) << c.name;
        }
    }
}

TEST(HtmlPageReaderTest, ReadsBadBytesAndNulBytesAsTextWithoutEndingThePage)
{
    const char raw[] = "<p>\xff\xfe</p>\0<a id=after title='\xe6\x98\xa5'>x</a>";
    const QByteArray body(raw, sizeof raw - 1);
    const HtmlPageReading reading = read_html_page(body);
    ASSERT_TRUE(std::holds_alternative<HtmlDocument>(reading));
    const auto link =
        std::get<HtmlDocument>(reading).find_first("a", ElementCondition::attribute_present("id"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->attribute("title"), QStringLiteral("春"));
}
