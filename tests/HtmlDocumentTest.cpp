/*
 * Feeds small and very large HTML strings to HtmlDocument::parse and checks what queries on the
 * result return. The usual path runs from a string to a page, from there through find_first or
 * find_all with a tag name and an ElementCondition, and ends at the attributes and text of the
 * elements found. The last tests look instead at stopped_at, which is empty for a page read whole
 * and otherwise names the ParseLimit that ended the parse. The tests share no state, so they can
 * run in any order.
 */
#include "HtmlDocument.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Keeps the order of the elements and adds one entry per element, an empty one where the attribute
// is missing. Comparing the list with an expected one therefore checks which elements were found,
// how many and in what order.
QStringList attribute_values(const std::vector<HtmlElement> &elements, const QString &name)
{
    QStringList values;
    for (const HtmlElement &element : elements)
        values.append(element.attribute(name));
    return values;
}

} // namespace

// GoogleTest calls this to show a ParseLimit in a failed comparison. The enumerator's number is
// the index into the array, so the names must stay in the order of the enum, and a new enumerator
// needs its name added here.
void PrintTo(ParseLimit limit, std::ostream *out)
{
    const char *names[] = {"TreeDepth", "Attributes", "Elements"};
    *out << names[static_cast<int>(limit)];
}

TEST(HtmlDocumentTest, ClassConditionFollowsTheClassRule)
{
    struct Case {
        const char *class_value;
        const char *asked;
        bool holds;
    };
    // A class value matches in two ways: one of its names equals the asked text, or all its names,
    // joined by single spaces, equal it. So "\n j-hrf \r\n\f wrap\t" gives "j-hrf wrap" and holds,
    // while a third name or another order does not. The asked text is taken as it stands: with two
    // spaces in it, it equals neither a name nor the joined form. Names compare whole and with
    // case, so "hrf" does not find "j-hrf".
    const Case cases[] = {
        {"j-hrf wrap", "j-hrf wrap", true},
        {"j-hrf   wrap", "j-hrf wrap", true},
        {"j-hrf\twrap", "j-hrf wrap", true},
        {"\n j-hrf \r\n\f wrap\t", "j-hrf wrap", true},
        {"wrap j-hrf", "j-hrf wrap", false},
        {"j-hrf", "j-hrf wrap", false},
        {"j-hrf wrap active", "j-hrf wrap", false},
        {"j-hrf wrap", "j-hrf  wrap", false},
        {"J-HRF WRAP", "j-hrf wrap", false},
        {"wrap", "wrap", true},
        {"j-hrf wrap active", "wrap", true},
        {"j-hrf wrap", "hrf", false},
        // A no-break space is no ASCII white space: it stays part of the name.
        {"j-hrf\u00a0wrap", "j-hrf wrap", false},
        {"j-hrf\u00a0wrap", "j-hrf\u00a0wrap", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("class=\"%1\" asked \"%2\"")
                         .arg(QString::fromUtf8(c.class_value), QString::fromUtf8(c.asked))
                         .toStdString());
        // The page holds a single link, so find_all must give exactly one element where the
        // condition holds and none where it does not, in step with find_first.
        const HtmlDocument page =
            HtmlDocument::parse(QStringLiteral("<p><a class=\"%1\" href=\"/x\">x</a></p>")
                                    .arg(QString::fromUtf8(c.class_value)));
        const auto condition =
            ElementCondition::attribute_equals("class", QString::fromUtf8(c.asked));
        EXPECT_EQ(page.find_first("a", condition).has_value(), c.holds);
        EXPECT_EQ(page.find_all("a", condition).size(), c.holds ? 1u : 0u);
    }
}

TEST(HtmlDocumentTest, OtherAttributesMustEqualExactly)
{
    // The first id has a further word and the second differs in case alone. Both come before the
    // exact one, so a looser comparison would return /1 or /2 instead of /3. The name-by-name
    // matching of class does not apply to id.
    const HtmlDocument page =
        HtmlDocument::parse("<a id='unloginplay x' href='/1'></a><a id='UNLOGINPLAY' href='/2'></a>"
                            "<a id='unloginplay' href='/3'></a>");
    const auto anchor =
        page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->attribute("href"), "/3");
}

TEST(HtmlDocumentTest, AttributePresentHoldsForAnEmptyValue)
{
    for (const char *html : {"<div data-maxpages=\"\">a</div>", "<div data-maxpages>a</div>"}) {
        SCOPED_TRACE(html);
        // The leading div lacks the attribute and must be passed over; the text "a" checked below
        // shows that the second div was the one found.
        const HtmlDocument page =
            HtmlDocument::parse(QStringLiteral("<div>no</div>") + QString::fromUtf8(html));
        const auto div =
            page.find_first("div", ElementCondition::attribute_present("data-maxpages"));
        ASSERT_TRUE(div);
        EXPECT_TRUE(div->has_attribute("data-maxpages"));
        EXPECT_EQ(div->attribute("data-maxpages"), "");
        EXPECT_EQ(div->text(), "a");
        // A missing attribute reads as an empty string, just like one that is present without a
        // value, so has_attribute is what tells the two apart.
        EXPECT_FALSE(div->has_attribute("title"));
        EXPECT_EQ(div->attribute("title"), "");
    }
}

TEST(HtmlDocumentTest, TagAndAttributeNamesIgnoreCase)
{
    const HtmlDocument page = HtmlDocument::parse(
        "<BODY><DIV Data-MaxPages='4'>x</DIV><My-Widget KIND='a'>w</My-Widget></BODY>");
    // Case is ignored on both sides: the markup is written in mixed case and the queries come in
    // other mixes, while tag_name always answers in lower case here.
    for (const char *tag : {"div", "DIV", "Div"}) {
        for (const char *attribute : {"data-maxpages", "DATA-MAXPAGES"}) {
            SCOPED_TRACE(std::string(tag) + " " + attribute);
            const auto div = page.find_first(tag, ElementCondition::attribute_present(attribute));
            ASSERT_TRUE(div);
            EXPECT_EQ(div->tag_name(), "div");
            EXPECT_EQ(div->attribute(attribute), "4");
        }
    }
    // A tag that HTML does not define follows the same rule. Only names are folded: the value "a"
    // is still compared exactly.
    const auto widget =
        page.find_first("my-widget", ElementCondition::attribute_equals("Kind", "a"));
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->tag_name(), "my-widget");
    EXPECT_EQ(widget->text(), "w");
}

TEST(HtmlDocumentTest, CharacterReferencesInAttributesAreResolved)
{
    // Covers named, decimal and hexadecimal references: &#20013; is U+4E2D and &#x6587; is U+6587.
    // The closing &nbsp; must come out as U+00A0, not as a plain space, and must not be trimmed
    // away.
    const HtmlDocument page = HtmlDocument::parse(
        "<a class='j-hrf wrap' title='A&amp;B &lt;1&gt; &#20013;&#x6587; &quot;q&quot;&nbsp;'"
        " href='/Course/CourseDirectory/7&amp;8'>t</a>");
    const auto link =
        page.find_first("a", ElementCondition::attribute_equals("class", "j-hrf wrap"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->attribute("title"), QStringLiteral("A&B <1> 中文 \"q\"\u00a0"));
    EXPECT_EQ(link->attribute("href"), "/Course/CourseDirectory/7&8");
}

TEST(HtmlDocumentTest, MalformedMarkupIsStillQueried)
{
    // Has end tags with no matching start tag, attribute values without quotes, list items and a
    // div left open, and a last link that is ended by the end of the input. All three links must
    // still be found, in the order they are written.
    const HtmlDocument page = HtmlDocument::parse(
        "</span><div><a class='j-hrf wrap' title=one href=/a/b/1>1</a><p>"
        "<a class='j-hrf wrap' title=two href=/a/b/2>2</a></td></b><ul><li>"
        "<div data-maxpages=' 3 '><li><a class='j-hrf wrap' title=three href=/a/b/3>3");
    const auto links =
        page.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"));
    EXPECT_EQ(attribute_values(links, "title"), QStringList({"one", "two", "three"}));
    const auto div = page.find_first("div", ElementCondition::attribute_present("data-maxpages"));
    ASSERT_TRUE(div);
    // The spaces around the 3 are kept: attribute values are handed out untrimmed, so a caller
    // that wants a number has to deal with them.
    EXPECT_EQ(div->attribute("data-maxpages"), " 3 ");
}

TEST(HtmlDocumentTest, MissingTagGivesNothing)
{
    // Three ways to have no match: no input, text without tags, and the right class on the wrong
    // tag. The last one shows that the tag name and the condition must both hold.
    for (const char *html : {"", "not markup at all", "<p class='j-hrf wrap'>x</p>"}) {
        SCOPED_TRACE(html);
        const HtmlDocument page = HtmlDocument::parse(QString::fromUtf8(html));
        const auto condition = ElementCondition::attribute_equals("class", "j-hrf wrap");
        EXPECT_FALSE(page.find_first("a", condition));
        EXPECT_TRUE(page.find_all("a", condition).empty());
    }
}

TEST(HtmlDocumentTest, QueriesGoInDocumentOrder)
{
    // Document order means the order of the start tags: 1 comes before 2, which lies inside it,
    // and the deeper 2 comes before 3, its parent's later sibling. The div without data-k is left
    // out of the results.
    const HtmlDocument page = HtmlDocument::parse(
        "<div data-k='1'><span><div data-k='2'></div></span><div data-k='3'></div></div>"
        "<p><div data-k='4'></div></p><div>none</div><div data-k='5'></div>");
    const auto condition = ElementCondition::attribute_present("data-k");
    const auto first = page.find_first("div", condition);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->attribute("data-k"), "1");
    EXPECT_EQ(attribute_values(page.find_all("div", condition), "data-k"),
              QStringList({"1", "2", "3", "4", "5"}));
}

TEST(HtmlDocumentTest, ScriptContentIsRawText)
{
    // Inside a script element only its own end tag is markup. The </div> must not close the outer
    // div, &amp; must stay five characters, and the line break must survive.
    const QString code =
        QStringLiteral("if (a < b && c > d) { s = \"</div><b>&amp;</b>\"; }\n var videoid = 'x';");
    const HtmlDocument page =
        HtmlDocument::parse("<div><script type='text/javascript'>" + code + "</script></div>");
    const auto script = page.find_first("script", ElementCondition::attribute_present("type"));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->text(), code);
    EXPECT_EQ(script->own_text(), code);
    EXPECT_FALSE(page.find_first("b", ElementCondition::attribute_present("id")));
}

TEST(HtmlDocumentTest, OwnTextNeedsOneSingleTextChild)
{
    // own_text has a value only if the element has exactly one child and that child is text. The
    // mixed paragraph has three children, a comment counts as a child beside the text, and a lone
    // b is a child but not text. text, by contrast, joins the text at every depth and leaves
    // comments out.
    const HtmlDocument page = HtmlDocument::parse("<p id='plain'>plain words</p>"
                                                  "<p id='mixed'>with <b>bold</b> inside</p>"
                                                  "<p id='comment'><!-- note -->after</p>"
                                                  "<p id='empty'></p>"
                                                  "<p id='blank'> \n </p>"
                                                  "<p id='nested'><b>only child</b></p>");
    struct Case {
        const char *id;
        std::optional<QString> own_text;
        QString text;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("plain words"), QStringLiteral("plain words")},
        {"mixed", std::nullopt, QStringLiteral("with bold inside")},
        {"comment", std::nullopt, QStringLiteral("after")},
        {"empty", std::nullopt, QString()},
        {"blank", QStringLiteral(" \n "), QStringLiteral(" \n ")},
        {"nested", std::nullopt, QStringLiteral("only child")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const auto p = page.find_first("p", ElementCondition::attribute_equals("id", c.id));
        ASSERT_TRUE(p);
        // No own text differs from blank own text: the empty paragraph gives nullopt, the blank
        // one gives its white space unchanged.
        EXPECT_EQ(p->own_text(), c.own_text);
        EXPECT_EQ(p->text(), c.text);
    }

    // "with bold inside" and "only child" would fit the pattern too, but those paragraphs have no
    // own text for it to be tried on, which leaves "plain" alone.
    const auto words =
        page.find_all("p", ElementCondition::own_text_matches(QRegularExpression("\\w+ \\w+")));
    EXPECT_EQ(attribute_values(words, "id"), QStringList({"plain"}));
}

TEST(HtmlDocumentTest, DocumentOutlivesItsMoves)
{
    HtmlDocument moved = HtmlDocument::parse("<a id='x' title='kept'>t</a><Custom-Tag id='y'>");
    // From here on the queries go to the moved-to document, which must still give attribute values
    // and the name of a tag that HTML does not define.
    HtmlDocument page = std::move(moved);
    const auto anchor = page.find_first("a", ElementCondition::attribute_equals("id", "x"));
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->attribute("title"), "kept");
    const auto custom = page.find_first("custom-tag", ElementCondition::attribute_present("id"));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->tag_name(), "custom-tag");
}

TEST(HtmlDocumentTest, MarkupNestedUpToTheDepthLimitIsReadWholeAndQueried)
{
    // Each level leaves a div and a b open: with html and body, 400 elements deep.
    QString html;
    // 199 levels of two elements make 398, and html and body bring that to 400, the deepest tree
    // that is still read whole. The </span> matches nothing open and is dropped, so it adds no
    // depth.
    const int levels = 199;
    for (int level = 0; level < levels; ++level)
        html += QStringLiteral("<div data-level='%1'></span><b>").arg(level);
    html += QStringLiteral("innermost");
    const HtmlDocument page = HtmlDocument::parse(html);
    EXPECT_EQ(page.stopped_at(), std::nullopt);
    const auto condition = ElementCondition::attribute_present("data-level");
    const auto found = page.find_all("div", condition);
    ASSERT_EQ(found.size(), std::size_t(levels));
    EXPECT_EQ(found.front().attribute("data-level"), "0");
    EXPECT_EQ(found.back().attribute("data-level"), QString::number(levels - 1));
    // The outermost div has no text of its own, so its text has to be gathered from the very
    // bottom of the tree.
    EXPECT_EQ(page.find_first("div", condition)->text(), "innermost");
}

// The parser once lost the name of an unknown tag cut off by the end of the page; the
// sanitizer build's leak check sees it.
TEST(HtmlDocumentTest, PageCutOffInsideAnUnknownTagIsReadUpToIt)
{
    // A tag name runs up to the first white space, so the unfinished tag is named itle="a", quotes
    // included, and the input ends inside its href value. Running out of input is not a limit,
    // hence the empty stopped_at.
    const HtmlDocument page =
        HtmlDocument::parse(QStringLiteral("<svg><title id=t></title><itle=\"a\" href=\"x"));
    EXPECT_EQ(page.stopped_at(), std::nullopt);
    EXPECT_TRUE(page.find_first("title", ElementCondition::attribute_equals("id", "t")));
}

TEST(HtmlDocumentTest, ParserStopsAtItsLimitsAndSaysWhich)
{
    // The names a0, a1 and so on must differ, because HTML parsing drops a repeated attribute name
    // and the count would stay at one.
    const auto attributes = [](int count) {
        QString element = QStringLiteral("<p");
        for (int i = 0; i < count; ++i)
            element += QStringLiteral(" a%1").arg(i);
        return element + QStringLiteral(">x</p>");
    };
    // Formatting elements closed with their block stay active: each later run of text
    // re-opens every one of them.
    const auto formatting_reopened = [](int formatting, int blocks) {
        // The ids keep the b elements distinct, since the HTML standard re-opens at most three
        // identical ones. With 390 of them each later block makes 391 elements, so 2000 blocks
        // would make 782,000, past the element limit. The depth stays at 393 (html, body, div and
        // the b elements), so the depth limit does not strike first.
        QString page = QStringLiteral("<div>");
        for (int i = 0; i < formatting; ++i)
            page += QStringLiteral("<b id=%1>").arg(i);
        return page + QStringLiteral("</div>") + QStringLiteral("<div>x</div>").repeated(blocks);
    };
    // A later html tag makes no new element: the attributes it brings are added to the one html
    // element. 401 tags with one attribute each thus put 401 on a single element.
    const auto html_tags = [](int count) {
        QString tags;
        for (int i = 0; i < count; ++i)
            tags += QStringLiteral("<html a%1>").arg(i);
        return tags;
    };
    // Most limits are tried from both sides, so a limit moved by one fails a row. The svg row
    // guards against counting depth wrongly: self-closed paths are siblings, so ten thousand of
    // them nest no deeper than one.
    struct Case {
        const char *name;
        QString html;
        std::optional<ParseLimit> stopped_at;
    };
    // html and body count: 398 divs make a tree 400 elements deep.
    const Case cases[] = {
        {"398 nested elements", QStringLiteral("<div>").repeated(398), std::nullopt},
        {"399 nested elements", QStringLiteral("<div>").repeated(399), ParseLimit::TreeDepth},
        // Closing each form takes it off the parser's stack but leaves it around what
        // follows: 300 rounds keep the stack at 302 but make the tree 602 deep.
        {"forms closed around what was opened in them",
         QStringLiteral("<form><div></form>").repeated(300), ParseLimit::TreeDepth},
        {"deep in the middle, closed after",
         QStringLiteral("<div>").repeated(500) + QStringLiteral("</div>").repeated(500)
             + QStringLiteral("<p>after</p>"),
         ParseLimit::TreeDepth},
        {"an svg sprite of 10,001 self-closed paths",
         QStringLiteral("<svg>") + QStringLiteral("<path d='M0 0'/>").repeated(10001)
             + QStringLiteral("</svg>"),
         std::nullopt},
        {"400 attributes", attributes(400), std::nullopt},
        {"401 attributes", attributes(401), ParseLimit::Attributes},
        {"401 attributes merged from repeated html tags", html_tags(401), ParseLimit::Attributes},
        {"400 attributes merged from repeated html tags", html_tags(400), std::nullopt},
        // html, head and body are elements too.
        {"499,997 elements", QStringLiteral("<br>").repeated(499997), std::nullopt},
        {"499,998 elements", QStringLiteral("<br>").repeated(499998), ParseLimit::Elements},
        {"formatting elements re-opened in every block", formatting_reopened(390, 2000),
         ParseLimit::Elements},
    };
    // The document is a temporary that is freed at the end of the statement, so the largest trees
    // are never held in memory together.
    for (const Case &c : cases)
        EXPECT_EQ(HtmlDocument::parse(c.html).stopped_at(), c.stopped_at) << c.name;
}
