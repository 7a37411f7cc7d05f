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
        run_steps::read_list(dispatcher, courses, first_page());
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

// A list of four pages, read 1, 4, 3, 2, with some that cannot be read.
struct UnreadablePages {
    const char *name;
    QVector<int> unreadable;
    QStringList entries;
    QVector<int> fetched;
};

void PrintTo(const UnreadablePages &pages, std::ostream *out)
{
    *out << pages.name;
}

class UnreadableListPageTest : public ListCrawlerTest,
                               public ::testing::WithParamInterface<UnreadablePages> {
protected:
    QString target(int n) const
    {
        return CourseSite::list_page_target(grade, subject,
                                            n == 1 ? std::nullopt : std::optional<int>(n));
    }
};

// Each page that cannot be read is reported once and costs only its own courses.
TEST_P(UnreadableListPageTest, CostsOnlyItsOwnCourses)
{
    const UnreadablePages &c = GetParam();
    site.add_subject(grade, subject,
                     {{{"A", "甲", {}}}, {{"B", "乙", {}}}, {{"C", "丙", {}}}, {{"D", "丁", {}}}});
    for (int n : c.unreadable)
        site.set_fault(target(n), Fault::cut_off("<html>", 5000));
    CourseDictionary courses;

    const ListReading reading = run_steps::read_list(dispatcher, courses, first_page());

    EXPECT_EQ(entries(courses), c.entries);
    QStringList boxes;
    for (int n : c.unreadable)
        boxes << "无法读取页面：" + site.url(target(n)) + "\n原因：服务器在传输中断开了连接";
    EXPECT_EQ(host.informed(), boxes);
    QStringList fetched;
    for (int n : c.fetched) {
        // An unreadable page is tried three times.
        for (int tries = c.unreadable.contains(n) ? 3 : 1; tries > 0; --tries)
            fetched << target(n);
    }
    EXPECT_EQ(site.requested_targets(), fetched);
    EXPECT_EQ(reading.pages_read, c.fetched.size() - c.unreadable.size());
    EXPECT_EQ(reading.pages_unread, c.unreadable.size());
}

const UnreadablePages unreadable_pages[] = {
    {"a_further_page", {3}, {"A=甲", "D=丁", "B=乙"}, {1, 4, 3, 2}},
    {"two_further_pages", {4, 2}, {"A=甲", "C=丙"}, {1, 4, 3, 2}},
    {"the_last_page_and_the_one_below", {4, 3}, {"A=甲", "B=乙"}, {1, 4, 3, 2}},
    {"the_first_page_no_page_count", {1}, {}, {1}},
};

INSTANTIATE_TEST_SUITE_P(Pages, UnreadableListPageTest, ::testing::ValuesIn(unreadable_pages),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
