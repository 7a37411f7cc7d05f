#include "MarkupNesting.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

TEST(MarkupNestingTest, CountsOnlyElementsLeftOpen)
{
    const struct {
        const char *name;
        QString markup;
        int limit;
        bool exceeds;
    } cases[] = {
        {"nested", repeated("<div>", 3), 2, true},
        {"nested at the limit", repeated("<div>", 3), 3, false},
        {"any letter case", repeated("<DIV class=a>", 3), 2, true},
        {"closed again", repeated("<div><span>x</span></div>", 50), 2, false},
        {"end tags in other case", repeated("<div></DIV>", 50), 1, false},
        {"void elements", "<div>" + repeated("<img src=a><br><input>", 50), 1, false},
        {"self-closing", repeated("<x-icon/>", 50), 1, false},
        {"closed by the next of their kind", repeated("<li>", 50) + repeated("<p>", 50), 1, false},
        {"lists in lists", repeated("<ul><li>", 5), 4, true},
        {"inside a comment", "<!--" + repeated("<div>", 50) + "-->", 1, false},
        {"inside a script", "<script>var s = '" + repeated("<div>", 50) + "';</script>", 1, false},
        {"unfinished tag", "<div><div", 1, false},
        {"text with angle brackets", "a < b and c <= d " + repeated("< 3", 50), 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(markup_nesting_exceeds(c.markup, c.limit), c.exceeds) << c.name;
}

} // namespace
