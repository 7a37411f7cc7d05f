// A list page: the tree within the parser's limits, the course links with their titles and
// ids, and the page count.
#include "CourseLink.h"
#include "FuzzCheck.h"
#include "HtmlDocument.h"
#include "TreeDepth.h"

// Decodes the input once, then checks each result against a second reading of the same page:
// titles and ids against the characters they must not hold, find_first against find_all, and the
// page count against Qt's number parsing. A broken rule fails through require. A page without a
// matching div ends with 0 before the page count is looked at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = decoded(data, size);
    require_tree_within_depth_limit(text.toUtf8());
    const HtmlDocument page = HtmlDocument::parse(text);

    const auto links =
        page.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"));
    for (const HtmlElement &link : links) {
        const QString title = course_link::clean_title(link.attribute("title"));
        for (QChar removed : {u'?', u'*', u'\t', u'\n', u'\r'})
            require(!title.contains(removed),
                    "a cleaned title holds none of the removed characters");
        if (const auto id = course_link::course_id(link.attribute("href")))
            require(!id->contains(QLatin1Char('/')), "a course id holds no \"/\"");
    }

    const auto condition = ElementCondition::attribute_present("data-maxpages");
    const auto first = page.find_first("div", condition);
    const auto all = page.find_all("div", condition);
    require(first.has_value() == !all.empty(), "find_first finds what find_all finds");
    if (!first)
        return 0;
    const QString value = first->attribute("data-maxpages");
    require(value == all.front().attribute("data-maxpages"), "find_first gives find_all's first");
    if (const auto count = course_link::page_count(value)) {
        bool ok = false;
        const qlonglong reference = value.trimmed().toLongLong(&ok);
        require(ok && reference == *count, "a page count is the number the text spells");
    }
    return 0;
}
