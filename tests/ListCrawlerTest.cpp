#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"

using site_double::CannedAnswer;
using site_double::CourseSite;
using site_double::Fault;

namespace {

const QString grade = "G-1";
const QString subject = "S-1";

class ListCrawlerTest : public CrawlFixture {
protected:
    ListCrawlerTest() { speed_up(dispatcher); }

    QString first_page() const { return site.url(CourseSite::list_page_target(grade, subject)); }
    QString page_target(int n) const { return CourseSite::list_page_target(grade, subject, n); }

    CourseDictionary crawl()
    {
        CourseDictionary courses;
        dispatcher.get_video_url(courses, first_page(), 1);
        return courses;
    }

    static QStringList entries(const CourseDictionary &courses)
    {
        QStringList result;
        for (const QString &id : courses.ids())
            result << id + "=" + courses.title(id);
        return result;
    }

    CourseDispatcher dispatcher{save_folder(), idm_standin(), host};
};

TEST_F(ListCrawlerTest, ReadsPageOneThenTheOthersFromTheLast)
{
    site.add_subject(grade, subject,
                     {{{"A", "甲", {}}, {"B", "乙", {}}, {"A", "甲again", {}}},
                      {{"C", "丙", {}}, {"A", "甲2", {}}},
                      {{"D", "丁", {}}, {"B", "乙3", {}}}});

    const CourseDictionary courses = crawl();

    EXPECT_EQ(site.requested_targets(),
              QStringList(
                  {CourseSite::list_page_target(grade, subject), page_target(3), page_target(2)}));
    // Ids keep the place of their first link and the title of their last one read.
    EXPECT_EQ(entries(courses), QStringList({"A=甲2", "B=乙3", "D=丁", "C=丙"}));
    EXPECT_TRUE(host.informed().isEmpty());
}

TEST_F(ListCrawlerTest, PageCountDecidesWhichFurtherPagesAreRead)
{
    const struct {
        std::optional<QString> data_maxpages;
        QStringList further_pages;
    } cases[] = {
        {std::nullopt, {}},
        {"1", {}},
        {"0", {}},
        {"-2", {}},
        {"", {}},
        {"two", {}},
        {"2.5", {}},
        {" 2 ", {page_target(2)}},
        {"3", {page_target(3), page_target(2)}},
    };
    site.add_subject(grade, subject, {{{"A", "甲", {}}}, {{"B", "乙", {}}}, {{"C", "丙", {}}}});
    for (const auto &c : cases) {
        site.set_pager_value(grade, subject, c.data_maxpages);
        site.clear_requests();
        crawl();
        EXPECT_EQ(site.requested_targets().mid(1), c.further_pages)
            << c.data_maxpages.value_or("(no pager)").toStdString();
    }
    EXPECT_TRUE(host.informed().isEmpty());
}

TEST_F(ListCrawlerTest, FirstPageWithoutCoursesIsReportedAndEndsTheList)
{
    site.add_subject(grade, subject, {{}, {{"B", "乙", {}}}});
    site.set_pager_value(grade, subject, QString("2"));

    EXPECT_TRUE(crawl().isEmpty());
    EXPECT_EQ(site.requested_targets().size(), 1);
    EXPECT_EQ(host.informed(), QStringList{"抱歉没找到课程链接。"});
}

TEST_F(ListCrawlerTest, FurtherPageWithoutCoursesIsReportedAndTheLowerPagesStillRead)
{
    site.add_subject(grade, subject, {{{"A", "甲", {}}}, {{"B", "乙", {}}}, {}});

    EXPECT_EQ(entries(crawl()), QStringList({"A=甲", "B=乙"}));
    EXPECT_EQ(host.informed(), QStringList{"抱歉没找到课程链接。"});
}

TEST_F(ListCrawlerTest, TakesIdsAndCleanTitlesFromCourseLinksOnly)
{
    site.set_answer(CourseSite::list_page_target(grade, subject), CannedAnswer::html(R"(
        <div class="list">
          <a class="j-hrf wrap" title=" 第1课：春?天*" href="/Course/CourseDirectory/C1">x</a>
          <a class="j-hrf   wrap" title="第2课&amp;复习	一" href="/Course/CourseDirectory/C2/extra">x</a>
          <a class="wrap j-hrf" title="reversed" href="/Course/CourseDirectory/R1">x</a>
          <a class="j-hrf wrap active" title="three classes" href="/Course/CourseDirectory/R2">x</a>
          <a class="j-hrf" title="one class" href="/Course/CourseDirectory/R3">x</a>
          <a class="j-hrf wrap" href="/Course/CourseDirectory/NO-TITLE">x</a>
          <a class="j-hrf wrap" title="no href">x</a>
          <a class="j-hrf wrap" title="no id" href="/Course/CourseDirectory">x</a>
          <A CLASS="j-hrf wrap" TITLE="??**" HREF="/Course/CourseDirectory/C3">x</A>
          <a class="j-hrf wrap" title="empty id" href="/Course/CourseDirectory/">x</a>
        </div>)"));

    EXPECT_EQ(entries(crawl()),
              QStringList({"C1= 第1课：春天", "C2=第2课&复习一", "C3=", "=empty id"}));
}

TEST_F(ListCrawlerTest, ErrorPagesAreReadLikeAnyOther)
{
    site.set_answer(
        CourseSite::list_page_target(grade, subject),
        CannedAnswer::html(R"(<a class="j-hrf wrap" title="甲" href="/Course/CourseDirectory/A">)",
                           404));
    EXPECT_EQ(entries(crawl()), QStringList{"A=甲"});
}

TEST_F(ListCrawlerTest, PagesAreReadAsUtf8WhateverTheyDeclare)
{
    CannedAnswer page = CannedAnswer::html(
        "<a class=\"j-hrf wrap\" title=\"春\xb4\xba天\" href=\"/Course/CourseDirectory/A\">");
    page.content_type = "text/html; charset=GBK";
    site.set_answer(CourseSite::list_page_target(grade, subject), page);

    EXPECT_EQ(entries(crawl()),
              QStringList{QString("A=春") + QChar(0xfffd) + QChar(0xfffd) + "天"});
}

// Pages are read 1, 4, 3, 2; each that cannot be read is reported once and costs only its
// own courses.
TEST_F(ListCrawlerTest, UnreadablePageCostsOnlyItsOwnCourses)
{
    const struct {
        const char *name;
        QVector<int> unreadable;
        QStringList entries;
        QVector<int> fetched;
    } cases[] = {
        {"a further page", {3}, {"A=甲", "D=丁", "B=乙"}, {1, 4, 3, 2}},
        {"two further pages", {4, 2}, {"A=甲", "C=丙"}, {1, 4, 3, 2}},
        {"the last page and the one below", {4, 3}, {"A=甲", "B=乙"}, {1, 4, 3, 2}},
        {"the first page: no page count", {1}, {}, {1}},
    };
    for (const auto &c : cases) {
        site_double::CourseSite pages;
        pages.add_subject(
            grade, subject,
            {{{"A", "甲", {}}}, {{"B", "乙", {}}}, {{"C", "丙", {}}}, {{"D", "丁", {}}}});
        const auto target = [](int n) {
            return CourseSite::list_page_target(grade, subject,
                                                n == 1 ? std::nullopt : std::optional<int>(n));
        };
        for (int n : c.unreadable)
            pages.set_fault(target(n), Fault::cut_off("<html>", 5000));
        SiteSettings::set_current({pages.base_url(), pages.base_url()});
        RunHostDouble reader;
        CourseDispatcher crawler(save_folder(), idm_standin(), reader);
        speed_up(crawler);
        CourseDictionary courses;

        const ListReading reading = crawler.get_video_url(
            courses, pages.url(CourseSite::list_page_target(grade, subject)), 1);

        EXPECT_EQ(entries(courses), c.entries) << c.name;
        QStringList boxes;
        for (int n : c.unreadable)
            boxes << "无法读取页面：" + pages.url(target(n)) + "\n原因：服务器在传输中断开了连接";
        EXPECT_EQ(reader.informed(), boxes) << c.name;
        QStringList fetched;
        for (int n : c.fetched) {
            // An unreadable page is tried three times.
            for (int tries = c.unreadable.contains(n) ? 3 : 1; tries > 0; --tries)
                fetched << target(n);
        }
        EXPECT_EQ(pages.requested_targets(), fetched) << c.name;
        EXPECT_EQ(reading.pages_read, c.fetched.size() - c.unreadable.size()) << c.name;
        EXPECT_EQ(reading.pages_unread, c.unreadable.size()) << c.name;
    }
}

} // namespace
