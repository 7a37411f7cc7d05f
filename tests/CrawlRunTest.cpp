#include "CrawlRun.h"
#include "CrawlFixture.h"
#include "ManualClock.h"
#include "QStringPrinter.h"
#include "TextMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <chrono>
#include <memory>

using site_double::CoursePiece;
using site_double::CourseSite;

namespace {

const QString grade = "G-3";
const QString maths = "S-MATHS";
const QString chinese = "S-CHINESE";
const QString music = "S-MUSIC";

// A run of grade 3's maths (two list pages) and Chinese, with a run host in the window's
// place.
class CrawlRunTest : public CrawlFixture {
protected:
    CrawlRunTest()
    {
        speed_up(*dispatcher);
        site.add_subject(
            grade, maths,
            {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}}, {{"M3", "数学 第3课", {}}}});
        site.add_subject(grade, chinese, {{{"Y1", "语文 第1课", {}}}});
    }

    RunTally run(const QStringList &subjects = {"数学", "语文"})
    {
        CrawlRun crawl(
            subjects,
            [](const QString &name) {
                const QHash<QString, QString> guids = {
                    {"数学", maths}, {"语文", chinese}, {"音乐", music}};
                return SubjectStart{"三年级", grade, name, guids.value(name)};
            },
            [this] { return dispatcher; }, site.base_url());
        crawl_under_way = &crawl;
        const RunTally tally = run_steps::run_to_end(crawl);
        crawl_under_way = nullptr;
        end = crawl.end();
        reports = crawl.subjects();
        return tally;
    }

    QStringList log() const
    {
        QStringList lines;
        for (const RunProgress &progress : host.progress()) {
            if (progress.kind == RunProgress::Kind::RunStarted)
                lines << "--";
            else if (progress.kind != RunProgress::Kind::Place
                     && progress.kind != RunProgress::Kind::Step)
                lines << progress.text;
        }
        return lines;
    }

    std::shared_ptr<CourseDispatcher> dispatcher = std::make_shared<CourseDispatcher>(
        save_folder(), idm_standin(), site_settings(), host, background);
    RunEnd end = RunEnd::Completed;
    QVector<SubjectReport> reports;
    CrawlRun *crawl_under_way = nullptr;
};

TEST_F(CrawlRunTest, LogsEachSubjectAndEachCourseAsItEnds)
{
    // M2 is recorded already, and skipped when asked; M3 cannot be resolved.
    dispatcher->record().append("数学 第2课M2");
    site.override_course("M3", CoursePiece::CoursePage,
                         site_double::CannedAnswer::html("<p>no lesson</p>"));
    ConsoleCapture lines;

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::Completed);
    EXPECT_EQ(log(),
              QStringList({"--", "三年级数学：课程列表共 3 个课程", "【数学 第1课】已交给IDM",
                           "【数学 第2课】已下载过，跳过", "【数学 第3课】失败：没找到视频播放链接",
                           "三年级语文：课程列表共 1 个课程", "【语文 第1课】已交给IDM",
                           "本次爬取：交给下载器 2 个，跳过已下载 1 个，失败 1 个"}));
    EXPECT_EQ(lines.lines().last(), "本次爬取：交给下载器 2 个，跳过已下载 1 个，失败 1 个");
    EXPECT_EQ(tally.handed_off, 2);
    EXPECT_EQ(host.informed(), QStringList{"抱歉没找到视频播放链接。"});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].courses_listed, 3);
    EXPECT_EQ(reports[0].list.pages_read, 2);
    EXPECT_EQ(reports[0].tally.failed, 1);
    EXPECT_EQ(reports[1].courses_listed, 1);
}

// The status says where the run is before each wait: the list page, then the course and
// its step.
TEST_F(CrawlRunTest, SaysWhereItIsBeforeEachWait)
{
    run();

    QStringList places = host.progress_texts(RunProgress::Kind::Place);
    EXPECT_EQ(places.mid(0, 3),
              QStringList({"读取课程列表第1页", "读取课程列表第2页（共2页）",
                           "三年级数学 第1/3个课程【数学 第1课】"}));
    const QStringList steps = host.progress_texts(RunProgress::Kind::Step);
    EXPECT_EQ(steps.mid(0, 6),
              QStringList({"读取课程页面", "读取播放页面", "读取视频信息", "稍候交给IDM",
                           "等待IDM接收", "稍候读取下一个课程"}));
}

// What every further course would meet as well ends the run at once, after one box: a
// record that cannot be read as much as one that takes no line.
TEST_F(CrawlRunTest, RecordThatCannotBeReadEndsTheRunWithOneBox)
{
    ASSERT_TRUE(QDir(save_folder()).mkdir("ydown.txt"));

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::CourseTrouble);
    EXPECT_EQ(host.informed(),
              QStringList{"无法读取下载记录：" + save_folder() + "/ydown.txt\n该课程已跳过。"});
    EXPECT_EQ(tally.failed, 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].courses_not_reached, 2);
    EXPECT_FALSE(site.requested_targets().contains(CourseSite::list_page_target(grade, chinese)));
    EXPECT_TRUE(standin_calls().isEmpty());
}

// The window's close ends the run at once, while it waits for the download manager: the
// course handed off counts, the others are not reached.
TEST_F(CrawlRunTest, WindowClosedEndsTheRunAtOnce)
{
    // The stand-in fetches the video while the run waits for it; the close arrives as the
    // window's would, through the event loop.
    site.on_request(site.target_of("M1", CoursePiece::Media), [this] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] { crawl_under_way->abandon(RunEnd::WindowClosed); }, Qt::QueuedConnection);
    });

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::WindowClosed);
    EXPECT_EQ(tally.handed_off, 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].courses_not_reached, 2);
    EXPECT_EQ(standin_calls().size(), 1);
}

// A site that stays silent for the whole limit (the program's 30 minutes, on a clock that
// skips the pauses) ends the run with one box: the courses it could not read are not failed
// but not read, with the subjects after them, and the record holds what was handed off.
TEST_F(CrawlRunTest, SiteSilentForTheLimitEndsTheRunOnceWithTheCoursesNotRead)
{
    auto clock = std::make_shared<ManualClock>(ManualClock::Mode::Skipping);
    dispatcher->options().clock = clock;
    dispatcher->options().retry_policy = RetryPolicy();
    site.set_fault(site.target_of("M2", CoursePiece::CoursePage),
                   site_double::Fault::cut_off("<html>", 5000));
    ConsoleCapture lines;

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::SiteGone);
    EXPECT_EQ(clock->elapsed(), std::chrono::minutes(30));
    EXPECT_EQ(host.informed(),
              QStringList{"网络中断已有30分钟，网站一直没有答复，爬取已停止。\n没有爬取的课程 2 "
                          "个、学科 1 个。\n网络恢复后，用同样的选择再次开始爬取，会从这里接着爬"
                          "取：已交给下载器的课程都记在下载记录里。"});
    EXPECT_EQ(tally.handed_off, 1);
    EXPECT_EQ(tally.failed, 0);
    EXPECT_EQ(lines.lines().mid(lines.lines().size() - 2),
              QStringList({"本次爬取：交给下载器 1 个，跳过已下载 0 个，失败 0 个",
                           "另外：爬取提前结束，没有爬取的课程 2 个、学科 1 个"}));
    EXPECT_EQ(log().filter("【").size(), 1);
    EXPECT_EQ(from_text_mode(record()), "数学 第1课M1\n");
    EXPECT_FALSE(site.requested_targets().contains(site.target_of("M3", CoursePiece::CoursePage)));
    EXPECT_FALSE(site.requested_targets().contains(CourseSite::list_page_target(grade, chinese)));
}

// Once the site answers again after an outage of several minutes, the run goes on from the
// page it was reading, as if nothing had happened: every course handed off once, in order,
// and recorded.
TEST_F(CrawlRunTest, OutageOfMinutesCostsNoCourse)
{
    auto clock = std::make_shared<ManualClock>(ManualClock::Mode::Skipping);
    dispatcher->options().clock = clock;
    dispatcher->options().retry_policy = RetryPolicy();
    // Only the lost page's tries may cost a pause: no fetch goes out on a kept-alive
    // connection that the site may have closed meanwhile, however slow the machine.
    site.close_every_connection();
    const QString lost = site.target_of("M2", CoursePiece::PlayPage);
    site.set_fault(lost, site_double::Fault::cut_off("<html>", 5000));
    auto tries = std::make_shared<std::atomic<int>>(0);
    // Lost for 1 + 3 + 10 + 30 + 60 + 60 seconds: the seventh try is answered.
    site.on_request(lost, [this, lost, tries] {
        if (++*tries == 6)
            site.clear_target(lost);
    });

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::Completed);
    EXPECT_EQ(clock->elapsed(), std::chrono::seconds(164));
    EXPECT_EQ(site.requested_targets().filter(lost).size(), 7);
    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_EQ(tally.handed_off, 4);
    EXPECT_EQ(from_text_mode(record()), "数学 第1课M1\n数学 第2课M2\n数学 第3课M3\n语文 第1课Y1\n");
    EXPECT_EQ(host.progress_texts(RunProgress::Kind::Step).filter("网络中断").last(),
              "网络中断，1分钟后重试（已等待1分钟）");
}

// Review lessons often share a title: each gets a file of its own, numbered in the list's
// order (page 1, then the last page down), and the same name in every run; the record keeps
// the titles as read.
TEST_F(CrawlRunTest, CoursesOfASubjectNeverShareAFile)
{
    site.add_subject(grade, music,
                     {{{"R1", "复习", {}}, {"R2", "复习?", {}}, {"R3", "复习/", {}}},
                      {{"R4", "复习", {}}, {"R5", "复习_", {}}}});
    const QString folder = save_folder() + "/三年级/音乐";
    const QStringList names = {"复习.mp4", "复习 (2).mp4", "复习_.mp4", "复习 (3).mp4",
                               "复习_ (2).mp4"};

    // The second run hands every course off again.
    host.set_repeat_answer(RepeatAnswer::DownloadAll);
    run({"音乐"});
    run({"音乐"});

    ASSERT_EQ(standin_calls().size(), 10);
    for (int call = 0; call < 10; ++call) {
        EXPECT_EQ(standin_calls()[call].value(3), folder);
        EXPECT_EQ(standin_calls()[call].value(5), names[call % 5]) << call;
    }
    QStringList files = QDir(folder).entryList(QDir::Files);
    QStringList expected_files = names;
    files.sort();
    expected_files.sort();
    EXPECT_EQ(files, expected_files);
    EXPECT_EQ(from_text_mode(record()).split('\n').mid(0, 5),
              QList<QByteArray>({"复习R1", "复习R2", "复习/R3", "复习R4", "复习_R5"}));
}

// On Windows a path has at most 259 characters (while long paths are not enabled): a deep
// save folder cuts the videos' names, keeping their number and ".mp4"; one that leaves no
// room for them skips the subject after one box.
TEST_F(CrawlRunTest, DeepFolderOnWindowsCutsTheNamesOrSkipsTheSubject)
{
#ifndef Q_OS_WIN
    GTEST_SKIP() << "only Windows limits a path to 259 characters";
#else
    site.add_subject(grade, music,
                     {{{"R1", "复习第一单元的课文", {}}, {"R2", "复习第一单元的课文", {}}}});
    // The save folder that makes the subject folder, save folder + "/三年级/音乐", as long
    // as asked.
    const auto save_folder_for = [this](int subject_folder_length) {
        const QString base = QFileInfo(save_folder()).absoluteFilePath() + '/';
        return base + QString(subject_folder_length - base.size() - 7, 'd');
    };
    const auto run_in = [&](const QString &folder) {
        dispatcher = std::make_shared<CourseDispatcher>(folder, idm_standin(), site_settings(),
                                                        host, background);
        speed_up(*dispatcher);
        ConsoleCapture lines;
        run({"音乐"});
        return lines.lines();
    };

    // 12 characters are left for a name.
    const QString roomy = save_folder_for(259 - 1 - 12);
    const QStringList lines = run_in(roomy);
    const QStringList names = {"复习第一单元的课.mp4", "复习第一 (2).mp4"};
    ASSERT_EQ(standin_calls().size(), 2);
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(standin_calls()[call].value(5), names[call]);
    QStringList files = QDir(roomy + "/三年级/音乐").entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({"复习第一 (2).mp4", "复习第一单元的课.mp4"}));
    EXPECT_EQ(lines.last(), "本次爬取：交给下载器 2 个，跳过已下载 0 个，失败 0 个");
    EXPECT_TRUE(host.informed().isEmpty());

    // 8 characters are left: "复 (2).mp4" would need 9.
    const QString deep = save_folder_for(259 - 1 - 8);
    const QStringList deep_lines = run_in(deep);
    EXPECT_EQ(standin_calls().size(), 2);
    EXPECT_EQ(host.informed(),
              QStringList{"文件夹的路径太长：" + deep
                          + "/三年级/音乐\nWindows 的路径最长 259 "
                            "个字符，这里放不下视频的文件名。请选一个路径短一些的保存地址。"
                            "该学科已跳过。"});
    EXPECT_EQ(deep_lines.mid(deep_lines.size() - 2),
              QStringList({"本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 0 个",
                           "另外：无法保存的学科 1 个"}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].folder_too_deep);
#endif
}

// The connections the run's own fetches came on; the stand-in's downloads have their own.
int run_connections(const site_double::CourseSite &site)
{
    QSet<int> ports;
    for (const site_double::LoggedRequest &request : site.requests()) {
        if (!request.target.startsWith("/media/"))
            ports.insert(request.client_port);
    }
    return ports.size();
}

TEST_F(CrawlRunTest, MakesOneConnectionPerServer)
{
    run();

    EXPECT_EQ(run_connections(site), 1);
    EXPECT_EQ(standin_calls().size(), 4);
}

// The site closes a connection that goes without a request for a while; the next fetch
// opens another without a word and without a retry.
TEST_F(CrawlRunTest, ConnectionClosedByTheServerMeanwhileIsOpenedAgain)
{
    // The site closes the connection after each course's last answer, as a site closes a
    // connection left idle while the run pauses: the next course finds it closed.
    for (const QString &course : QStringList{"M1", "M2", "M3", "Y1"})
        site.close_connection_after(site.target_of(course, CoursePiece::VideoInformation));
    ConsoleCapture lines;

    const RunTally tally = run();

    EXPECT_EQ(tally.handed_off, 4);
    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_TRUE(lines.lines().filter("读取失败").isEmpty());
    EXPECT_EQ(run_connections(site), 4);
}

} // namespace
