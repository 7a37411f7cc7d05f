// Reading a subject's course list, every page of it.
#include "CourseDispatcher.h"

#include "CourseLink.h"
#include "SiteAddresses.h"

namespace {

// More list pages than any subject has: a count above it would mean hours of fetching
// pages that do not exist, each with its own message.
constexpr int believable_page_count = 1000;

QString fetch_failure_text(const FetchError &error)
{
    return QStringLiteral("无法读取页面：%1\n原因：%2").arg(error.url(), error.reason());
}

} // namespace

ListReading CourseDispatcher::get_video_url(CourseDictionary &dict_course, const QString &url,
                                            int p)
{
    ListReading reading;
    if (p == 1)
        host().show_progress({RunProgress::Kind::Place, QStringLiteral("读取课程列表第1页")});
    read_list_pages(dict_course, url, p, reading);
    return reading;
}

void CourseDispatcher::read_list_pages(CourseDictionary &dict_course, const QString &url, int p,
                                       ListReading &reading)
{
    std::optional<HtmlDocument> page;
    try {
        page = std::get<HtmlDocument>(get_html(url));
    } catch (const FetchError &error) {
        // A list page that cannot be read costs its own courses only: the first page's loss
        // leaves no page count, a further page's the other pages to read.
        host().inform(fetch_failure_text(error));
        ++reading.pages_unread;
        return;
    }
    ++reading.pages_read;
    const auto course_links =
        page->find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"));
    if (course_links.empty()) {
        host().inform(QStringLiteral("抱歉没找到课程链接。"));
        return;
    }

    std::optional<HtmlElement> page_count_element;
    if (p == 1)
        page_count_element =
            page->find_first("div", ElementCondition::attribute_present("data-maxpages"));

    for (const HtmlElement &link : course_links) {
        if (!host().let_user_act()) {
            reading.interrupted = true;
            return;
        }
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
        host().inform(QStringLiteral("课程列表的页数不可信：%1，只读取了第1页。").arg(page_count));
        return;
    }
    // The further pages are read from the last down to the second. The order of the courses
    // follows from it (page 1, then N, N-1, ..., 2), and so the order of the hand-offs, the
    // console lines and the record lines, which a user compares with earlier runs; so does
    // the title a course listed twice keeps (the one read last, in the place where it was
    // first met), which names its video file: a later run must give the same name, or the
    // download manager would save the same lesson twice.
    for (int n = page_count; n >= 2 && !reading.interrupted; --n) {
        host().show_progress(
            {RunProgress::Kind::Place,
             QStringLiteral("读取课程列表第%1页（共%2页）").arg(n).arg(page_count)});
        read_list_pages(dict_course, site_addresses::further_list_page(url, n), page_count,
                        reading);
    }
}
