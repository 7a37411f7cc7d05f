#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "EventWait.h"
#include "OffThread.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <functional>
#include <utility>

using site_double::CannedAnswer;
using site_double::Course;
using site_double::CourseSite;
using site_double::Fault;

namespace {

// Runs the events until done holds, or for twenty seconds at most; answers whether it holds.
// It bounds a wait that a fault would make endless: nothing is timed.
bool events_until(const std::function<bool()> &done)
{
    const QDeadlineTimer bound(20000);
    run_events_until([&] { return done() || bound.hasExpired(); });
    return done();
}

// What the crawl leaves behind: its work, the off-thread pool's, and the deliveries of both.
void let_everything_settle(QThreadPool &pool)
{
    for (int round = 0; round < 3; ++round) {
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

const QString grade = "G-1";
const QString subject = "S-1";

class ListCrawlerTest : public CrawlFixture {
protected:
    ListCrawlerTest() { speed_up(dispatcher); }

    QString first_page() const { return site.url(CourseSite::list_page_target(grade, subject)); }
    QString page_target(int n) const { return CourseSite::list_page_target(grade, subject, n); }

    // The order the list is taken in: page 1, then the last page down to the second.
    static QVector<int> take_order(int pages)
    {
        QVector<int> order{1};
        for (int n = pages; n >= 2; --n)
            order << n;
        return order;
    }

    QStringList targets(const QVector<int> &pages) const
    {
        QStringList result;
        for (int n : pages)
            result << (n == 1 ? CourseSite::list_page_target(grade, subject) : page_target(n));
        return result;
    }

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

    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host, background};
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

// A list of nine pages, some heavy (slow to parse) and some answered late, whose courses recur
// from page to page. Each id keeps the place of its first link and the title of its last one,
// in the order 1, 9, 8, ..., 2, however many pages are read ahead of their turn.
class ManyPagesTest : public ListCrawlerTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int pages = 9;

    static QVector<QVector<Course>> subject_pages()
    {
        QVector<QVector<Course>> result;
        for (int n = 1; n <= pages; ++n) {
            // Pages 9, 7 and 4 weigh a few hundred KB: their parses end after those of the
            // pages fetched after them.
            const bool heavy = n == 9 || n == 7 || n == 4;
            const QString description = heavy ? QString(300, QChar(0x8bfe)) : QString();
            QVector<Course> courses;
            for (int k = 0; k < (heavy ? 400 : 3 + n % 4); ++k) {
                courses.push_back({QStringLiteral("C%1").arg((n * 7 + k) % 31),
                                   QStringLiteral("t%1-%2").arg(n).arg(k),
                                   {},
                                   description});
            }
            result.push_back(courses);
        }
        return result;
    }

    // The entries the dictionary ends with, taking the pages in the order given.
    static QStringList expected_entries(const QVector<QVector<Course>> &all,
                                        const QVector<int> &order)
    {
        QStringList ids;
        QHash<QString, QString> titles;
        for (int n : order) {
            for (const Course &course : all[n - 1]) {
                if (!titles.contains(course.id))
                    ids << course.id;
                titles[course.id] = course.title;
            }
        }
        QStringList result;
        for (const QString &id : ids)
            result << id + "=" + titles[id];
        return result;
    }
};

TEST_P(ManyPagesTest, TakesThePagesInTheirOrderWhateverTheirSpeed)
{
    dispatcher.options().list_pages_ahead = GetParam();
    const QVector<QVector<Course>> all = subject_pages();
    site.add_subject(grade, subject, all);
    // Answered late, each by a different time: the fetches after them wait.
    for (const auto &[n, delay] : {std::pair{8, 30}, std::pair{5, 10}, std::pair{2, 20}}) {
        site.on_request(page_target(n),
                        [delay = delay] { QThread::msleep(static_cast<unsigned long>(delay)); });
    }
    CourseDictionary courses;

    const ListReading reading = run_steps::read_list(dispatcher, courses, first_page());

    const QVector<int> order = take_order(pages);
    EXPECT_EQ(entries(courses), expected_entries(all, order));
    int links = 0;
    QStringList places;
    for (int n : order) {
        links += all[n - 1].size();
        places << (n == 1 ? QString("读取课程列表第1页")
                          : QString("读取课程列表第%1页（共%2页）").arg(n).arg(pages));
    }
    EXPECT_EQ(host.event_points(), links);
    EXPECT_EQ(host.progress_texts(RunProgress::Kind::Place), places);
    EXPECT_EQ(site.requested_targets(), targets(order));
    EXPECT_EQ(site.connections(), 1);
    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_EQ(reading.pages_read, pages);
    EXPECT_EQ(reading.pages_unread, 0);
}

INSTANTIATE_TEST_SUITE_P(PagesAhead, ManyPagesTest, ::testing::Values(1, 2, 3, 12),
                         [](const auto &info) { return std::to_string(info.param); });

// The page after the last one is fetched while the last one's courses are taken.
TEST_F(ListCrawlerTest, FetchesTheNextPageWhileOneIsTaken)
{
    site.add_subject(grade, subject,
                     {{{"A", "甲", {}}}, {{"B", "乙", {}}}, {{"C", "丙", {}}}, {{"D", "丁", {}}}});
    bool next_page_fetched = false;
    // The event point before the only link of page 4, the first further page taken.
    host.on_event_point([&] {
        if (host.event_points() == 2)
            next_page_fetched =
                events_until([&] { return site.requested_targets().contains(page_target(3)); });
    });

    EXPECT_EQ(entries(crawl()), QStringList({"A=甲", "D=丁", "C=丙", "B=乙"}));
    EXPECT_TRUE(next_page_fetched);
}

// No page is fetched while the user may act: the fetch under way at an event point ends
// there, but the next one waits until the event point is over, so that a run the user starts
// there (here the list of another subject, read as a nested run reads it) meets none of them.
TEST_F(ListCrawlerTest, FetchesNoPageWhileTheUserMayAct)
{
    dispatcher.options().list_pages_ahead = 4;
    site.add_subject(grade, subject,
                     {{{"A", "甲", {}}},
                      {{"B", "乙", {}}},
                      {{"C", "丙", {}}},
                      {{"D", "丁", {}}},
                      {{"E", "戊", {}}}});
    const QString other_subject = "S-2";
    site.add_subject(grade, other_subject, {{{"X", "己", {}}}, {{"Y", "庚", {}}}});
    // Page 4 is answered only once the user may act, so that its fetch ends in the event point.
    std::atomic<bool> page_4_may_come = false;
    site.on_request(page_target(4), [&] {
        const QDeadlineTimer bound(20000);
        while (!page_4_may_come && !bound.hasExpired())
            QThread::msleep(1);
    });
    CourseDispatcher nested(save_folder(), idm_standin(), site_settings(), host, background);
    speed_up(nested);
    QStringList requested_meanwhile;
    // The event point before the only link of page 5, the first further page taken.
    host.on_event_point([&] {
        if (host.event_points() != 2)
            return;
        ASSERT_TRUE(
            events_until([&] { return site.requested_targets().contains(page_target(4)); }));
        const auto before = site.requested_targets().size();
        page_4_may_come = true;
        CourseDictionary other;
        run_steps::read_list(nested, other,
                             site.url(CourseSite::list_page_target(grade, other_subject)));
        let_everything_settle(background.pool());
        requested_meanwhile = site.requested_targets().mid(before);
    });

    EXPECT_EQ(entries(crawl()), QStringList({"A=甲", "E=戊", "D=丁", "C=丙", "B=乙"}));
    EXPECT_EQ(requested_meanwhile,
              QStringList({CourseSite::list_page_target(grade, other_subject),
                           CourseSite::list_page_target(grade, other_subject, 2)}));
}

// A run ended at one of the list's event points (the window closed there) takes nothing more
// of the list, though the crawler stays, as the window's dispatcher does: not the link it
// stood before, nor any after it.
TEST_F(ListCrawlerTest, AnEndAtAnEventPointTakesNoFurtherLink)
{
    site.add_subject(grade, subject, {{{"A", "甲", {}}, {"B", "乙", {}}, {"C", "丙", {}}}});
    host.on_event_point([&] {
        if (host.event_points() == 2)
            dispatcher.abandon();
    });
    CourseDictionary courses;
    bool ended = false;

    dispatcher.lists().get_video_url(courses, first_page(), 1, [&](ListReading) { ended = true; });
    ASSERT_TRUE(events_until([&] { return host.event_points() == 2; }));
    let_everything_settle(background.pool());

    EXPECT_EQ(entries(courses), QStringList({"A=甲"}));
    EXPECT_EQ(host.event_points(), 2);
    EXPECT_FALSE(ended);
}

// A close while several pages are in flight (page 7 being fetched, its answer held by the
// site; page 8, a heavy one, being parsed or waiting for its turn) ends the crawl at once:
// nothing is fetched or taken after it, and the crawl never reports its end.
TEST_F(ListCrawlerTest, CloseEndsEveryPageInFlight)
{
    dispatcher.options().list_pages_ahead = 3;
    QVector<QVector<Course>> all;
    for (int n = 1; n <= 10; ++n) {
        // Page 8 parses slowly, so that it is still in flight at the close.
        const QString description = n == 8 ? QString(300, QChar(0x8bfe)) : QString();
        QVector<Course> courses;
        for (int k = 0; k < (n == 8 ? 400 : 2); ++k)
            courses.push_back({QStringLiteral("P%1-%2").arg(n).arg(k), "课", {}, description});
        all.push_back(courses);
    }
    site.add_subject(grade, subject, all);
    std::atomic<bool> closed = false;
    int event_points_at_close = -1;
    QStringList entries_at_close;
    CourseDictionary courses;
    site.on_request(page_target(7), [&] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                dispatcher.abandon();
                event_points_at_close = host.event_points();
                entries_at_close = entries(courses);
                closed = true;
            },
            Qt::QueuedConnection);
        const QDeadlineTimer bound(20000);
        while (!closed && !bound.hasExpired())
            QThread::msleep(1);
    });
    bool ended = false;

    dispatcher.lists().get_video_url(courses, first_page(), 1, [&](ListReading) { ended = true; });
    ASSERT_TRUE(events_until([&] { return closed.load(); }));
    let_everything_settle(background.pool());

    EXPECT_EQ(site.requested_targets(), targets({1, 10, 9, 8, 7}));
    EXPECT_EQ(host.event_points(), event_points_at_close);
    EXPECT_EQ(entries(courses), entries_at_close);
    EXPECT_FALSE(ended);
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

// A list of four or eight pages, read 1, N, N-1, ..., 2, with some that cannot be read.
struct UnreadablePages {
    const char *name;
    int pages;
    QVector<int> unreadable;
    QStringList entries;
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

// Each page that cannot be read is reported once, in its turn, and costs only its own
// courses; each of its retries is announced once, whichever page is taken meanwhile.
TEST_P(UnreadableListPageTest, CostsOnlyItsOwnCourses)
{
    const UnreadablePages &c = GetParam();
    const QStringList titles = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛"};
    QVector<QVector<Course>> all;
    for (int n = 1; n <= c.pages; ++n)
        all.push_back({{QString(QChar('A' + n - 1)), titles[n - 1], {}}});
    site.add_subject(grade, subject, all);
    // Only the unreadable pages' tries may fail: no page goes out on a kept-alive connection
    // that the site may have closed meanwhile, however slow the machine.
    site.close_every_connection();
    // Each unreadable page loses its connection once, and is then refused.
    for (int n : c.unreadable) {
        site.set_answer(target(n), CannedAnswer::html(QByteArray("<div>").repeated(50000)));
        site.set_fault_once(target(n), Fault::cut_off("<html>", 5000));
    }
    CourseDictionary courses;

    const ListReading reading = run_steps::read_list(dispatcher, courses, first_page());

    EXPECT_EQ(entries(courses), c.entries);
    QStringList boxes;
    for (int n : c.unreadable)
        boxes << "无法读取页面：" + site.url(target(n)) + "\n原因：页面结构嵌套过深，无法读取";
    EXPECT_EQ(host.informed(), boxes);
    const QVector<int> read =
        c.unreadable == QVector<int>{1} ? QVector<int>{1} : take_order(c.pages);
    QStringList fetched;
    for (int n : read) {
        // An unreadable page is tried twice, and announces its retry.
        const int tries = c.unreadable.contains(n) ? 2 : 1;
        for (int i = 0; i < tries; ++i)
            fetched << target(n);
        EXPECT_EQ(console.lines()
                      .filter(QRegularExpression(
                          "^读取失败.*：" + QRegularExpression::escape(site.url(target(n))) + "$"))
                      .size(),
                  tries - 1)
            << "page " << n;
    }
    EXPECT_EQ(site.requested_targets(), fetched);
    EXPECT_EQ(reading.pages_read, read.size() - c.unreadable.size());
    EXPECT_EQ(reading.pages_unread, c.unreadable.size());
}

const UnreadablePages unreadable_pages[] = {
    {"a_further_page", 4, {3}, {"A=甲", "D=丁", "B=乙"}},
    {"two_further_pages", 4, {4, 2}, {"A=甲", "C=丙"}},
    {"the_last_page_and_the_one_below", 4, {4, 3}, {"A=甲", "B=乙"}},
    {"pages_in_the_middle_of_eight", 8, {6, 5, 3}, {"A=甲", "H=辛", "G=庚", "D=丁", "B=乙"}},
    {"the_first_page_no_page_count", 4, {1}, {}},
};

INSTANTIATE_TEST_SUITE_P(Pages, UnreadableListPageTest, ::testing::ValuesIn(unreadable_pages),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
