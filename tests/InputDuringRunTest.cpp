#include "ManualClock.h"
#include "QStringPrinter.h"
#include "RunFixture.h"
#include "TextMode.h"
#include "UserInput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using site_double::CannedAnswer;
using site_double::CoursePiece;
using site_double::CourseSite;
using namespace site_guid;
using namespace std::chrono_literals;

namespace {

// Long enough for any machine to take a click off its queue, short enough that a test whose
// click is never taken fails in reasonable time. It only bounds a wait: nothing is timed.
constexpr auto input_taken_bound = 10s;

// What the user has done so far, as the window's own signals tell it. Kept apart from the
// test, since the course-site double's threads read it and may outlive the test's members.
struct Effects {
    std::atomic<int> grade_clicks{0};
    std::atomic<int> start_clicks{0};
    std::atomic<bool> window_closed{false};
    // Input the program did not take while it waited: made during a held fetch or an open
    // box, and still not taken when the bound had passed.
    std::atomic<int> inputs_not_taken{0};
    // Whether the chosen subjects were empty right after the last grade click was handled.
    std::atomic<bool> chosen_emptied_by_grade_click{false};
};

// Waits on the calling thread (not the GUI thread) until done holds or the bound has passed;
// answers whether done holds.
bool await(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > std::chrono::milliseconds(input_taken_bound).count())
            return false;
        QThread::msleep(2);
    }
    return true;
}

QStringList lines_of(const QString &title, const QString &id)
{
    return {"开始爬取：" + title, "开始写入爬取记录：", title + id};
}

QString summary(int handed_off, int failed = 0)
{
    return QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 0 个，失败 %2 个")
        .arg(handed_off)
        .arg(failed);
}

QString maths_page(std::optional<int> page)
{
    return CourseSite::list_page_target(grade3, maths, page);
}

// The window shown, the user's clicks and closes made through the platform's input, and
// the program's own event loop running, as in the program: each test acts while the run
// waits for the course site (the site holds its answer until the input has been taken, or
// the bound has passed) or while a box is open.
class InputDuringRunTest : public RunFixture {
protected:
    InputDuringRunTest()
    {
        site.add_subject(grade3, maths,
                         {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}},
                          {{"M3", "数学 第3课", {}}},
                          {{"M4", "数学 第4课", {}}}});
        site.add_subject(grade3, chinese, {{{"Y1", "语文 第1课", {}}}, {{"Y2", "语文 第2课", {}}}});
        site.add_subject(grade7, chinese, {{{"Q1", "七年级语文", {}}}});

        QObject::connect(
            window.btn_group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), &window,
            [this, effects = effects] {
                effects->chosen_emptied_by_grade_click = window.select_group->buttons().isEmpty();
                ++effects->grade_clicks;
            });
        QObject::connect(window.btn_down, &QPushButton::clicked, &window,
                         [effects = effects] { ++effects->start_clicks; });
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &window,
                         [effects = effects] { effects->window_closed = true; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The choices before the run, which the counts of the user's clicks leave out.
    void choose(QAbstractButton *grade, std::initializer_list<QAbstractButton *> subjects)
    {
        RunFixture::choose(grade, subjects);
        effects->grade_clicks = 0;
        effects->start_clicks = 0;
    }

    // The nth request for target (the first is 1) runs act on the site's thread and is
    // answered once taken() holds: the input arrives while the program waits for the answer.
    // Input taken only after the program moved on (its next request came first, a retry of
    // this one included) counts as not taken.
    void act_during_fetch(const QString &target, UserInput::Action act, std::function<bool()> taken,
                          int nth = 1)
    {
        std::shared_ptr<FetchActs> &acts = fetch_acts[target];
        if (!acts) {
            acts = std::make_shared<FetchActs>();
            site.on_request(target, [acts, effects = effects, site = &site] {
                const int request = ++acts->requests;
                for (const FetchAct &each : acts->acts) {
                    if (each.nth != request)
                        continue;
                    const int requests_before = site->requests().size();
                    each.act();
                    bool taken_while_waiting = false;
                    await([&] {
                        const bool moved_on = site->requests().size() > requests_before;
                        taken_while_waiting = each.taken() && !moved_on;
                        return each.taken() || moved_on;
                    });
                    if (!taken_while_waiting)
                        ++effects->inputs_not_taken;
                }
            });
        }
        acts->acts.push_back({nth, std::move(act), std::move(taken)});
    }

    std::function<bool()> start_clicked(int times) const
    {
        return [effects = effects, times] { return effects->start_clicks >= times; };
    }
    std::function<bool()> grade_clicked() const
    {
        return [effects = effects] { return effects->grade_clicks > 0; };
    }
    std::function<bool()> closed() const
    {
        return [effects = effects] { return effects->window_closed.load(); };
    }

    // Starts the run with a click on 开始爬取 and runs the program's event loop until the
    // window's close ends it, or the test's bound does (exit status 2).
    int run_until_closed()
    {
        const UserInput::Action start = input->click(window.btn_down);
        QTimer::singleShot(0, &window, start);
        QTimer never_ending;
        QObject::connect(&never_ending, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        never_ending.start(60000);
        return QApplication::exec();
    }
    // Starts the run with a click on 开始爬取 and runs the events until the run and any run
    // nested in it have written their completion lines, or the test's bound has passed.
    void run_to_completion(int runs)
    {
        QTimer::singleShot(0, &window, input->click(window.btn_down));
        QTRY_COMPARE_WITH_TIMEOUT(console.lines().filter(QRegularExpression("^爬取完成")).size(),
                                  runs, 60000);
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
    // The list pages fetched, in order.
    QStringList lists_read() const
    {
        return site.requested_targets().filter(QRegularExpression("^/\\?OrderBy="));
    }

    std::shared_ptr<Effects> effects = std::make_shared<Effects>();
    std::unique_ptr<UserInput> input = platform_user_input();

private:
    struct FetchAct {
        int nth;
        UserInput::Action act;
        std::function<bool()> taken;
    };
    // What happens during the requests for one target; arranged before the run starts.
    struct FetchActs {
        std::atomic<int> requests{0};
        std::vector<FetchAct> acts;
    };
    QHash<QString, std::shared_ptr<FetchActs>> fetch_acts;
};

// Where the user closes the window during a run, and what the run did before.
struct CloseCase {
    const char *name;
    // Arranges the close during a fetch.
    std::function<void(class CloseDuringRunTest &)> arrange;
    // Title and id of each course handed off, in order.
    QVector<std::pair<QString, QString>> handed_off;
    // Summary and completion line pairs: a nested run and the run it interrupted each end.
    int runs_ended;
    // What the last summary's second line says the run did not reach, when that is certain.
    std::optional<QString> not_reached;
    QStringList lists_read;
    // The last target fetched: nothing is fetched after the close.
    std::function<QString(const CourseSite &)> last_request;
};

void PrintTo(const CloseCase &close, std::ostream *out)
{
    *out << close.name;
}

class CloseDuringRunTest : public InputDuringRunTest,
                           public ::testing::WithParamInterface<CloseCase> {
public:
    using CrawlFixture::site;
    using InputDuringRunTest::act_during_fetch;
    using InputDuringRunTest::closed;
    using InputDuringRunTest::input;
    using InputDuringRunTest::start_clicked;
    using RunFixture::window;

    void close_during_fetch(const QString &target, int nth = 1)
    {
        act_during_fetch(target, input->close_request(&window), closed(), nth);
    }
};

TEST_P(CloseDuringRunTest, EndsTheRunAndTheProgramWithNothingDoneAfterIt)
{
    const CloseCase &close = GetParam();
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    close.arrange(*this);
    const QByteArray record_before = record();

    EXPECT_EQ(run_until_closed(), 0);

    EXPECT_EQ(effects->inputs_not_taken, 0) << "the close was not taken while the run waited";
    EXPECT_TRUE(effects->window_closed);
    QStringList expected_files;
    QByteArray expected_record = record_before;
    for (const auto &[title, id] : close.handed_off) {
        expected_files << title + ".mp4";
        expected_record += text_mode((title + id + "\n").toUtf8());
    }
    EXPECT_EQ(handed_off_titles(), expected_files);
    EXPECT_EQ(record(), expected_record);
    EXPECT_EQ(lists_read(), close.lists_read);
    EXPECT_EQ(site.requested_targets().last(), close.last_request(site));

    const QStringList lines = console.lines();
    EXPECT_EQ(lines.filter("爬取完成").size(), close.runs_ended);
    EXPECT_EQ(lines.filter("本次爬取：").size(), close.runs_ended);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), "爬取完成");
    EXPECT_EQ(lines[lines.size() - 3], summary(close.handed_off.size()));
    if (close.not_reached) {
        EXPECT_EQ(lines[lines.size() - 2], "另外：爬取提前结束，" + *close.not_reached);
    }
}

const CloseCase close_cases[] = {
    {"while_the_first_list_is_read",
     [](CloseDuringRunTest &t) { t.close_during_fetch(maths_page(std::nullopt)); },
     {},
     1,
     "没有爬取的学科 2 个",
     {maths_page(std::nullopt)},
     [](const CourseSite &) { return maths_page(std::nullopt); }},
    {"while_a_further_list_page_is_read",
     [](CloseDuringRunTest &t) { t.close_during_fetch(maths_page(3)); },
     {},
     1,
     "没有爬取的学科 2 个",
     {maths_page(std::nullopt), maths_page(3)},
     [](const CourseSite &) { return maths_page(3); }},
    {"while_the_third_course_page_is_read",
     [](CloseDuringRunTest &t) {
         t.close_during_fetch(t.site.target_of("M4", CoursePiece::CoursePage));
     },
     {{"数学 第1课", "M1"}, {"数学 第2课", "M2"}},
     1,
     std::nullopt,
     {maths_page(std::nullopt), maths_page(3), maths_page(2)},
     [](const CourseSite &site) { return site.target_of("M4", CoursePiece::CoursePage); }},
    {"during_a_nested_run",
     [](CloseDuringRunTest &t) {
         // The nested run starts while the first list is read and is closed while it reads
         // the same list again.
         t.act_during_fetch(maths_page(std::nullopt), t.input->click(t.window.btn_down),
                            t.start_clicked(2));
         t.close_during_fetch(maths_page(std::nullopt), 2);
     },
     {},
     2,
     "没有爬取的学科 2 个",
     {maths_page(std::nullopt), maths_page(std::nullopt)},
     [](const CourseSite &) { return maths_page(std::nullopt); }},
};

INSTANTIATE_TEST_SUITE_P(Closes, CloseDuringRunTest, ::testing::ValuesIn(close_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A click during a run, and whether the course under way ends in a box right after it: a
// box that opens must not swallow a click made before it.
struct ClickCase {
    const char *name;
    // The piece of the first course whose fetch the click comes during.
    CoursePiece during;
    // Whether that course's hand-off then fails with a box.
    bool box_after;
};

void PrintTo(const ClickCase &click, std::ostream *out)
{
    *out << click.name;
}

class ClickDuringRunTest : public InputDuringRunTest,
                           public ::testing::WithParamInterface<ClickCase> {
protected:
    ClickDuringRunTest()
    {
        if (GetParam().box_after)
            site.override_course("M1", CoursePiece::VideoInformation, CannedAnswer::json("{"));
    }

    // The first course's lines: handed off, or only begun when its hand-off fails.
    QStringList first_course_lines() const
    {
        return GetParam().box_after ? QStringList{"开始爬取：数学 第1课"}
                                    : lines_of("数学 第1课", "M1");
    }
    int first_course_handed_off() const { return GetParam().box_after ? 0 : 1; }
    void expect_box_shown_after_the_click() const
    {
        EXPECT_EQ(answerer.box_texts(),
                  GetParam().box_after ? QStringList{"抱歉没找到下载链接。"} : QStringList{});
    }
};

TEST_P(ClickDuringRunTest, GradeClickEmptiesTheChosenSubjectsAtOnceAndAppliesToLaterSubjects)
{
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    act_during_fetch(site.target_of("M1", GetParam().during), input->click(window.radio_7),
                     grade_clicked());

    run_to_completion(1);

    EXPECT_EQ(effects->inputs_not_taken, 0) << "the click was not taken while the run waited";
    EXPECT_EQ(effects->grade_clicks, 1);
    EXPECT_TRUE(effects->chosen_emptied_by_grade_click);
    EXPECT_TRUE(window.select_group->buttons().isEmpty());
    expect_box_shown_after_the_click();
    // The subject under way finishes with the grade it began with.
    EXPECT_EQ(files_in("三年级/数学").size(), 4 - 1 + first_course_handed_off());
    EXPECT_EQ(files_in("七年级/语文"), QStringList{"七年级语文.mp4"});
    EXPECT_FALSE(QFileInfo::exists(save_folder() + "/三年级/语文"));
    EXPECT_EQ(lists_read().last(), CourseSite::list_page_target(grade7, chinese));
}

TEST_P(ClickDuringRunTest, StartClickRunsANestedRunAtTheNextEventPointThenTheRunGoesOn)
{
    choose(window.radio_3, {window.cb_sx});
    // The user changes the subjects and presses 开始爬取 again, all while one fetch waits.
    const UserInput::Action untick_maths = input->click(window.cb_sx);
    const UserInput::Action tick_chinese = input->click(window.cb_yw);
    const UserInput::Action start = input->click(window.btn_down);
    act_during_fetch(
        site.target_of("M1", GetParam().during),
        [untick_maths, tick_chinese, start] {
            untick_maths();
            tick_chinese();
            start();
        },
        start_clicked(2));

    run_to_completion(2);

    EXPECT_EQ(effects->inputs_not_taken, 0) << "the clicks were not taken while the run waited";
    EXPECT_EQ(effects->start_clicks, 2);
    expect_box_shown_after_the_click();
    QStringList expected = first_course_lines();
    expected << lines_of("语文 第1课", "Y1") << lines_of("语文 第2课", "Y2") << summary(2)
             << "爬取完成";
    for (const auto &[title, id] :
         {std::pair{"数学 第2课", "M2"}, {"数学 第4课", "M4"}, {"数学 第3课", "M3"}})
        expected << lines_of(title, id);
    expected << summary(3 + first_course_handed_off(), 1 - first_course_handed_off()) << "爬取完成";
    EXPECT_EQ(console.lines(), expected);
    EXPECT_EQ(files_in("三年级/语文").size(), 2);
}

const ClickCase click_cases[] = {
    {"during_a_slow_course_page", CoursePiece::CoursePage, false},
    {"before_a_box_opens", CoursePiece::VideoInformation, true},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ClickDuringRunTest, ::testing::ValuesIn(click_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The first course page gets no answer, and the run waits out the outage on a clock the test
// moves: the user's input comes while the run waits for its next try, and nothing but the
// test ends that wait.
class InputDuringOutageTest : public InputDuringRunTest {
protected:
    InputDuringOutageTest()
    {
        window.dispatcher_setup = [clock = clock](CourseDispatcher &dispatcher) {
            speed_up(dispatcher);
            dispatcher.options().clock = clock;
            dispatcher.options().retry_policy = RetryPolicy();
        };
        site.set_fault(m1_page, site_double::Fault::cut_off("<html>", 5000));
    }

    // The input goes to the platform's queue as the first retry is announced, which is
    // before its pause begins: it is taken during the pause.
    void act_during_the_wait(const UserInput::Action &act)
    {
        console.on_line("读取失败", [this, act] { QTimer::singleShot(0, &window, act); });
    }
    int m1_page_requests() const { return site.requested_targets().filter(m1_page).size(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    const QString m1_page = site.target_of("M1", CoursePiece::CoursePage);
};

TEST_F(InputDuringOutageTest, CloseDuringTheWaitEndsTheRunAndTheProgramAtOnce)
{
    choose(window.radio_3, {window.cb_sx});
    act_during_the_wait(input->close_request(&window));

    EXPECT_EQ(run_until_closed(), 0);

    EXPECT_TRUE(effects->window_closed);
    EXPECT_EQ(clock->elapsed(), 0ms);
    EXPECT_EQ(m1_page_requests(), 1);
    const QStringList lines = console.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3),
              QStringList({summary(0), "另外：爬取提前结束，没有爬取的课程 4 个", "爬取完成"}));
    EXPECT_TRUE(answerer.box_texts().isEmpty());
    // The pause the run was in is gone with it: its time passing tries nothing.
    clock->advance(1h);
    QCoreApplication::processEvents();
    EXPECT_EQ(m1_page_requests(), 1);
    EXPECT_TRUE(record().isEmpty());
}

// A grade click in the wait is taken at once, as during a fetch; the status bar says what the
// run waits for; once the site answers again, the run goes on from the page it was reading.
TEST_F(InputDuringOutageTest, GradeClickDuringTheWaitIsTakenAndTheRunGoesOnWhenTheSiteAnswers)
{
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    act_during_the_wait(input->click(window.radio_7));
    QString status_in_the_wait;
    QObject::connect(window.btn_group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked),
                     &window, [this, &status_in_the_wait] {
                         status_in_the_wait = window.statusbar->currentMessage();
                         site.clear_target(m1_page);
                         clock->advance_to_next_timer();
                     });

    run_to_completion(1);

    EXPECT_EQ(effects->grade_clicks, 1);
    EXPECT_TRUE(effects->chosen_emptied_by_grade_click);
    // The place is shortened to leave the step its room.
    EXPECT_TRUE(status_in_the_wait.startsWith("三年级数学 第1/4个课程"))
        << status_in_the_wait.toStdString();
    EXPECT_TRUE(status_in_the_wait.endsWith("：网络中断，1秒后重试"))
        << status_in_the_wait.toStdString();
    EXPECT_EQ(clock->elapsed(), 1s);
    EXPECT_EQ(m1_page_requests(), 2);
    EXPECT_TRUE(answerer.box_texts().isEmpty());
    EXPECT_EQ(handed_off_titles(),
              QStringList({"数学 第1课.mp4", "数学 第2课.mp4", "数学 第4课.mp4", "数学 第3课.mp4",
                           "七年级语文.mp4"}));
    EXPECT_EQ(console.lines().filter("本次爬取：").value(0), summary(5));
}

// A press of 开始爬取 in the wait is taken as during a fetch: the nested run starts at the run's
// next event point, once the site has answered and the course under way has ended.
TEST_F(InputDuringOutageTest, StartClickDuringTheWaitRunsANestedRunAtTheNextEventPoint)
{
    choose(window.radio_3, {window.cb_sx});
    const UserInput::Action untick_maths = input->click(window.cb_sx);
    const UserInput::Action tick_chinese = input->click(window.cb_yw);
    const UserInput::Action start = input->click(window.btn_down);
    act_during_the_wait([untick_maths, tick_chinese, start] {
        untick_maths();
        tick_chinese();
        start();
    });
    QObject::connect(window.btn_down, &QPushButton::clicked, &window, [this] {
        if (effects->start_clicks == 2) {
            site.clear_target(m1_page);
            clock->advance_to_next_timer();
        }
    });

    run_to_completion(2);

    EXPECT_EQ(effects->start_clicks, 2);
    EXPECT_EQ(m1_page_requests(), 2);
    EXPECT_TRUE(answerer.box_texts().isEmpty());
    QStringList expected = lines_of("数学 第1课", "M1");
    expected << lines_of("语文 第1课", "Y1") << lines_of("语文 第2课", "Y2") << summary(2)
             << "爬取完成";
    for (const auto &[title, id] :
         {std::pair{"数学 第2课", "M2"}, {"数学 第4课", "M4"}, {"数学 第3课", "M3"}})
        expected << lines_of(title, id);
    expected << summary(4) << "爬取完成";
    EXPECT_EQ(console.lines().filter(QRegularExpression("^(?!读取失败)")), expected);
}

} // namespace
