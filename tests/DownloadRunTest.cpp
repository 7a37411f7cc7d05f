#include "Eventually.h"
#include "FullFile.h"
#include "QStringPrinter.h"
#include "RunFixture.h"
#include "SiteSettings.h"
#include "TextMode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using site_double::CourseSite;

namespace {

using namespace site_guid;

class DownloadRunTest : public RunFixture {
protected:
    DownloadRunTest()
    {
        site.add_subject(grade3, maths,
                         {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}},
                          {{"M3", "数学 第3课", {}}},
                          {{"M4", "数学 第4课", {}}}});
        site.add_subject(grade3, chinese, {{{"Y1", "语文 第1课", {}}}, {{"Y2", "语文 第2课", {}}}});
        site.add_subject(grade7, chinese, {{{"Q1", "七年级语文", {}}}});
    }

    // A refused start writes no line, makes no folder, starts no dispatcher and fetches
    // nothing.
    void expect_start_refused_before_anything_happened() const
    {
        EXPECT_TRUE(console.lines().isEmpty());
        EXPECT_TRUE(QDir(save_folder()).isEmpty());
        EXPECT_EQ(window.down, nullptr);
        EXPECT_TRUE(site.requests().isEmpty());
    }

    QStringList files_in(const QString &folder) const
    {
        return QDir(save_folder() + "/" + folder).entryList(QDir::Files, QDir::Name);
    }

    QStringList handed_off_titles() const
    {
        QStringList titles;
        for (const QStringList &call : standin_calls())
            titles << call.value(5);
        return titles;
    }

    static QStringList lines_of(const QString &title, const QString &id)
    {
        return {"开始爬取：" + title, "开始写入爬取记录：", title + id};
    }
};

TEST_F(DownloadRunTest, CrawlsEveryChosenSubjectInTickingOrder)
{
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    EXPECT_TRUE(answerer.boxes().isEmpty()) << answerer.box_texts().join('|').toStdString();
    EXPECT_EQ(
        files_in("三年级/数学"),
        QStringList({"数学 第1课.mp4", "数学 第2课.mp4", "数学 第3课.mp4", "数学 第4课.mp4"}));
    EXPECT_EQ(files_in("三年级/语文"), QStringList({"语文 第1课.mp4", "语文 第2课.mp4"}));
    EXPECT_EQ(QDir(save_folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"ydown.txt", "三年级"}));

    // Page 1 first, then the last page down to page 2.
    const QStringList order = {"数学 第1课", "数学 第2课", "数学 第4课",
                               "数学 第3课", "语文 第1课", "语文 第2课"};
    const QStringList ids = {"M1", "M2", "M4", "M3", "Y1", "Y2"};
    QStringList expected_lines;
    QByteArray expected_record;
    QStringList expected_files;
    for (int i = 0; i < order.size(); ++i) {
        expected_lines << lines_of(order[i], ids[i]);
        expected_record += text_mode((order[i] + ids[i] + "\n").toUtf8());
        expected_files << order[i] + ".mp4";
    }
    expected_lines << "本次爬取：交给下载器 6 个，跳过已下载 0 个，失败 0 个"
                   << "爬取完成";
    EXPECT_EQ(console.lines(), expected_lines);
    EXPECT_EQ(record(), expected_record);
    EXPECT_EQ(handed_off_titles(), expected_files);
    EXPECT_EQ(standin_calls().first(),
              QStringList({"/d", site.mp4_url("M1"), "/p", save_folder() + "/三年级/数学", "/f",
                           "数学 第1课.mp4", "/n", "/a"}));

    // Every course of one subject is handed off before the next subject's list is read.
    const QStringList requested = site.requested_targets();
    const int chinese_list = requested.indexOf(CourseSite::list_page_target(grade3, chinese));
    EXPECT_GT(chinese_list,
              requested.indexOf(site.target_of("M3", site_double::CoursePiece::Media)));
}

TEST_F(DownloadRunTest, StartIsRefusedWithoutDownloadManagerOrSubject)
{
    window.idm.clear();
    press_start();
    window.idm = idm_standin();
    window.radio_3->click();
    press_start();

    ASSERT_EQ(answerer.boxes().size(), 2);
    EXPECT_EQ(answerer.box_texts(),
              QStringList({"前先选择IDM下载器。   ", "没有课程可下载，请选择。  "}));
    for (const ShownBox &box : answerer.boxes()) {
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.parent, window.btn_down);
    }
    expect_start_refused_before_anything_happened();
}

// A build made without the course site's address, and no quorlen.ini that names it.
TEST_F(DownloadRunTest, StartIsRefusedWhileTheCourseSiteIsUnknown)
{
    const QString ini_path =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/quorlen.ini");
    const struct {
        const char *name;
        SiteSettings settings;
    } cases[] = {
        {"neither address", {"", ""}},
        {"no course site", {"", site.base_url()}},
        {"no video service", {site.base_url(), ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.settings = c.settings;
        choose(window.radio_3, {window.cb_sx});
        const int boxes_before = answerer.boxes().size();

        press_start();

        ASSERT_EQ(answerer.boxes().size(), boxes_before + 1);
        const ShownBox &box = answerer.boxes().last();
        EXPECT_EQ(box.text,
                  "还没有设置课程网站的网址，Quorlen 不知道去哪里下载。\n请用记事本打开 " + ini_path
                      + "，在“course_site_base=”和“video_service_base=”后面填上学校给的网"
                        "址，保存后重新打开 Quorlen。");
        EXPECT_EQ(box.title, "提示");
        EXPECT_EQ(box.parent, window.btn_down);
    }
    expect_start_refused_before_anything_happened();
}

TEST_F(DownloadRunTest, LaterRunsAskAgainAndSkipAllHoldsAcrossSubjects)
{
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();
    const QByteArray first_record = record();
    const int first_calls = standin_calls().size();

    answerer.set_box_answer([](const ShownBox &) { return QMessageBox::YesToAll; });
    ConsoleCapture second_run;
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    EXPECT_EQ(answerer.boxes().size(), 1);
    EXPECT_EQ(answerer.boxes()[0].text, "课程【数学 第1课】已下载。\n    点击【Yes】跳过下载。");
    EXPECT_EQ(second_run.lines().filter("跳过已下载：").size(), 6);
    EXPECT_EQ(second_run.lines().mid(second_run.lines().size() - 2),
              QStringList({"本次爬取：交给下载器 0 个，跳过已下载 6 个，失败 0 个", "爬取完成"}));
    EXPECT_EQ(record(), first_record);
    EXPECT_EQ(standin_calls().size(), first_calls);

    // A new run has a new dispatcher, which asks again.
    answerer.set_box_answer([](const ShownBox &) { return QMessageBox::Yes; });
    press_start();
    EXPECT_EQ(answerer.boxes().size(), 7);
}

TEST_F(DownloadRunTest, SubjectWithoutCoursesGetsItsFolderAndNothingElse)
{
    choose(window.radio_8, {window.cb_wl});
    press_start();

    EXPECT_TRUE(QFileInfo(save_folder() + "/八年级/物理").isDir());
    EXPECT_EQ(answerer.box_texts(), QStringList{"抱歉没找到课程链接。"});
    EXPECT_EQ(console.lines(),
              QStringList({"本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 0 个", "爬取完成"}));
    EXPECT_TRUE(standin_calls().isEmpty());
    EXPECT_EQ(site.requested_targets(), QStringList{CourseSite::list_page_target(grade8, physics)});
}

TEST_F(DownloadRunTest, EmptiedSaveFolderMeansTheDefaultOneNotTheRootOfTheDisk)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "on Windows the default save folder is the user's own drive D:";
#endif
    // Cancelling the save picker while its field is empty leaves no save folder.
    window.le_save->clear();
    window.btn_save->click();
    ASSERT_TRUE(window.download_path.isEmpty());

    const QString working_folder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(save_folder()));
    choose(window.radio_3, {window.cb_yw});
    press_start();
    QDir::setCurrent(working_folder);

    EXPECT_EQ(standin_calls().value(0).value(3), "D:/三年级/语文");
    EXPECT_EQ(QDir(save_folder() + "/D:/三年级/语文").entryList(QDir::Files, QDir::Name),
              QStringList({"语文 第1课.mp4", "语文 第2课.mp4"}));
    EXPECT_TRUE(QFileInfo(save_folder() + "/D:/ydown.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists("/三年级/语文"));
    EXPECT_EQ(window.le_save->text(), "");
}

// A start pressed during a run starts a nested run at the run's next event point; the run it
// interrupted then goes on with the nested run's dispatcher, as the program was written: its
// further courses are recorded in the nested run's save folder, while their videos still go
// into the subject folder it made in its own.
TEST_F(DownloadRunTest, InterruptedRunGoesOnWithTheNestedRunsDispatcher)
{
    QTemporaryDir nested_save_folder;
    choose(window.radio_3, {window.cb_sx});
    bool pressed = false;
    window.dispatcher_setup = [&](CourseDispatcher &dispatcher) {
        speed_up(dispatcher);
        if (std::exchange(pressed, true))
            return;
        // Pressed while the maths list is read, for Chinese into another save folder.
        QTimer::singleShot(0, &window, [&] {
            window.cb_sx->click();
            window.cb_yw->click();
            window.download_path = nested_save_folder.path();
            window.btn_down->click();
        });
    };

    press_start();

    QStringList folders;
    for (const QStringList &call : standin_calls())
        folders << call.value(3);
    const QString nested_record = nested_save_folder.filePath("ydown.txt");
    QFile record_file(nested_record);
    ASSERT_TRUE(record_file.open(QIODevice::ReadOnly));
    EXPECT_EQ(record_file.readAll(),
              text_mode("语文 第1课Y1\n语文 第2课Y2\n数学 第1课M1\n"
                        "数学 第2课M2\n数学 第4课M4\n数学 第3课M3\n"));
    EXPECT_FALSE(QFileInfo::exists(save_folder() + "/ydown.txt"));
    const QString nested_chinese = nested_save_folder.path() + "/三年级/语文";
    const QString own_maths = save_folder() + "/三年级/数学";
    EXPECT_EQ(
        folders,
        QStringList({nested_chinese, nested_chinese, own_maths, own_maths, own_maths, own_maths}));
    EXPECT_EQ(console.lines().filter("爬取完成").size(), 2);
}

TEST_F(DownloadRunTest, DownloadManagerThatCannotStartEndsTheRun)
{
    window.idm = save_folder() + "/gone/IDMan.exe";
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    EXPECT_EQ(answerer.box_texts(),
              QStringList{"无法启动IDM下载器：" + window.idm
                          + "\n原因：找不到这个文件，它可能已被移动或删除"});
    EXPECT_EQ(console.lines(),
              QStringList({"开始爬取：数学 第1课",
                           "本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 1 个",
                           "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个", "爬取完成"}));
    EXPECT_TRUE(record().isEmpty());
    EXPECT_FALSE(site.requested_targets().contains(CourseSite::list_page_target(grade3, chinese)));
}

TEST_F(DownloadRunTest, UnforeseenFailureEndsTheRunWithItsReasonAndCompletionLine)
{
    window.dispatcher_setup = [](CourseDispatcher &) { throw std::runtime_error("磁盘出错"); };
    choose(window.radio_3, {window.cb_sx});
    press_start();

    EXPECT_EQ(answerer.box_texts(), QStringList{"爬取中断：磁盘出错"});
    EXPECT_EQ(console.lines(), QStringList{"爬取完成"});
    EXPECT_TRUE(standin_calls().isEmpty());
}

// The same in the middle of a run, from a step resumed by the event loop: here the status
// bar, as the run shows that it reads the second course's play page.
TEST_F(DownloadRunTest, UnforeseenFailureInALaterStepEndsTheRunTheSameWay)
{
    QObject::connect(window.statusbar, &QStatusBar::messageChanged, &window,
                     [play_pages = 0](const QString &message) mutable {
                         if (message.endsWith("读取播放页面") && ++play_pages == 2)
                             throw std::runtime_error("显示出错");
                     });
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    EXPECT_EQ(answerer.box_texts(), QStringList{"爬取中断：显示出错"});
    EXPECT_EQ(handed_off_titles(), QStringList{"数学 第1课.mp4"});
    EXPECT_EQ(record(), text_mode("数学 第1课M1\n"));
    const QStringList lines = console.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({"本次爬取：交给下载器 1 个，跳过已下载 0 个，失败 0 个",
                           "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个", "爬取完成"}));
    EXPECT_FALSE(
        site.requested_targets().contains(site.target_of("M2", site_double::CoursePiece::Media)));

    // The window is whole: the next run goes through.
    QObject::disconnect(window.statusbar, &QStatusBar::messageChanged, &window, nullptr);
    press_start();
    EXPECT_EQ(console.lines().filter("爬取完成").size(), 2);
}

// A record that takes no line, and the moment at which it refuses.
struct RecordRefusal {
    const char *name;
    // Makes the record refuse; answers why this system cannot, or nothing.
    std::function<std::optional<QString>(class RecordRefusalTest &)> arrange;
    QString box_ending;
    QStringList lines;
    QStringList handed_off;
    site_double::CoursePiece last_request;
};

void PrintTo(const RecordRefusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

// A record that takes no line would take no further course's line either: the first
// refusal is shown, the course keeps its outcome, and the run ends there, as when the
// download manager cannot start.
class RecordRefusalTest : public DownloadRunTest,
                          public ::testing::WithParamInterface<RecordRefusal> {
public:
    using CrawlFixture::console;
    using CrawlFixture::site;

    QString record_path() const { return save_folder() + "/ydown.txt"; }
#ifdef Q_OS_WIN
    bool hold_record_against_writers()
    {
        held_record = CreateFileW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(record_path()).utf16()),
            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        return held_record != INVALID_HANDLE_VALUE;
    }
    ~RecordRefusalTest() override
    {
        if (held_record != INVALID_HANDLE_VALUE)
            CloseHandle(held_record);
    }
    HANDLE held_record = INVALID_HANDLE_VALUE;
#endif
    std::optional<FullFile> full_record;
    // Whether the record refused the write that the case arranged, if it arranged one.
    bool record_was_full = true;
    bool replace_record_by_link_to(const QString &target) const
    {
        QFile::remove(record_path());
        return QFile::link(target, record_path());
    }
};

TEST_P(RecordRefusalTest, EndsTheRunAfterOneBox)
{
    const RecordRefusal &refusal = GetParam();
    if (const std::optional<QString> impossible = refusal.arrange(*this))
        GTEST_SKIP() << impossible->toStdString();
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();
    full_record.reset();
    if (!record_was_full)
        GTEST_SKIP() << "this system cannot make the record refuse writes";

    EXPECT_EQ(answerer.box_texts(),
              QStringList{"无法写入下载记录：" + record_path() + "\n" + refusal.box_ending});
    EXPECT_EQ(console.lines(), refusal.lines);
    EXPECT_EQ(handed_off_titles(), refusal.handed_off);
    // Nothing is fetched after the course that met the refusal.
    EXPECT_EQ(site.requested_targets().last(), site.target_of("M1", refusal.last_request));
    QFile(record_path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

const RecordRefusal record_refusals[] = {
    {"before_the_download_manager_starts",
     [](RecordRefusalTest &t) -> std::optional<QString> {
#ifdef Q_OS_WIN
         // Held open by another program that lets others read it but not write: no user,
         // an administrator included, may open it for writing then.
         if (!t.hold_record_against_writers())
             return QString("the record cannot be held open");
#else
         // Anyone may read it, and nobody, root included, may open it for writing.
         const QString read_only = "/proc/sys/kernel/osrelease";
         if (!QFileInfo::exists(read_only) || !t.replace_record_by_link_to(read_only))
             return read_only + " is not there to link to";
#endif
         return std::nullopt;
     },
     "该课程已跳过。",
     {"开始爬取：数学 第1课", "本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 1 个",
      "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个", "爬取完成"},
     {},
     site_double::CoursePiece::VideoInformation},
    {"once_the_download_manager_runs",
     [](RecordRefusalTest &t) -> std::optional<QString> {
         // The lookup finds a plain record; the disk fills up once the download manager
         // has started, as the line is about to be written.
         t.record_was_full = false;
         t.console.on_line("开始写入爬取记录：", [&t] {
             t.full_record.emplace(t.record_path());
             t.record_was_full = t.full_record->refuses_writes();
         });
         return std::nullopt;
     },
     "该课程已交给下载器，但没有记入下载记录。",
     {"开始爬取：数学 第1课", "开始写入爬取记录：", "数学 第1课M1",
      "本次爬取：交给下载器 1 个，跳过已下载 0 个，失败 0 个",
      "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个", "爬取完成"},
     {"数学 第1课.mp4"},
     site_double::CoursePiece::Media},
};

INSTANTIATE_TEST_SUITE_P(Refusals, RecordRefusalTest, ::testing::ValuesIn(record_refusals),
                         [](const auto &info) { return std::string(info.param.name); });

// How the user closes the window during a run, and which courses the run handed off
// before it.
struct CloseCase {
    const char *name;
    // Arranges the close at the run's event points; runs just before the start button is pressed.
    std::function<void(class WindowClosedDuringRunTest &)> arrange;
    // Title and id of each course handed off, in order.
    QVector<std::pair<QString, QString>> handed_off;
    // Summary and completion line pairs: a nested run and the run it interrupted each end.
    int runs_ended;
    // What the last summary's second line says the run did not reach.
    QString not_reached;
    // The list pages fetched, in order: none after the close.
    QStringList lists_read;
};

void PrintTo(const CloseCase &close, std::ostream *out)
{
    *out << close.name;
}

class WindowClosedDuringRunTest : public DownloadRunTest,
                                  public ::testing::WithParamInterface<CloseCase> {
public:
    using CrawlFixture::site;
    using DownloadRunTest::standin_calls;
    using RunFixture::window;
};

TEST_P(WindowClosedDuringRunTest, EndsTheRunThenTheProgram)
{
    const CloseCase &close = GetParam();
    window.show();
    choose(window.radio_3, {window.cb_sx, window.cb_yw});

    // The program's own event loop: the close must end it once the run is over.
    QTimer::singleShot(0, &window, [&] {
        close.arrange(*this);
        window.btn_down->click();
    });
    QTimer never_ending;
    QObject::connect(&never_ending, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    never_ending.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    // The download manager writes its argument line in its own time.
    eventually([&] { return standin_calls().size() >= close.handed_off.size(); });

    EXPECT_TRUE(answerer.boxes().isEmpty()) << answerer.box_texts().join('|').toStdString();
    QStringList expected_files;
    QByteArray expected_record;
    for (const auto &[title, id] : close.handed_off) {
        expected_files << title + ".mp4";
        expected_record += text_mode((title + id + "\n").toUtf8());
    }
    EXPECT_EQ(handed_off_titles(), expected_files);
    EXPECT_EQ(record(), expected_record);

    const QStringList lines = console.lines();
    EXPECT_EQ(lines.filter("爬取完成").size(), close.runs_ended);
    EXPECT_EQ(lines.filter("本次爬取：").size(), close.runs_ended);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 0 个，失败 0 个")
                               .arg(close.handed_off.size()),
                           "另外：爬取提前结束，" + close.not_reached, "爬取完成"}));
    EXPECT_EQ(site.requested_targets().filter(QRegularExpression("^/\\?OrderBy=")),
              close.lists_read);
}

QString maths_page(std::optional<int> page)
{
    return CourseSite::list_page_target(grade3, maths, page);
}

const CloseCase close_cases[] = {
    // The download manager has been started, its start not yet confirmed: it has the video,
    // and the record says so.
    {"while_the_download_manager_starts",
     [](WindowClosedDuringRunTest &t) {
         QObject::connect(
             t.window.statusbar, &QStatusBar::messageChanged, &t.window,
             [&t](const QString &message) {
                 if (!message.endsWith("稍候交给IDM"))
                     return;
                 // Two turns of the event loop: the pause before the start (none here) has
                 // ended and the start has begun, and the start's news has not come in yet.
                 // On Windows the news comes within the start itself (QProcess reports it
                 // from CreateProcess's return), so there the close comes after it.
                 QTimer::singleShot(0, &t.window, [&t] {
                     QTimer::singleShot(0, &t.window, [&t] {
#ifndef Q_OS_WIN
                         EXPECT_TRUE(t.window.statusbar->currentMessage().endsWith("稍候交给IDM"));
#endif
                         t.window.close();
                     });
                 });
             });
     },
     {{"数学 第1课", "M1"}},
     1,
     "没有爬取的课程 3 个、学科 1 个",
     {maths_page(std::nullopt), maths_page(3), maths_page(2)}},
};

INSTANTIATE_TEST_SUITE_P(Closes, WindowClosedDuringRunTest, ::testing::ValuesIn(close_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
