/*
 * Checks read_html_page, which turns the raw bytes of a page into either an HtmlDocument or a
 * PageRefusal. The first test drives it into each refusal and checks the reason, the size reported
 * and the Chinese text meant for the user. The second shows that bad bytes are no ground for
 * refusal: they become replacement characters and reading goes on.
 */
#include "HtmlPageReader.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QSet>

#include <optional>

using Reason = PageRefusal::Reason;

TEST(HtmlPageReaderTest, RefusesWhatThePageCannotBeReadWithinItsLimitsAndSaysWhy)
{
    const int cap = static_cast<int>(largest_html_page_bytes);
    // 500 different names, since a repeated one would be dropped and not counted.
    QByteArray many_attributes = "<p";
    for (int i = 0; i < 500; ++i)
        many_attributes += " a" + QByteArray::number(i);
    many_attributes += ">";
    struct Case {
        const char *name;
        QByteArray body;
        std::optional<Reason> refusal; // none: read
        QString text;
    };
    // The exact byte counts in the first text tie this row to largest_html_page_bytes, so changing
    // that cap means changing the text. The other refused bodies stay far below it: 500,001 times
    // <br> is about 2 MB, so the element limit refuses that page, not its size.
    const Case cases[] = {
        {"a body at the size cap", QByteArray(cap - 9, 'x').prepend("<p id=a>"), {}, {}},
        {"a body one byte over the size cap", QByteArray(cap + 1, 'x'), Reason::TooLarge,
         QStringLiteral("页面太大（8,000,001 字节，最多读取 8,000,000 字节），无法读取")},
        {"nesting past the depth limit", QByteArray("<div>").repeated(1000), Reason::TreeTooDeep,
         QStringLiteral("页面结构嵌套过深，无法读取")},
        {"an element past the attribute limit", many_attributes, Reason::TooManyAttributes,
         QStringLiteral("页面中有标签的属性过多，无法读取")},
        {"a page past the element limit", QByteArray("<br>").repeated(500'001),
         Reason::TooManyElements, QStringLiteral("页面结构过于繁复，无法读取")},
    };
    QSet<QString> texts;
    for (const Case &c : cases) {
        const HtmlPageReading reading = read_html_page(c.body);
        // A row without a refusal must give a document that can be queried; its text field is not
        // looked at.
        if (!c.refusal) {
            ASSERT_TRUE(std::holds_alternative<HtmlDocument>(reading)) << c.name;
            EXPECT_TRUE(std::get<HtmlDocument>(reading).find_first(
                "p", ElementCondition::attribute_equals("id", "a")))
                << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<PageRefusal>(reading)) << c.name;
        const PageRefusal &refusal = std::get<PageRefusal>(reading);
        EXPECT_EQ(refusal.reason, *c.refusal) << c.name;
        EXPECT_EQ(refusal.body_bytes, static_cast<std::size_t>(c.body.size())) << c.name;
        EXPECT_EQ(refusal.text(), c.text) << c.name;
        texts.insert(refusal.text());
    }
    // Four rows are refused, so four different texts must have been gathered. A row for a further
    // reason raises this number.
    EXPECT_EQ(texts.size(), 4) << "each reason has its own text";
}

// The parser decodes the body itself, by the rules browsers decode UTF-8 with: each bad
// byte, and each sequence cut short, becomes one U+FFFD.
TEST(HtmlPageReaderTest, ReadsBadBytesAndNulBytesAsTextWithoutEndingThePage)
{
    const char raw[] = "<p id=bad>\xff\xfe|\xe6\x98|\xed\xa0\x80</p>\0"
                       "<a id=after title='\xe6\x98\xa5'>x</a>";
    // The length is passed because the text holds a NUL byte, where a constructor that looks for
    // the end would stop. One is taken off for the NUL that ends the literal.
    const QByteArray body(raw, sizeof raw - 1);
    const HtmlPageReading reading = read_html_page(body);
    ASSERT_TRUE(std::holds_alternative<HtmlDocument>(reading));
    const auto &page = std::get<HtmlDocument>(reading);
    const auto bad = page.find_first("p", ElementCondition::attribute_present("id"));
    ASSERT_TRUE(bad);
    // FF and FE can start no sequence and give one mark each. E6 98 is a good start cut short and
    // gives one. ED may not be followed by A0, as that would encode a surrogate, so those three
    // bytes give one each.
    EXPECT_EQ(bad->text(), QString::fromUtf16(u"\uFFFD\uFFFD|\uFFFD|\uFFFD\uFFFD\uFFFD"));
    // This link comes after the NUL byte, so finding it shows that the page did not end there.
    const auto link = page.find_first("a", ElementCondition::attribute_present("id"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->attribute("title"), QStringLiteral("春"));
}
