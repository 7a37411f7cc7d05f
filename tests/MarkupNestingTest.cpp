/*
 * Builds HTML from repeated fragments and checks what markup_nesting_verdict says of it under
 * chosen limits. Both tests are tables whose rows pass through verdict(), which packs the two
 * limits, and are compared with an expected outcome. The first test varies the depth limit and
 * leaves work practically unbounded; the second fixes the work limit and sets depth far above what
 * its rows reach. Without that separation a row could get its answer from the limit it is not
 * about.
 */
#include "MarkupNesting.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <limits>

namespace {

// Half the largest value leaves headroom: a work count up to this size can be added to it without
// signed overflow.
constexpr std::int64_t unbounded_work = std::numeric_limits<std::int64_t>::max() / 2;

QByteArray repeated(const QByteArray &piece, int times)
{
    return piece.repeated(times);
}

// Tags that differ in one attribute, so that the parser keeps each of them apart.
QByteArray numbered(const char *tag, int times)
{
    QByteArray tags;
    // The QByteArray around "<" is needed because two plain char pointers cannot be added. For "b"
    // and 2 the loop yields two b tags, with class 0 and class 1.
    for (int i = 0; i < times; ++i)
        tags += QByteArray("<") + tag + " class=" + QByteArray::number(i) + ">";
    return tags;
}

const char *name_of(NestingVerdict verdict)
{
    switch (verdict) {
    case NestingVerdict::Parse:
        return "Parse";
    case NestingVerdict::TooDeep:
        return "TooDeep";
    case NestingVerdict::TooMuchWork:
        return "TooMuchWork";
    }
    // Reached only by a value outside the three enumerators, since each of them returns above.
    return "?";
}

NestingVerdict verdict(const QByteArray &markup, int deepest, std::int64_t work = unbounded_work)
{
    // The view borrows the array's bytes, which is sound because markup outlives the call.
    // NestingLimits is filled by position, depth before work, so reordering its fields would swap
    // the limits.
    return markup_nesting_verdict(
        std::string_view(markup.constData(), static_cast<std::size_t>(markup.size())),
        NestingLimits{deepest, work});
}

TEST(MarkupNestingTest, CountsTheElementsTheParserKeepsOpen)
{
    // Repetition turns a small miscount into a large one: if the div in "closed again" stayed
    // counted, 50 copies would pile up far past the limit of 2. Ignored end tags show in the sum:
    // three divs before the select and three after it make six, over 5.
    const struct {
        const char *name;
        QByteArray markup;
        // The limit is inclusive, and the html and body that the parser supplies are not counted:
        // three divs pass at 3 and fail at 2. Neighbouring limits pin a depth exactly. Three
        // tables in cells have four levels each (table, section, row, cell), 12 in all, so 11 is
        // too few and 12 fits.
        int deepest;
        // False means only "not TooDeep". TooMuchWork would satisfy it as well, so these rows rely
        // on the unbounded default for work.
        bool too_deep;
    } cases[] = {
        {"nested", repeated("<div>", 3), 2, true},
        {"nested at the limit", repeated("<div>", 3), 3, false},
        {"any letter case", repeated("<DIV class=a>", 3), 2, true},
        {"closed again", repeated("<div><span>x</span></div>", 50), 2, false},
        {"end tags in other case", repeated("<div></DIV>", 50), 1, false},
        {"void elements", "<div>" + repeated("<img src=a><br><input>", 50), 1, false},
        {"a slash does not close an HTML element", repeated("<x-icon/>", 3), 2, true},
        {"list items closed by the next", repeated("<li>", 50), 1, false},
        {"paragraphs closed by the next", repeated("<p>", 50), 1, false},
        {"a paragraph inside a list item", repeated("<li>", 50) + repeated("<p>", 50), 1, true},
        {"lists in lists", repeated("<ul><li>", 5), 4, true},
        {"inside a comment", "<!--" + repeated("<div>", 50) + "-->", 1, false},
        {"after a comment closed at once", "<!-->" + repeated("<div>", 3), 2, true},
        {"inside a script", "<script>var s = '" + repeated("<div>", 50) + "';</script>", 1, false},
        {"a script never closed holds the rest", "<script>" + repeated("<div>", 50), 1, false},
        {"a '>' in a quoted value", repeated("<div title='>'>", 3), 2, true},
        {"unfinished tag", "<div><div", 1, false},
        {"text with angle brackets", "a < b and c <= d " + repeated("< 3", 50), 1, false},
        // End tags that match nothing open, or only what the parser will not close.
        {"unmatched end tags", repeated("<div></span>", 50), 10, true},
        {"an end tag does not reach past a block", repeated("<span><div></span>", 20), 10, true},
        {"an end tag closes what was opened after its element",
         repeated("<div><span><q></div>", 50), 3, false},
        {"a form's end tag leaves what it holds open", "<form><div></form><div>", 2, true},
        {"end tags inside a select are ignored",
         repeated("<div>", 3) + "<select>" + repeated("</div>", 3) + "</select>"
             + repeated("<div>", 3),
         5, true},
        {"a select takes no other elements", "<select>" + repeated("<div>", 50), 1, false},
        {"a field closes the select", "<select><keygen>" + repeated("<div>", 3), 2, true},
        {"a table's end tag closes a select in it",
         "<table><select></table>" + repeated("<div>", 3), 2, true},
        // Misnested formatting elements.
        {"misnested inline", repeated("<b><i></b></i>", 50), 3, false},
        {"the end tag of a formatting element closed before", "<b><i></b></i><n><v></i><w><x><y>",
         4, true},
        {"misnested across a block", repeated("<b><div></b>x", 20), 10, true},
        {"formatting elements re-opened in every block",
         "<p>" + repeated("<b class=1><i class=2><u class=3>", 1) + "</p>" + repeated("<div>x", 3),
         5, true},
        // Elements the parser closes, or adds, by itself.
        {"cells close cells", "<table>" + repeated("<td>x", 50), 4, false},
        {"rows close rows", "<table>" + repeated("<tr><td>x", 50), 4, false},
        {"the parser adds the row and section", repeated("<table><td>", 3), 11, true},
        {"tables in cells at the limit", repeated("<table><td>", 3), 12, false},
        {"cells outside a table are ignored", repeated("<td>", 50), 1, false},
        {"a table in a table closes it", "<table><table></table>" + repeated("<td><e>", 8), 6,
         true},
        {"options close options", "<select>" + repeated("<option>x", 50), 2, false},
        {"a block closes the paragraph", repeated("<p>x<div>y</div>", 50), 2, false},
        {"definitions close definitions", "<dl>" + repeated("<dt>a<dd>b", 50), 2, false},
        // svg and math.
        {"raw text elements in svg hold markup", "<svg><style>" + repeated("<g>", 3), 4, true},
        {"a title in svg holds HTML", "<svg><title>" + repeated("<div>", 3), 4, true},
        {"a title in HTML holds text", "<title>" + repeated("<div>", 50), 1, false},
        {"a CDATA section in an svg title is text",
         "<svg><title><![CDATA[</title></svg>]]>" + repeated("<div>", 3), 4, true},
        {"an svg title's end tag closes it", "<svg><title></title>" + repeated("<td>", 3), 3, true},
        {"an HTML end tag does not close an svg element",
         "<svg><title><e><svg></title>" + repeated("<div>", 3), 5, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(verdict(c.markup, c.deepest) == NestingVerdict::TooDeep, c.too_deep) << c.name;
}

TEST(MarkupNestingTest, BoundsTheParsersWork)
{
    // Related rows change one factor to show cost growing as a product. 2000 stray end tags
    // against 10 open spans make 20,000 pairs, against 1000 spans 2,000,000, either side of the
    // limit. Forty distinct b elements re-opened in 200 blocks make 8000; equal ones stay cheap
    // because HTML parsing keeps at most three alike for re-opening.
    const struct {
        const char *name;
        QByteArray markup;
        std::int64_t work;
        NestingVerdict expected;
    } cases[] = {
        {"a small page", repeated("<p>some text</p>", 100), 1'000'000, NestingVerdict::Parse},
        {"a large page of text", QByteArray(200'000, 'x'), 1'000'000, NestingVerdict::TooMuchWork},
        {"stray end tags in shallow markup", repeated("<span>", 10) + repeated("</i>", 2000),
         1'000'000, NestingVerdict::Parse},
        {"stray end tags in deep markup", repeated("<span>", 1000) + repeated("</i>", 2000),
         1'000'000, NestingVerdict::TooMuchWork},
        {"a few attributes", "<div" + repeated(" a", 100) + ">", 1'000'000, NestingVerdict::Parse},
        {"thousands of attributes on one tag", "<div" + repeated(" a", 2000) + ">", 1'000'000,
         NestingVerdict::TooMuchWork},
        {"attributes added to html again and again", repeated("<html a b c d>", 1000), 1'000'000,
         NestingVerdict::TooMuchWork},
        {"formatting elements re-opened once", "<div>" + numbered("b", 40) + "</div>x", 1'000'000,
         NestingVerdict::Parse},
        {"formatting elements re-opened in every block",
         "<div>" + numbered("b", 40) + "</div>" + repeated("<div>x</div>", 200), 1'000'000,
         NestingVerdict::TooMuchWork},
        {"equal formatting elements re-opened in every block",
         "<div>" + repeated("<b class=x>", 40) + "</div>" + repeated("<div>x</div>", 200),
         1'000'000, NestingVerdict::Parse},
    };
    for (const auto &c : cases) {
        // The deepest row opens 1000 spans, so a depth limit of 100,000 cannot decide any verdict
        // here.
        const NestingVerdict found = verdict(c.markup, 100'000, c.work);
        EXPECT_EQ(found, c.expected) << c.name << ": " << name_of(found);
    }
}

} // namespace
