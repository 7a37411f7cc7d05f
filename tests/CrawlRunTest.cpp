#include "CrawlFixture.h"
#include "CrawlRun.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

using site_double::CoursePiece;
using site_double::CourseSite;

namespace {

const QString grade = "G-3";
const QString maths = "S-MATHS";
const QString chinese = "S-CHINESE";

// A run of grade 3's maths (two list pages) and Chinese, with a run host in the window's
// place.
class CrawlRunTest : public CrawlFixture {
protected:
    CrawlRunTest()
    {
        speed_up(*dispatcher);
        site.add_subject(grade, maths,
                         {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}},
                          {{"M3", "数学 第3课", {}}}});
        site.add_subject(grade, chinese, {{{"Y1", "语文 第1课", {}}}});
    }

    RunTally run()
    {
        CrawlRun crawl(
            {"数学", "语文"},
            [](const QString &name) {
                return SubjectStart{"三年级", grade, name, name == "数学" ? maths : chinese};
            },
            [this] { return dispatcher; }, site.base_url());
        const RunTally tally = crawl.run();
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

    std::shared_ptr<CourseDispatcher> dispatcher =
        std::make_shared<CourseDispatcher>(save_folder(), idm_standin(), host);
    RunEnd end = RunEnd::Completed;
    QVector<SubjectReport> reports;
};

TEST_F(CrawlRunTest, LogsEachSubjectAndEachCourseAsItEnds)
{
    // M2 is recorded already, and skipped when asked; M3 cannot be resolved.
    dispatcher->create_write_txt("数学 第2课M2");
    site.override_course("M3", CoursePiece::CoursePage,
                         site_double::CannedAnswer::html("<p>no lesson</p>"));
    ConsoleCapture lines;

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::Completed);
    EXPECT_EQ(log(), QStringList({"--", "三年级数学：课程列表共 3 个课程", "【数学 第1课】已交给IDM",
                                  "【数学 第2课】已下载过，跳过",
                                  "【数学 第3课】失败：没找到视频播放链接",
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
    EXPECT_EQ(places.mid(0, 3), QStringList({"读取课程列表第1页", "读取课程列表第2页（共2页）",
                                             "三年级数学 第1/3个课程【数学 第1课】"}));
    const QStringList steps = host.progress_texts(RunProgress::Kind::Step);
    EXPECT_EQ(steps.mid(0, 6), QStringList({"读取课程页面", "读取播放页面", "读取视频信息",
                                            "稍候交给IDM", "等待IDM接收", "稍候读取下一个课程"}));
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

TEST_F(CrawlRunTest, WindowClosedEndsTheRunAtTheNextEventPoint)
{
    // The stand-in fetches the video while the run waits for it; the close arrives as the
    // window's would, through the event loop.
    site.on_request(site.target_of("M1", CoursePiece::Media), [this] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { host.close_window(); }, Qt::QueuedConnection);
    });

    const RunTally tally = run();

    EXPECT_EQ(end, RunEnd::WindowClosed);
    EXPECT_EQ(tally.handed_off, 1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].courses_not_reached, 2);
    EXPECT_EQ(standin_calls().size(), 1);
}

} // namespace
