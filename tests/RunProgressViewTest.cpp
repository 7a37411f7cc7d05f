// What the window shows of a run while it goes: the courses in the box "已爬课程", what the
// run waits for in the status bar. Each status message is watched as it is shown, with the
// box and the layout as they are at that moment.
#include "HoldReleaseGuard.h"
#include "QStringPrinter.h"
#include "RunFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

using site_double::CoursePiece;
using site_double::Fault;

namespace {

using namespace site_guid;

// The window at one status message.
struct StatusMoment {
    QString message;
    QStringList box_lines;
};

class RunProgressViewTest : public RunFixture {
protected:
    RunProgressViewTest()
    {
        // A recorded course is skipped; every other box is read and closed.
        answerer.set_box_answer([](const ShownBox &box) {
            return box.icon == QMessageBox::Warning ? QMessageBox::Yes : QMessageBox::Ok;
        });
        QObject::connect(window.statusbar, &QStatusBar::messageChanged,
                         [this](const QString &message) {
                             moments.append({message, box_lines()});
                             if (on_status)
                                 on_status(message);
                         });
    }

    QStringList box_lines() const
    {
        return window.textEdit->toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    QStringList messages() const
    {
        QStringList shown;
        for (const StatusMoment &moment : moments)
            shown << moment.message;
        return shown;
    }

    // Whether the message shows text, whole or cut short ("…") to leave the site link its
    // place.
    static bool shows(const QString &message, const QString &text)
    {
        QStringList pieces = message.split(QChar(0x2026));
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        return QRegularExpression("^" + pieces.join(".+") + "$").match(text).hasMatch();
    }

    // The first moment whose message shows text.
    const StatusMoment *moment_showing(const QString &text) const
    {
        for (const StatusMoment &moment : moments) {
            if (shows(moment.message, text))
                return &moment;
        }
        return nullptr;
    }

    void write_record(const QByteArray &lines) const
    {
        QFile record(save_folder() + "/ydown.txt");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Text));
        record.write(lines);
    }

    // The rightmost column that the status bar's message inks: the bar drawn without the site
    // link and the size grip.
    int rightmost_ink_besides_the_link() const
    {
        QWidget *grip = window.statusbar->findChild<QSizeGrip *>();
        window.label->hide();
        if (grip)
            grip->hide();
        const QImage bar = window.statusbar->grab().toImage();
        window.label->show();
        if (grip)
            grip->show();
        const QRgb background = bar.pixel(bar.width() - 1, bar.height() / 2);
        for (int x = bar.width() - 1; x >= 0; --x) {
            for (int y = 0; y < bar.height(); ++y) {
                if (bar.pixel(x, y) != background)
                    return x;
            }
        }
        return -1;
    }

    QVector<StatusMoment> moments;
    std::function<void(const QString &)> on_status;
};

TEST_F(RunProgressViewTest, BoxListsEachSubjectThenEachCourseAsItEndsThenTheSummary)
{
    site.add_subject(grade3, maths,
                     {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}},
                      {{"M3", "数学 第3课", {}}},
                      {{"M4", "数学 第4课", {}}}});
    site.add_subject(grade3, chinese, {{{"Y1", "语文 <b>第1课</b> & 复习", {}}}});
    site.override_course("M2", CoursePiece::CoursePage, site_double::CannedAnswer::html("<p>"));
    site.override_course("M3", CoursePiece::PlayPage,
                         site_double::CannedAnswer::html(QByteArray("<div>").repeated(50000)));
    write_record("数学 第4课M4\n");

    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    const QStringList expected = {
        "三年级数学：课程列表共 4 个课程",
        "【数学 第1课】已交给IDM",
        "【数学 第2课】失败：没找到视频播放链接",
        // Page 1, then the last page down to the second.
        "【数学 第4课】已下载过，跳过",
        "【数学 第3课】失败：无法读取页面（页面结构嵌套过深，无法读取）",
        "三年级语文：课程列表共 1 个课程",
        // Plain text, whatever the title holds.
        "【语文 <b>第1课</b> & 复习】已交给IDM",
        "本次爬取：交给下载器 2 个，跳过已下载 1 个，失败 2 个",
    };
    EXPECT_EQ(box_lines(), expected);

    // Each line is there by the time the run moves on to the next course, and no later line
    // is there before: the box follows the run.
    const struct {
        QString place;
        int lines_before;
    } places[] = {
        {"三年级数学 第1/4个课程【数学 第1课】", 1},
        {"三年级数学 第2/4个课程【数学 第2课】", 2},
        {"三年级数学 第3/4个课程【数学 第4课】", 3},
        {"三年级数学 第4/4个课程【数学 第3课】", 4},
        {"三年级语文 第1/1个课程【语文 <b>第1课</b> & 复习】", 6},
    };
    for (const auto &p : places) {
        const StatusMoment *moment = moment_showing(p.place);
        ASSERT_NE(moment, nullptr) << p.place.toStdString();
        EXPECT_EQ(moment->box_lines, expected.mid(0, p.lines_before)) << p.place.toStdString();
    }
}

// While the run waits, the status bar says for what: each list page, each course with its
// step, a retry; nothing once the run has ended.
TEST_F(RunProgressViewTest, StatusBarSaysWhatTheRunWaitsFor)
{
    site.add_subject(
        grade3, maths,
        {{{"M1", "数学 第1课", {}}}, {{"M2", "数学 第2课", {}}}, {{"M3", "数学 第3课", {}}}});
    site.set_fault_once(site.target_of("M3", CoursePiece::VideoInformation),
                        Fault::cut_off("{", 500));

    choose(window.radio_3, {window.cb_sx});
    press_start();

    const QString first = "三年级数学 第1/3个课程【数学 第1课】";
    const QString second = "三年级数学 第2/3个课程【数学 第3课】";
    for (const QString &text :
         {QString("读取课程列表第1页"), QString("读取课程列表第3页（共3页）"),
          QString("读取课程列表第2页（共3页）"), first, first + "：读取课程页面",
          first + "：读取播放页面", first + "：读取视频信息", first + "：稍候交给IDM",
          first + "：等待IDM接收", first + "：稍候读取下一个课程", second + "：读取视频信息"})
        EXPECT_NE(moment_showing(text), nullptr) << text.toStdString();

    const QString retry = second + "：网络中断，1秒后重试";
    EXPECT_NE(moment_showing(retry), nullptr) << messages().join('\n').toStdString();
    EXPECT_EQ(box_lines().value(2), "【数学 第3课】已交给IDM");
    ASSERT_FALSE(moments.isEmpty());
    EXPECT_TRUE(moments.last().message.isEmpty());
    EXPECT_TRUE(window.statusbar->currentMessage().isEmpty());
}

// A download manager that keeps running: after the notice delay the status bar says that the
// run waits for it, as the console does. The stand-in is let go once the status says so (or,
// should it never, by a guard, so that the test ends).
TEST_F(RunProgressViewTest, StatusBarSaysWhenTheRunWaitsForTheDownloadManager)
{
    site.add_subject(grade3, maths, {{{"M1", "数学 第1课", {}}}});
    window.dispatcher_setup = [](CourseDispatcher &dispatcher) {
        speed_up(dispatcher);
        dispatcher.options().download_manager_notice_delay = std::chrono::milliseconds(20);
    };
    QTemporaryDir release_folder;
    const QString release_file = release_folder.filePath("release");
    const EnvironmentScope hold("QUORLEN_IDM_STANDIN_HOLD_UNTIL", QFile::encodeName(release_file));
    const QString waiting = "三年级数学 第1/1个课程【数学 第1课】：正在等待IDM：IDMan.exe "
                            "一直没有结束，爬取停在这里等它。";
    on_status = [&](const QString &message) {
        if (shows(message, waiting))
            QFile(release_file).open(QIODevice::WriteOnly);
    };
    HoldReleaseGuard guard(release_file);

    choose(window.radio_3, {window.cb_sx});
    press_start();

    EXPECT_FALSE(guard.let_go_by_guard());
    EXPECT_NE(moment_showing(waiting), nullptr) << messages().join('\n').toStdString();
    EXPECT_EQ(box_lines().value(1), "【数学 第1课】已交给IDM");
}

// The status messages stay left of the site link, and nothing of the window moves or changes
// its size while the box fills past its height; the newest line stays in view, and what the
// user selected stays selected.
TEST_F(RunProgressViewTest, RunFillsTheBoxWithoutMovingAnythingAndKeepsTheNewestLineInView)
{
    QVector<site_double::Course> courses;
    for (int k = 1; k <= 30; ++k)
        courses.append(
            {QString("C%1").arg(k), QString("很长的课程名称 第%1课 ").arg(k).repeated(3), {}});
    site.add_subject(grade3, maths, {courses});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Everything but the box's own inner parts, whose scroll bar comes as the text grows.
    QList<QWidget *> placed = window.findChildren<QWidget *>();
    placed.erase(
        std::remove_if(placed.begin(), placed.end(),
                       [&](QWidget *widget) { return window.textEdit->isAncestorOf(widget); }),
        placed.end());
    const auto geometries = [&] {
        QList<QRect> rects{window.geometry()};
        for (const QWidget *widget : placed)
            rects << widget->geometry();
        return rects;
    };
    const QList<QRect> before = geometries();

    int lines_seen = 0;
    int checks = 0;
    QString selected_at_start;
    on_status = [&](const QString &message) {
        EXPECT_LT(rightmost_ink_besides_the_link(), window.label->x()) << message.toStdString();
        // Whenever lines were added.
        if (box_lines().size() == lines_seen)
            return;
        lines_seen = box_lines().size();
        ++checks;
        EXPECT_EQ(geometries(), before) << message.toStdString();
        // The newest line is whole in view.
        QTextCursor last(window.textEdit->document()->lastBlock());
        last.movePosition(QTextCursor::EndOfBlock);
        EXPECT_TRUE(window.textEdit->viewport()->rect().contains(window.textEdit->cursorRect(last)))
            << message.toStdString();
        // The user selects the subject's line while the run goes.
        if (selected_at_start.isEmpty()) {
            QTextCursor subject_line(window.textEdit->document()->firstBlock());
            subject_line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            window.textEdit->setTextCursor(subject_line);
            selected_at_start = subject_line.selectedText();
        }
    };

    choose(window.radio_3, {window.cb_sx});
    press_start();

    // The subject's line and each course's line at the next course's first message; the last
    // course's line with the summary at the run's end.
    EXPECT_EQ(checks, 31);
    EXPECT_EQ(lines_seen, 32);
    EXPECT_GT(window.textEdit->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(window.textEdit->verticalScrollBar()->value(),
              window.textEdit->verticalScrollBar()->maximum());
    EXPECT_EQ(selected_at_start, "三年级数学：课程列表共 30 个课程");
    EXPECT_EQ(window.textEdit->textCursor().selectedText(), selected_at_start);
    EXPECT_EQ(geometries(), before);
}

// A new run starts the box afresh, whatever the user wrote into it meanwhile.
TEST_F(RunProgressViewTest, NewRunStartsTheBoxAfresh)
{
    site.add_subject(grade3, maths, {{{"M1", "数学 第1课", {}}}});
    choose(window.radio_3, {window.cb_sx});
    press_start();
    window.textEdit->append("用户自己的笔记");

    press_start();

    EXPECT_EQ(box_lines(),
              QStringList({"三年级数学：课程列表共 1 个课程", "【数学 第1课】已下载过，跳过",
                           "本次爬取：交给下载器 0 个，跳过已下载 1 个，失败 0 个"}));
}

} // namespace
