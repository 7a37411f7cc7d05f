// Reading a subject's course list, every page of it.
#include "IdmDown.h"

#include "CourseLink.h"
#include "SiteAddresses.h"

namespace {

// More list pages than any subject has: a count above it would mean hours of fetching
// pages that do not exist, each with its own message.
constexpr int believable_page_count = 1000;

} // namespace

void IdmDown::get_video_url(CourseDictionary &dict_course, const QString &url, int p)
{
    // A list page that cannot be fetched ends the subject's list; what was read stays.
    try {
        read_list_pages(dict_course, url, p);
    } catch (const FetchError &error) {
        show_fetch_failure(error);
    }
}

void IdmDown::read_list_pages(CourseDictionary &dict_course, const QString &url, int p)
{
    const auto page = std::get<HtmlDocument>(get_html(url));
    const auto course_links =
        page.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"));
    if (course_links.empty()) {
        show_information(QStringLiteral("抱歉没找到课程链接。"));
        return;
    }

    std::optional<HtmlElement> page_count_element;
    if (p == 1)
        page_count_element =
            page.find_first("div", ElementCondition::attribute_present("data-maxpages"));

    for (const HtmlElement &link : course_links) {
        if (!run_window_events())
            return;
        // A link without a title, an href or an id in it names no course.
        if (!link.has_attribute("title") || !link.has_attribute("href"))
            continue;
        if (const auto course_id = course_link::course_id(link.attribute("href")))
            dict_course.insert(*course_id, course_link::clean_title(link.attribute("title")));
    }

    if (!page_count_element)
        return;
    // A page count that is no whole number leaves the subject at its first page.
    const int page_count =
        course_link::page_count(page_count_element->attribute("data-maxpages")).value_or(1);
    if (page_count > believable_page_count) {
        show_information(
            QStringLiteral("课程列表的页数不可信：%1，只读取了第1页。").arg(page_count));
        return;
    }
    // The further pages are read from the last down to the second. The order of the courses
    // follows from it (page 1, then N, N-1, ..., 2), and so the order of the hand-offs, the
    // console lines and the record lines, which a user compares with earlier runs; so does
    // the title a course listed twice keeps (the one read last, in the place where it was
    // first met), which names its video file: a later run must give the same name, or the
    // download manager would save the same lesson twice.
    for (int n = page_count; n >= 2 && !window_closed(); --n)
        read_list_pages(dict_course, site_addresses::further_list_page(url, n), page_count);
}
