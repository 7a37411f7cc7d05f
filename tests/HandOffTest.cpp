#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "EnvironmentScope.h"
#include "FullFile.h"
#include "HoldReleaseGuard.h"
#include "QStringPrinter.h"
#include "TextMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <iterator>
#include <optional>

using site_double::CannedAnswer;
using site_double::CoursePiece;

namespace {

class HandOffTest : public CrawlFixture {
protected:
    HandOffTest()
    {
        speed_up(dispatcher);
        site.add_subject("G", "S", {{{"C1", title, {}}}});
        site.set_media_bytes("lesson video");
        folder = dispatcher.create_dir("一年级/语文 上册");
    }

    CourseOutcome hand_off_c1()
    {
        return run_steps::hand_off(dispatcher, site.url("/Course/CourseDirectory/C1"), "C1", title,
                                   folder);
    }

    const QString title = "第1课 春天/来了\\上";
    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host, background};
    QString folder;
};

TEST_F(HandOffTest, RecordsTheCourseAndHandsItToTheDownloadManager)
{
    hand_off_c1();

    EXPECT_TRUE(host.informed().isEmpty()) << host.informed().join('|').toStdString();
    EXPECT_EQ(record(), text_mode((title + "C1\n").toUtf8()));
    EXPECT_EQ(console.lines(), QStringList({"开始写入爬取记录：", title + "C1"}));
    // Each piece is one argument; the file name cannot leave the subject folder.
    const QString file_name = "第1课 春天_来了_上.mp4";
    EXPECT_EQ(standin_calls(),
              QVector<QStringList>(
                  {{"/d", site.mp4_url("C1"), "/p", folder, "/f", file_name, "/n", "/a"}}));
    QFile video(folder + "/" + file_name);
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), QByteArray("lesson video"));

    EXPECT_EQ(
        site.requested_targets(),
        QStringList({"/Course/CourseDirectory/C1", site.target_of("C1", CoursePiece::PlayPage),
                     site.target_of("C1", CoursePiece::VideoInformation),
                     site.target_of("C1", CoursePiece::Media)}));
    const auto request = site.requests().first();
    EXPECT_EQ(request.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/72.0.3626.81 Safari/537.36");
    EXPECT_EQ(request.header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;"
              "q=0.8,application/signed-exchange;v=b3;q=0.9");
    EXPECT_FALSE(request.has_header("Cookie"));
    EXPECT_FALSE(request.has_header("Referer"));
}

// Whatever a title holds, the video lands in the subject folder under a name the system
// accepts, and the record keeps the title as read. The rules themselves are tested with the
// file name; these are the titles that the file system itself would refuse.
TEST_F(HandOffTest, VideoLandsInTheSubjectFolderWhateverTheTitle)
{
    // 120 characters, 360 bytes of UTF-8.
    const QString long_title = QString(120, QChar(0x8bfe));
    const struct {
        QString title;
        QString file_name;
    } cases[] = {
        {"a\\b\x01"
         "c",
         "a_b_c.mp4"},
#ifdef Q_OS_WIN
        {long_title, long_title + ".mp4"},
        {"a:b..", "a_b.mp4"},
        {"?*?", "___.mp4"},
        {"<第2课> \"春\" | 夏 ", "_第2课_ _春_ _ 夏.mp4"},
        {"con", "_con.mp4"},
        {"LPT1.第3课", "_LPT1.第3课.mp4"},
#else
        {long_title, long_title.left(83) + ".mp4"},
        {"a:b..", "a:b...mp4"},
        {"?*?", "?*?.mp4"},
        {"<第2课> \"春\" | 夏 ", "<第2课> \"春\" | 夏 .mp4"},
        {"con", "con.mp4"},
#endif
    };
    QByteArray expected_record;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        run_steps::hand_off(dispatcher, site.url("/Course/CourseDirectory/C1"), "C1", c.title,
                            folder);

        EXPECT_EQ(standin_calls().last().value(5), c.file_name);
        QFile video(folder + "/" + c.file_name);
        ASSERT_TRUE(video.open(QIODevice::ReadOnly));
        EXPECT_EQ(video.readAll(), QByteArray("lesson video"));
        expected_record += text_mode((c.title + "C1\n").toUtf8());
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(record(), expected_record);
}

TEST_F(HandOffTest, CourseThatCannotBeResolvedIsReportedAndLeftUnrecorded)
{
    const QString no_play_link = "抱歉没找到视频播放链接。";
    const QString no_download_link = "抱歉没找到下载链接。";
    const QByteArray play_script = "<script>var videoid = 'V1';</script>";
    const struct {
        const char *name;
        CoursePiece piece;
        CannedAnswer answer;
        QString message;
    } cases[] = {
        {"no play anchor", CoursePiece::CoursePage,
         CannedAnswer::html("<a id=\"play\" href=\"/p\">"), no_play_link},
        {"anchor without href", CoursePiece::CoursePage,
         CannedAnswer::html("<a id=\"unloginplay\">"), no_play_link},
        // An error page without a link: the box says what the server answered, and where.
        {"server error page", CoursePiece::CoursePage, CannedAnswer::html("<h1>500</h1>", 500),
         "网站答复 500（服务器内部出错）：" + site.url("/Course/CourseDirectory/C1")},
        {"missing play page", CoursePiece::PlayPage, CannedAnswer::html("<h1>404</h1>", 404),
         "网站答复 404（没有这个页面）：" + site.url(site.target_of("C1", CoursePiece::PlayPage))},
        {"video information refused", CoursePiece::VideoInformation,
         CannedAnswer::json(R"({"error":"forbidden"})", 403),
         "网站答复 403（拒绝访问）："
             + site.url(site.target_of("C1", CoursePiece::VideoInformation))},
        {"no video id", CoursePiece::PlayPage,
         CannedAnswer::html("<script>var videoId = 'V1';</script>"), no_download_link},
        {"empty answer", CoursePiece::VideoInformation, CannedAnswer::json(""), no_download_link},
        {"not JSON", CoursePiece::VideoInformation, CannedAnswer::html("<html>busy</html>"),
         no_download_link},
        {"no play files", CoursePiece::VideoInformation,
         CannedAnswer::json(
             R"({"data":{"MediaServerInfo":{"DownloadURL":"http://h"},"VideoPlayFiles":[]}})"),
         no_download_link},
        {"address of wrong kind", CoursePiece::VideoInformation,
         CannedAnswer::json(
             R"({"data":{"MediaServerInfo":{"DownloadURL":7},"VideoPlayFiles":[{"VideoURL":"/v"}]}})"),
         no_download_link},
        {"no data", CoursePiece::VideoInformation, CannedAnswer::json("[1,2]"), no_download_link},
    };
    for (const auto &c : cases) {
        site.override_course("C1", c.piece, c.answer);
        site.clear_requests();
        const int boxes_before = host.informed().size();

        hand_off_c1();

        ASSERT_EQ(host.informed().size(), boxes_before + 1) << c.name;
        EXPECT_EQ(host.informed().last(), c.message) << c.name;
        EXPECT_FALSE(site.requested_targets().contains(site.target_of("C1", CoursePiece::Media)))
            << c.name;
        site.clear_target(site.target_of("C1", c.piece));
    }
    EXPECT_TRUE(record().isEmpty());
    EXPECT_TRUE(standin_calls().isEmpty());
    EXPECT_TRUE(console.lines().isEmpty());
}

TEST_F(HandOffTest, NothingBeyondTheCoursePageIsFetchedWithoutAPlayAnchor)
{
    site.override_course("C1", CoursePiece::CoursePage,
                         CannedAnswer::html("<p>no lesson here</p>"));
    hand_off_c1();
    EXPECT_EQ(site.requested_targets(), QStringList{"/Course/CourseDirectory/C1"});
}

TEST_F(HandOffTest, EmptyVideoIdAsksForTheBareVideoAddress)
{
    site.override_course("C1", CoursePiece::PlayPage,
                         CannedAnswer::html("<script>\nvar videoid = '';\n</script>"));
    hand_off_c1();
    EXPECT_EQ(site.requested_targets().last(), "/Home/GetVideo/");
    // The service knows no video by an empty id.
    EXPECT_EQ(host.informed(),
              QStringList{"网站答复 404（没有这个页面）：" + site.url("/Home/GetVideo/")});
}

// Only a course the download manager got is recorded; the box names the program and says
// why it could not be started.
TEST_F(HandOffTest, DownloadManagerThatCannotStartIsNamedAndTheCourseStaysUnrecorded)
{
    const auto write_file = [](const QString &path, QFileDevice::Permissions permissions) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a program");
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    };
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions runnable = readable | QFileDevice::ExeOwner;
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        QString reason;
    };
    const Case cases[] = {
        {"gone", [](const QString &) {}, "找不到这个文件，它可能已被移动或删除"},
        {"a folder", [](const QString &path) { QDir().mkpath(path); }, "这是一个文件夹，不是程序"},
        {"not a program", [&](const QString &path) { write_file(path, runnable); },
         "这个文件不是可以运行的程序"},
#ifndef Q_OS_WIN
        // Windows decides by the file name's extension whether a file may be run.
        {"not allowed to run", [&](const QString &path) { write_file(path, readable); },
         "没有运行这个文件的权限"},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(save_folder() + "/manager").removeRecursively();
        QFile::remove(save_folder() + "/ydown.txt");
        QDir().mkpath(save_folder() + "/manager");
        const QString program = save_folder() + "/manager/IDMan.exe";
        c.make(program);

        CourseDispatcher without_manager{save_folder(), program, site_settings(), host, background};
        speed_up(without_manager);
        const CourseOutcome outcome = run_steps::hand_off(
            without_manager, site.url("/Course/CourseDirectory/C1"), "C1", title, folder);

        EXPECT_EQ(outcome.result, CourseResult::Failed);
        EXPECT_EQ(outcome.trouble, CourseTrouble::DownloadManagerUnstartable);
        ASSERT_FALSE(host.informed().isEmpty());
        EXPECT_EQ(host.informed().last(), "无法启动IDM下载器：" + program + "\n原因：" + c.reason);
        EXPECT_TRUE(record().isEmpty());
        EXPECT_FALSE(without_manager.record().holds("C1"));
    }
    EXPECT_EQ(host.informed().size(), static_cast<int>(std::size(cases)));
}

TEST_F(HandOffTest, DownloadManagerExitStatusIsNotLookedAt)
{
    const EnvironmentScope exit_code("QUORLEN_IDM_STANDIN_EXIT_CODE", QByteArray("3"));
    hand_off_c1();

    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_EQ(standin_calls().size(), 1);
    EXPECT_EQ(record(), text_mode((title + "C1\n").toUtf8()));
}

// IDMan.exe started while IDM is not running is IDM itself and keeps running: the console
// says once that the run waits for it, the status says so too, and the run goes on when it
// ends. The stand-in is let go from a timer of the test, which runs only if the event loop
// runs while the run waits for the download manager.
TEST_F(HandOffTest, DownloadManagerThatKeepsRunningIsWaitedForWithOneConsoleLine)
{
    const QString waiting_line =
        "正在等待IDM：IDMan.exe 一直没有结束，爬取停在这里等它。IDM 要在开始爬取之前打开；"
        "如果开始时 IDM 没有运行，请关掉 Quorlen，先打开 IDM，再重新开始爬取。";
    const std::chrono::milliseconds notice_delay(50);
    dispatcher.options().download_manager_notice_delay = notice_delay;
    site.add_subject("G", "T", {{{"C2", "第2课", {}}}});
    QTemporaryDir release_folder;
    const QString release_file = release_folder.filePath("release");
    const EnvironmentScope hold("QUORLEN_IDM_STANDIN_HOLD_UNTIL", QFile::encodeName(release_file));

    // Let go a good many notice delays after the line, which a repeated line would show.
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout,
                     [&] { QFile(release_file).open(QIODevice::WriteOnly); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (console.lines().contains(waiting_line) && !release.isActive()) {
            watch.stop();
            release.start(notice_delay * 10);
        }
    });
    watch.start(1);
    // Should the loop be held, the stand-in is let go much later all the same, so that the
    // test ends; the release from the timer then came too late.
    HoldReleaseGuard guard(release_file);

    const CourseOutcome first = run_steps::hand_off(
        dispatcher, site.url("/Course/CourseDirectory/C1"), "C1", title, folder);
    // The next course's start finds the file there and ends when its download is done, as
    // IDMan.exe does beside a running IDM; it gets the program's own notice delay, since
    // starting a process alone may take longer than the short one (under Wine, say).
    dispatcher.options().download_manager_notice_delay = std::chrono::seconds(15);
    const CourseOutcome second = run_steps::hand_off(
        dispatcher, site.url("/Course/CourseDirectory/C2"), "C2", "第2课", folder);

    EXPECT_FALSE(guard.let_go_by_guard());
    EXPECT_EQ(first.result, CourseResult::HandedOff);
    EXPECT_EQ(second.result, CourseResult::HandedOff);
    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_EQ(console.lines(),
              QStringList({"开始写入爬取记录：", title + "C1", waiting_line, "开始写入爬取记录：",
                           "第2课C2"}));
    EXPECT_TRUE(host.progress_texts(RunProgress::Kind::Step)
                    .contains("正在等待IDM：IDMan.exe 一直没有结束，爬取停在这里等它。"));
    EXPECT_EQ(standin_calls().size(), 2);
}

TEST_F(HandOffTest, RecordThatCannotBeWrittenStopsTheHandOff)
{
    ASSERT_TRUE(QDir(save_folder()).mkdir("ydown.txt"));
    const CourseOutcome outcome = hand_off_c1();

    EXPECT_EQ(host.informed(),
              QStringList{"无法写入下载记录：" + save_folder() + "/ydown.txt\n该课程已跳过。"});
    EXPECT_TRUE(standin_calls().isEmpty());
    EXPECT_EQ(outcome.result, CourseResult::Failed);
    EXPECT_EQ(outcome.trouble, CourseTrouble::RecordUnwritable);
}

// A record that opens but then refuses the line, as a full disk does: the download manager
// has the video already, and the user learns that the record lacks it.
TEST_F(HandOffTest, RecordThatFailsOnceTheDownloadManagerRunsIsReported)
{
    // The disk fills up as the line is about to be written.
    std::optional<FullFile> full_record;
    bool record_was_full = false;
    console.on_line("开始写入爬取记录：", [&] {
        full_record.emplace(save_folder() + "/ydown.txt");
        record_was_full = full_record->refuses_writes();
    });
    const CourseOutcome outcome = run_steps::hand_off(
        dispatcher, site.url("/Course/CourseDirectory/C1"), "C1", title, folder);
    full_record.reset();
    if (!record_was_full)
        GTEST_SKIP() << "this system cannot make the record refuse writes";

    EXPECT_EQ(outcome.result, CourseResult::HandedOff);
    EXPECT_EQ(outcome.trouble, CourseTrouble::RecordUnwritable);
    EXPECT_EQ(standin_calls().size(), 1);
    EXPECT_EQ(host.informed(),
              QStringList{"无法写入下载记录：" + save_folder()
                          + "/ydown.txt\n该课程已交给下载器，但没有记入下载记录。"});
}

// A site that gives no answer for as long as the run waits leaves the course not read, and
// the box to the run, which tells of every course it could not read at once.
TEST_F(HandOffTest, UnreachableSiteLeavesTheCourseNotReadWithoutABox)
{
    const QString unreachable = "http://127.0.0.1:1/Course/CourseDirectory/C1";
    const CourseOutcome outcome = run_steps::hand_off(dispatcher, unreachable, "C1", title, folder);

    EXPECT_EQ(outcome.trouble, CourseTrouble::SiteGone);
    EXPECT_TRUE(ends_run(outcome.trouble));
    EXPECT_TRUE(host.informed().isEmpty());
    EXPECT_EQ(console.lines().filter("读取失败（无法连接服务器）").size(), 2);
    EXPECT_TRUE(record().isEmpty());
}

} // namespace
