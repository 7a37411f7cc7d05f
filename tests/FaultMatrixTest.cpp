// A broken or hostile course site, and a hostile local disk, met by a whole run: the window
// stays alive, the user is told, the other courses still go through, the run ends with its
// completion line, and every line already in the record stays as it was.
#include "EnvironmentScope.h"
#include "HtmlPageReader.h"
#include "QStringPrinter.h"
#include "RunFixture.h"
#include "SiteSettings.h"
#include "TextMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using site_double::CannedAnswer;
using site_double::CoursePiece;
using site_double::CourseSite;
using site_double::Fault;

namespace {

using namespace site_guid;

// Mixes CRLF and LF line ends and holds two bytes that are not valid UTF-8. A run that decoded and
// rewrote the record, or evened out its line ends, would change these bytes and fail the prefix
// check.
const QByteArray earlier_record = "旧课 第9课OLD9\r\n\xff\xfe odd bytes OLD8\n";

// Declared ahead because the two types need each other: the rows hold functions that take the
// fixture, and the fixture takes a row as its parameter.
class FaultMatrixTest;

// One row of the table below. Rows are filled by position, so the order of the fields must stay as
// it is.
struct FaultCase {
    // Also the test's name, so it must be unique and made of letters, digits and underscores, and
    // the key into summary_of_the_rest.
    const char *name;
    // Runs after the fixture's constructor and before the start button is pressed, so it can still
    // change the site, the disk and the window.
    std::function<void(FaultMatrixTest &)> arrange;
    // The text of every box, in order; "{site}" stands for the course site's address and
    // "{save}" for the save folder.
    QStringList boxes;
    // Courses that reach the stand-in and the record, in order.
    QStringList handed_off;
    // Courses the summary line counts as failed; none is skipped, since none is recorded.
    int failed;
    // The course-site targets whose fetch the console announces as tried again, in order.
    QStringList retried;
    // What else the row's case must show; nothing when empty.
    std::function<void(FaultMatrixTest &)> also;
};

// GoogleTest finds this by its name and parameter type and prints the row's name in messages;
// without it the raw bytes of the struct would be shown.
void PrintTo(const FaultCase &fault, std::ostream *out)
{
    *out << fault.name;
}

// Every row runs grade 3 with two subjects: maths, whose list has two pages (C1 and C2,
// then C3), and Chinese (Y1). The record starts with lines of earlier runs.
class FaultMatrixTest : public RunFixture, public ::testing::WithParamInterface<FaultCase> {
public:
    // What the cases arrange and check.
    using CrawlFixture::console;
    using CrawlFixture::save_folder;
    using CrawlFixture::site;
    using CrawlFixture::standin_calls;
    using RunFixture::window;

    FaultMatrixTest()
    {
        site.add_subject(grade3, maths,
                         {{{"C1", "第1课", {}}, {"C2", "第2课", {}}}, {{"C3", "第3课", {}}}});
        site.add_subject(grade3, chinese, {{{"Y1", "语文课", {}}}});
        // Opened without QIODevice::Text, so no line end is translated and the file holds exactly
        // the bytes of earlier_record on Windows too.
        QFile file(save_folder() + "/ydown.txt");
        if (file.open(QIODevice::WriteOnly))
            file.write(earlier_record);
    }

    void break_course_page(const Fault &fault)
    {
        site.set_fault("/Course/CourseDirectory/C1", fault);
    }
    // The run waits for an answer as long as the window tells it to, not the tests' 4 seconds.
    void keep_the_settings_wait()
    {
        window.dispatcher_setup = [](CourseDispatcher &dispatcher) {
            const auto settings_wait = dispatcher.options().retry_policy.give_up_after;
            speed_up(dispatcher);
            dispatcher.options().retry_policy.give_up_after = settings_wait;
        };
    }
    // The run waits for an answer as long as the program does, not the tests' 4 seconds.
    void wait_as_long_as_the_program()
    {
        window.dispatcher_setup = [](CourseDispatcher &dispatcher) {
            speed_up(dispatcher);
            dispatcher.options().retry_policy.give_up_after = RetryPolicy().give_up_after;
        };
    }
    // The target's connection is lost for its first tries, as while the network is down:
    // the outage lasts the pauses between them.
    void drop_first_tries(const QString &target, int tries)
    {
        wait_as_long_as_the_program();
        site.set_fault(target, Fault::cut_off("<html><body>", 5000));
        auto dropped = std::make_shared<std::atomic<int>>(0);
        site.on_request(target, [this, target, tries, dropped] {
            if (++*dropped == tries)
                site.clear_target(target);
        });
    }
    void replace(CoursePiece piece, const CannedAnswer &answer)
    {
        site.override_course("C1", piece, answer);
    }
    void replace_list(const QByteArray &html)
    {
        site.set_answer(CourseSite::list_page_target(grade3, maths), CannedAnswer::html(html));
    }
    void replace_file(const QString &path, bool as_folder)
    {
        QFile::remove(path);
        if (as_folder) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("not a folder");
        }
    }
    void set_fetch_deadline(std::chrono::milliseconds deadline)
    {
        window.dispatcher_setup = [deadline](CourseDispatcher &dispatcher) {
            speed_up(dispatcher);
            FetchLimits limits;
            limits.stall_timeout = std::chrono::milliseconds(500);
            limits.deadline = deadline;
            dispatcher.options().fetch_limits = limits;
        };
    }

    QStringList handed_off_ids() const
    {
        QStringList ids;
        for (const QStringList &call : standin_calls())
            ids << QFileInfo(call.value(1)).completeBaseName().remove("vid-");
        return ids;
    }
    QString with_places(QString text) const
    {
        // The table is built before any fixture exists, so the site's port and the temporary
        // folder can be put in only here.
        return text.replace("{site}", site.base_url()).replace("{save}", save_folder());
    }

    // Empty except in the row that fills it. Kept in the fixture because a local variable in that
    // row's arrange function would be gone before the run starts.
    std::optional<EnvironmentScope> standin_exit_code;
};

const QString no_play_link = "抱歉没找到视频播放链接。";
const QString no_download_link = "抱歉没找到下载链接。";
const QString course_page_c1 = "/Course/CourseDirectory/C1";
const QString maths_list = CourseSite::list_page_target(grade3, maths);
const QString maths_page_2 = CourseSite::list_page_target(grade3, maths, 2);
const QString chinese_list = CourseSite::list_page_target(grade3, chinese);
const QString play_page_c1 = "/Course/Play/C1";
const QByteArray play_link = "<a id=\"unloginplay\" href=\"/Course/Play/C1\">播放</a>";
const QStringList all_courses = {"C1", "C2", "C3", "Y1"};
const QStringList all_but_c1 = {"C2", "C3", "Y1"};
// A list read as one page: page 2's course C3 is not.
const QStringList first_pages = {"C1", "C2", "Y1"};
// A stray NUL byte, which a page decoded up to it would end at.
const QByteArray nul(1, '\0');

QString fetch_failed(const QString &target, const QString &reason)
{
    // Leaves {site} in the text for with_places to fill in. The rows for a refused connection
    // spell out their address, since they point the settings away from the site.
    return "无法读取页面：{site}" + target + "\n原因：" + reason;
}

QString server_answered(const QString &answer, const QString &target)
{
    return "网站答复 " + answer + "：{site}" + target;
}

// The one box of a run whose site stays silent for the tests' limit of 4 seconds.
QString site_gone(const QString &not_read)
{
    return "网络中断已有4秒，网站一直没有答复，爬取已停止。\n没有爬取的" + not_read
        + "。\n网络恢复后，用同样的选择再次开始爬取，会从这里接着爬取：已交给下载器的课程都记在"
          "下载记录里。";
}

// A null pointer leaves the attribute out entirely, which is not the same as an empty one. With
// both given, the result is a link with class, title and href around one character.
QByteArray course_link(const char *title, const char *href)
{
    QByteArray link = "<a class=\"j-hrf wrap\"";
    if (title)
        link += QByteArray(" title=\"") + title + "\"";
    if (href)
        link += QByteArray(" href=\"") + href + "\"";
    return link + ">课</a>\n";
}

// The first course's failure ends the run: nothing after it is fetched or handed off.
void nothing_after_the_first_course(FaultMatrixTest &t)
{
    // C1 gets as far as its video information, the last request before the hand-off, so it is the
    // launch that fails and not the reading.
    EXPECT_EQ(t.site.requested_targets().last(),
              t.site.target_of("C1", CoursePiece::VideoInformation));
    EXPECT_FALSE(t.site.requested_targets().contains(chinese_list));
}

// The run ends at the first course, before it fetches anything: nothing after the maths list.
void nothing_after_the_maths_list(FaultMatrixTest &t)
{
    // Both list pages are read before the first course is looked at, so they are the complete list
    // of requests. An exact comparison also rules out the page of C1.
    EXPECT_EQ(t.site.requested_targets(), QStringList({maths_list, maths_page_2}));
}

const FaultCase cases[] = {
    // The network.
    // A site that stays silent ends the run once, with one box, whichever page it was.
    {"connection_refused",
     [](FaultMatrixTest &t) {
         t.window.settings = {"http://127.0.0.1:1", "http://127.0.0.1:1"};
     },
     {site_gone("学科 2 个")},
     {},
     0,
     {maths_list, maths_list},
     {}},
    // The wait the settings name (quorlen.ini's network_wait_minutes), as the window hands
    // it to the run: tries at 0, 1, 4, 14, 44 and 60 seconds.
    {"connection_refused_for_the_settings_wait",
     [](FaultMatrixTest &t) {
         t.window.settings = {"http://127.0.0.1:1", "http://127.0.0.1:1", std::chrono::minutes(1)};
         t.keep_the_settings_wait();
     },
     {"网络中断已有1分钟，网站一直没有答复，爬取已停止。\n没有爬取的学科 2 "
      "个。\n网络恢复后，用同样的"
      "选择再次开始爬取，会从这里接着爬取：已交给下载器的课程都记在下载记录里。"},
     {},
     0,
     {maths_list, maths_list, maths_list, maths_list, maths_list},
     {}},
    {"never_answers",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::never_answer()); },
     {site_gone("课程 3 个、学科 1 个")},
     {},
     0,
     {course_page_c1, course_page_c1},
     {}},
    {"further_list_page_never_answers",
     [](FaultMatrixTest &t) { t.site.set_fault(maths_page_2, Fault::never_answer()); },
     {site_gone("学科 2 个")},
     {},
     0,
     {maths_page_2, maths_page_2},
     {}},
    {"video_lookup_never_answers",
     [](FaultMatrixTest &t) {
         t.site.set_fault(t.site.target_of("C2", CoursePiece::VideoInformation),
                          Fault::cut_off("{", 500));
     },
     {site_gone("课程 2 个、学科 1 个")},
     {"C1"},
     0,
     {"/Home/GetVideo/vid-C2", "/Home/GetVideo/vid-C2"},
     {}},
    // An outage of 44 seconds (pauses of 1, 3, 10 and 30 s): the run goes on from where it
    // was as if nothing had happened, without a box.
    {"course_page_lost_for_44_seconds",
     [](FaultMatrixTest &t) { t.drop_first_tries(course_page_c1, 4); },
     {},
     all_courses,
     0,
     {course_page_c1, course_page_c1, course_page_c1, course_page_c1},
     {}},
    {"further_list_page_lost_for_44_seconds",
     [](FaultMatrixTest &t) { t.drop_first_tries(maths_page_2, 4); },
     {},
     all_courses,
     0,
     {maths_page_2, maths_page_2, maths_page_2, maths_page_2},
     {}},
    {"video_lookup_lost_for_44_seconds",
     [](FaultMatrixTest &t) {
         t.drop_first_tries(t.site.target_of("C2", CoursePiece::VideoInformation), 4);
     },
     {},
     all_courses,
     0,
     {"/Home/GetVideo/vid-C2", "/Home/GetVideo/vid-C2", "/Home/GetVideo/vid-C2",
      "/Home/GetVideo/vid-C2"},
     {}},
    // A busy server is asked again after the wait it asks for, and its page then read.
    {"course_page_busy_then_answered",
     [](FaultMatrixTest &t) {
         CannedAnswer busy = CannedAnswer::html("<h1>503</h1>", 503);
         busy.retry_after = "5";
         t.wait_as_long_as_the_program();
         t.replace(CoursePiece::CoursePage, busy);
         t.site.on_request(course_page_c1, [&t] { t.site.clear_target(course_page_c1); });
     },
     {},
     all_courses,
     0,
     {course_page_c1},
     [](FaultMatrixTest &t) {
         EXPECT_TRUE(
             t.console.lines().contains("读取失败（网站答复 503（服务器繁忙）），5秒后第1次重试："
                                        + t.site.url(course_page_c1)));
     }},
    // Busy for longer than the run waits: the page is read as the server gave it.
    {"course_page_busy_for_ever",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<h1>503</h1>", 503));
     },
     {server_answered("503（服务器繁忙）", course_page_c1)},
     all_but_c1,
     1,
     {course_page_c1, course_page_c1},
     {}},
    {"course_page_dropped_once",
     [](FaultMatrixTest &t) {
         // The second fetch gets the ordinary page, so the console announces one repeat, no box
         // appears and no course is lost.
         t.site.set_fault_once(course_page_c1, Fault::cut_off("<html><body>", 5000));
     },
     {},
     all_courses,
     0,
     {course_page_c1},
     {}},
    {"further_list_page_dropped_once",
     [](FaultMatrixTest &t) {
         // The same for a list page: C3 stands only on page 2, so its hand-off shows that the
         // repeat really read that page.
         t.site.set_fault_once(maths_page_2, Fault::cut_off("<html><body>", 5000));
     },
     {},
     all_courses,
     0,
     {maths_page_2},
     {}},
    {"slow_drip_below_stall_limit",
     [](FaultMatrixTest &t) {
         // 45 bytes, 20 ms apart: longer in all than the stall limit of 500 ms.
         t.break_course_page(Fault::drip("<a id=\"unloginplay\" href=\"/Course/Play/C1\">",
                                         std::chrono::milliseconds(20)));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"drip_past_the_deadline",
     [](FaultMatrixTest &t) {
         // A byte every 100 ms keeps the transfer below the stall limit of 500 ms, yet the link
         // takes over four seconds, so only the deadline of one second can end it. Running out of
         // time is not tried again.
         t.set_fetch_deadline(std::chrono::seconds(1));
         t.break_course_page(Fault::drip("<a id=\"unloginplay\" href=\"/Course/Play/C1\">",
                                         std::chrono::milliseconds(100)));
     },
     {fetch_failed(course_page_c1, "服务器1秒内没有传完页面")},
     all_but_c1,
     1,
     {},
     {}},
    {"closed_mid_body",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::cut_off("<html><body>", 5000)); },
     {site_gone("课程 3 个、学科 1 个")},
     {},
     0,
     {course_page_c1, course_page_c1},
     {}},
    {"redirect_loop",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::redirect_loop()); },
     {fetch_failed(course_page_c1, "重定向次数过多")},
     all_but_c1,
     1,
     {},
     {}},
    {"body_over_cap",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::huge_body(65LL * 1024 * 1024)); },
     {fetch_failed(course_page_c1, "页面内容超过 64 MiB")},
     all_but_c1,
     1,
     {},
     {}},
    {"gzip_bomb",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::gzip_bomb(65LL * 1024 * 1024)); },
     {fetch_failed(course_page_c1, "页面内容超过 64 MiB")},
     all_but_c1,
     1,
     {},
     {}},
    // Pages that do not hold what they should.
    // An error page is read as written: a link on it is followed; without one, the box
    // names what the server answered.
    {"course_page_404",
     [](FaultMatrixTest &t) {
         // An error status with a readable page is not a failed fetch: the page is searched like
         // any other, the play link is not found, and nothing is repeated.
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<h1>404</h1>", 404));
     },
     {server_answered("404（没有这个页面）", course_page_c1)},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_500_with_its_link",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<h1>500</h1>" + play_link, 500));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"list_page_404",
     [](FaultMatrixTest &t) {
         t.site.set_answer(maths_list, CannedAnswer::html("<h1>404</h1>", 404));
     },
     {server_answered("404（没有这个页面）", maths_list)},
     {"Y1"},
     0,
     {},
     {}},
    {"video_information_404",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::VideoInformation, CannedAnswer::html("<h1>404</h1>", 404));
     },
     {server_answered("404（没有这个页面）", "/Home/GetVideo/vid-C1")},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_nested_beyond_reason",
     [](FaultMatrixTest &t) {
         // No div is closed, so the nesting grows to 50,000. The page arrived whole, so the
         // refusal is reported without another try.
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<div>").repeated(50000)));
     },
     {fetch_failed(course_page_c1, "页面结构嵌套过深，无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_of_unmatched_end_tags",
     [](FaultMatrixTest &t) {
         // The end tag matches no open element and is ignored, so each repeat leaves one more div
         // open. At 12 bytes a repeat the page is 4.8 MB, below the size cap, so it is the depth
         // that gets it refused.
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<div></span>").repeated(400000)));
     },
     {fetch_failed(course_page_c1, "页面结构嵌套过深，无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_of_formatting_reopened_in_every_block",
     [](FaultMatrixTest &t) {
         // Closing the outer div does not end the b elements: HTML reopens formatting that was
         // never closed as soon as text follows, here at each x. The ids differ because a parser
         // keeps no more than three identical ones.
         QByteArray page = "<div>";
         for (int i = 0; i < 1000; ++i)
             page += "<b id=" + QByteArray::number(i) + ">";
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html(page + "</div>" + QByteArray("<div>x</div>").repeated(20000)));
     },
     {fetch_failed(course_page_c1, "页面结构嵌套过深，无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    // Pages that nobody would write by hand but a parser must still survive: the parser's
    // limits refuse them or read them, quickly either way.
    {"course_page_of_formatting_reopened_at_the_depth_limit",
     [](FaultMatrixTest &t) {
         // With 390 open elements the page stays below the depth that is refused, but reopening
         // them in 20,000 blocks would make 7.8 million elements. The message is therefore about
         // the amount, not the depth.
         QByteArray page = "<div>";
         for (int i = 0; i < 390; ++i)
             page += "<b id=" + QByteArray::number(i) + ">";
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html(page + "</div>" + QByteArray("<div>x</div>").repeated(20000)));
     },
     {fetch_failed(course_page_c1, "页面结构过于繁复，无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_of_ruby_p_rp",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<ruby><p><rp>").repeated(80000)));
     },
     {fetch_failed(course_page_c1, "页面结构嵌套过深，无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    {"course_page_with_svg_sprite",
     [](FaultMatrixTest &t) {
         // The 10,001 paths close themselves and lie side by side, so the page is wide but not
         // deep. The play link comes after them, so it is found only if the parser reads past them
         // all.
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html("<svg style='display:none'>"
                                      + QByteArray("<path d='M0 0h24v24H0z'/>").repeated(10001)
                                      + "</svg>" + play_link));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"course_page_at_size_cap",
     [](FaultMatrixTest &t) {
         // The link and the opening tag are 56 bytes, and the filling brings the page to exactly
         // 8,000,000, the largest size still read. The link stands first, outside the filling.
         QByteArray page = play_link + "<p>";
         page += QByteArray(int(largest_html_page_bytes) - page.size(), 'x');
         t.replace(CoursePiece::CoursePage, CannedAnswer::html(page));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"course_page_over_size_cap",
     [](FaultMatrixTest &t) {
         // The link is 53 bytes in UTF-8: 43 for the opening tag, 6 for the two characters and 4
         // for the end tag. Added to the 8,000,000 bytes of filling that makes the 8,000,053 in
         // the message.
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(play_link + QByteArray(int(largest_html_page_bytes), 'x')));
     },
     {fetch_failed(course_page_c1,
                   "页面太大（8,000,053 字节，最多读取 8,000,000 字节），无法读取")},
     all_but_c1,
     1,
     {},
     {}},
    {"play_page_500",
     [](FaultMatrixTest &t) {
         // The course page is still good here, so the run gets one step further and the message
         // speaks of the download link instead of the play link.
         t.replace(CoursePiece::PlayPage, CannedAnswer::html("<h1>500</h1>", 500));
     },
     {server_answered("500（服务器内部出错）", play_page_c1)},
     all_but_c1,
     1,
     {},
     {}},
    {"play_page_without_video_id",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::PlayPage, CannedAnswer::html("<script>var player = 1;</script>"));
     },
     {no_download_link},
     all_but_c1,
     1,
     {},
     {}},
    {"anchor_without_href",
     [](FaultMatrixTest &t) {
         // The element has the right id but leads nowhere, and is treated as if it were not there.
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<a id=\"unloginplay\">播放</a>"));
     },
     {no_play_link},
     all_but_c1,
     1,
     {},
     {}},
    {"video_information_empty",
     [](FaultMatrixTest &t) { t.replace(CoursePiece::VideoInformation, CannedAnswer::json("")); },
     {no_download_link},
     all_but_c1,
     1,
     {},
     {}},
    {"video_information_not_json",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::VideoInformation, CannedAnswer::html("<html>维护中</html>"));
     },
     {no_download_link},
     all_but_c1,
     1,
     {},
     {}},
    {"video_information_wrong_shape",
     [](FaultMatrixTest &t) {
         // Valid JSON, but data is an array where the other row has an object, so a reader that
         // takes the shape for granted would find nothing to index.
         t.replace(CoursePiece::VideoInformation,
                   CannedAnswer::json(R"({"data":[{"DownloadURL":"x"}]})"));
     },
     {no_download_link},
     all_but_c1,
     1,
     {},
     {}},
    {"video_play_files_empty",
     [](FaultMatrixTest &t) {
         // The media server is named but there is no file to take, so reading the first entry must
         // be guarded. The outer brackets belong to the raw string; the body sent still has a
         // round bracket at either end.
         t.replace(
             CoursePiece::VideoInformation,
             CannedAnswer::json(
                 R"(({"data":{"MediaServerInfo":{"DownloadURL":"http://h"},"VideoPlayFiles":[]}}))"));
     },
     {no_download_link},
     all_but_c1,
     1,
     {},
     {}},
    {"list_page_with_nul_byte",
     [](FaultMatrixTest &t) {
         // Decoding that stopped at the zero byte would leave only the opening html tag and no
         // course. The three links stand on this one page, so C3 is handed off without a second
         // page.
         t.replace_list("<html>" + nul + "<body>"
                        + course_link("第1课", "/Course/CourseDirectory/C1")
                        + course_link("第2课", "/Course/CourseDirectory/C2")
                        + course_link("第3课", "/Course/CourseDirectory/C3"));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"course_page_with_nul_byte",
     [](FaultMatrixTest &t) {
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html("<p>" + nul
                                + "</p><a id=\"unloginplay\" href=\"/Course/Play/C1\">播放</a>"));
     },
     {},
     all_courses,
     0,
     {},
     {}},
    {"list_page_declared_gbk_with_bad_bytes",
     [](FaultMatrixTest &t) {
         // The first title is split into two literals because a hex escape takes all the hex
         // digits that follow, and would swallow the digit 1.
         CannedAnswer page =
             CannedAnswer::html(course_link("\xb5\xda"
                                            "1\xbf\xce",
                                            "/Course/CourseDirectory/C1")
                                + course_link("第2课", "/Course/CourseDirectory/C2"));
         page.content_type = "text/html; charset=GBK";
         t.site.set_answer(maths_list, page);
     },
     {},
     first_pages,
     0,
     {},
     [](FaultMatrixTest &t) {
         // The bytes are read as UTF-8 despite the declared charset. None of the four is valid
         // where it stands, so each becomes one U+FFFD: two before the digit and two after it.
         const QString bad_pair = QString(2, QChar(0xfffd));
         EXPECT_EQ(t.standin_calls().value(0).value(5), bad_pair + "1" + bad_pair + ".mp4");
     }},
    {"course_links_without_title_href_or_id",
     [](FaultMatrixTest &t) {
         // The links lack, in turn, a title, an href and an id in the href; only the last one is
         // complete. Incomplete links are passed over without a box and without counting as
         // failed.
         t.replace_list(course_link(nullptr, "/Course/CourseDirectory/C1")
                        + course_link("第2课", nullptr) + course_link("第2课", "/Course")
                        + course_link("第3课", "/Course/CourseDirectory/C3"));
     },
     {},
     {"C3", "Y1"},
     0,
     {},
     {}},
    {"titles_that_name_paths",
     [](FaultMatrixTest &t) {
         // From the folder of the subject, the first title would climb two levels and land
         // directly in the save folder. The others try a backslash, a colon, trailing dots and a
         // title made up solely of wildcards.
         t.replace_list(course_link("../../逃出/去", "/Course/CourseDirectory/C1")
                        + course_link("a\\b:c..", "/Course/CourseDirectory/C2")
                        + course_link("?*?", "/Course/CourseDirectory/C3"));
     },
     {},
     all_courses,
     0,
     {},
     [](FaultMatrixTest &t) {
         const QString maths_folder = t.save_folder() + "/三年级/数学";
#ifdef Q_OS_WIN
         // Windows allows neither a colon nor trailing dots in a file name, so the colon becomes
         // an underscore and the dots go.
         const QString colon_title = "a_b_c.mp4"; // and no trailing dots
#else
         // Elsewhere both are kept: the title's two dots and the one of the extension make three
         // in a row.
         const QString colon_title = "a_b:c...mp4";
#endif
         // Slashes turn into underscores, so the dots before them lose their meaning. The
         // wildcards are dropped, which leaves the third course with nothing but the extension.
         const QStringList names = {".._.._逃出_去.mp4", colon_title, ".mp4"};
         for (int i = 0; i < names.size(); ++i) {
             const QStringList call = t.standin_calls().value(i);
             EXPECT_EQ(call.value(3), maths_folder);
             EXPECT_EQ(call.value(5), names[i]);
         }
         // Two of the names begin with a dot and are hidden files on Unix, so they are listed only
         // with QDir::Hidden.
         EXPECT_EQ(QDir(maths_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                   QStringList({".._.._逃出_去.mp4", ".mp4", colon_title}));
         // Nothing besides the record and the grade's folder may appear here; a title that climbed
         // out would leave an extra entry.
         EXPECT_EQ(QDir(t.save_folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                   QStringList({"ydown.txt", "三年级"}));
     }},
    {"page_count_empty",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("")); },
     {},
     first_pages,
     0,
     {},
     {}},
    {"page_count_negative",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("-4")); },
     {},
     first_pages,
     0,
     {},
     {}},
    {"page_count_not_a_number",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("3页")); },
     {},
     first_pages,
     0,
     {},
     {}},
    {"page_count_far_too_large",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("100000000")); },
     {"课程列表的页数不可信：100000000，只读取了第1页。"},
     first_pages,
     0,
     {},
     {}},
    // The local disk and the download manager.
    {"record_is_a_folder",
     [](FaultMatrixTest &t) { t.replace_file(t.save_folder() + "/ydown.txt", true); },
     {"无法读取下载记录：{save}/ydown.txt\n该课程已跳过。"},
     {},
     1,
     {},
     nothing_after_the_maths_list},
    {"subject_folder_is_a_file",
     [](FaultMatrixTest &t) {
         // The grade's folder is made first so that the blocking file can be put inside it.
         // Chinese gets its own folder beside that file and still goes through.
         QDir().mkpath(t.save_folder() + "/三年级");
         t.replace_file(t.save_folder() + "/三年级/数学", false);
     },
     {"无法创建文件夹：{save}/三年级/数学\n该学科已跳过。"},
     {"Y1"},
     0,
     {},
     {}},
    {"save_folder_cannot_be_made",
     [](FaultMatrixTest &t) {
         t.replace_file(t.save_folder() + "/blocked", false);
         // The path now leads through a plain file, so no folder can be made for either subject.
         // save_folder() still names the original place, where the record stays untouched.
         t.window.download_path = t.save_folder() + "/blocked/save";
     },
     {"无法创建文件夹：{save}/blocked/save/三年级/数学\n该学科已跳过。",
      "无法创建文件夹：{save}/blocked/save/三年级/语文\n该学科已跳过。"},
     {},
     0,
     {},
     {}},
    {"download_manager_gone",
     [](FaultMatrixTest &t) { t.window.idm = t.save_folder() + "/gone/IDMan.exe"; },
     {"无法启动IDM下载器：{save}/gone/IDMan.exe\n原因：找不到这个文件，它可能已被移动或删除"},
     {},
     1,
     {},
     nothing_after_the_first_course},
    {"download_manager_not_a_program",
     [](FaultMatrixTest &t) {
         t.replace_file(t.save_folder() + "/IDMan.exe", false);
         // With the right to execute it set, the launch gets past the permission check and fails
         // on the content, which is plain text.
         QFile::setPermissions(t.save_folder() + "/IDMan.exe",
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         t.window.idm = t.save_folder() + "/IDMan.exe";
     },
     {"无法启动IDM下载器：{save}/IDMan.exe\n原因：这个文件不是可以运行的程序"},
     {},
     1,
     {},
     nothing_after_the_first_course},
    {"download_manager_exits_non_zero",
     [](FaultMatrixTest &t) {
         // The exit code does not undo a hand-off: once the program has started, the course counts
         // as handed over and goes into the record.
         t.standin_exit_code.emplace("QUORLEN_IDM_STANDIN_EXIT_CODE", QByteArray("7"));
     },
     {},
     all_courses,
     0,
     {},
     {}},
};

// The rows whose run loses more than courses, and what the summary's second line says of it;
// every other row's summary is its one line.
const QHash<QString, QString> summary_of_the_rest = {
    {"connection_refused", "另外：爬取提前结束，没有爬取的学科 2 个"},
    {"connection_refused_for_the_settings_wait", "另外：爬取提前结束，没有爬取的学科 2 个"},
    {"never_answers", "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个"},
    {"further_list_page_never_answers", "另外：爬取提前结束，没有爬取的学科 2 个"},
    {"video_lookup_never_answers", "另外：爬取提前结束，没有爬取的课程 2 个、学科 1 个"},
    {"closed_mid_body", "另外：爬取提前结束，没有爬取的课程 3 个、学科 1 个"},
    {"record_is_a_folder", "另外：爬取提前结束，没有爬取的课程 2 个、学科 1 个"},
    {"subject_folder_is_a_file", "另外：无法保存的学科 1 个"},
    {"save_folder_cannot_be_made", "另外：无法保存的学科 2 个"},
    {"download_manager_gone", "另外：爬取提前结束，没有爬取的课程 2 个、学科 1 个"},
    {"download_manager_not_a_program", "另外：爬取提前结束，没有爬取的课程 2 个、学科 1 个"},
};

TEST_P(FaultMatrixTest, RunGoesOnAndTheRecordStaysWhole)
{
    const FaultCase &fault = GetParam();
    // Comes first, since it may change the window's paths, the site and the environment that the
    // run reads.
    fault.arrange(*this);
    choose(window.radio_3, {window.cb_sx, window.cb_yw});
    press_start();

    QStringList boxes;
    // Whole lists are compared, so a surplus box, a missing one or a different order fails the
    // test as well.
    for (const QString &box : fault.boxes)
        boxes << with_places(box);
    EXPECT_EQ(answerer.box_texts(), boxes);
    for (const ShownBox &box : answerer.boxes())
        EXPECT_EQ(box.parent, window.btn_down);

    const QStringList lines = console.lines();
    // The skipped count is always 0, because the earlier record names only courses that this site
    // does not have.
    QStringList closing = {QStringLiteral("本次爬取：交给下载器 %1 个，跳过已下载 0 个，失败 %2 个")
                               .arg(fault.handed_off.size())
                               .arg(fault.failed)};
    if (summary_of_the_rest.contains(fault.name))
        closing << summary_of_the_rest.value(fault.name);
    closing << "爬取完成";
    // Compares just the tail of the console, so the completion line must be the very last one and
    // an unexpected second summary line is noticed.
    EXPECT_EQ(lines.mid(lines.size() - closing.size()), closing);
    QStringList retried;
    for (const QString &line : lines.filter(QRegularExpression("^读取失败（"))) {
        const QString address = line.mid(line.lastIndexOf("：") + 1);
        retried << address.mid(address.indexOf('/', QStringLiteral("http://").size()));
    }
    EXPECT_EQ(retried, fault.retried);
    EXPECT_EQ(handed_off_ids(), fault.handed_off);

    // False for the row that puts a folder in the record's place; there is no content to compare
    // then.
    if (QFileInfo(save_folder() + "/ydown.txt").isFile()) {
        const QByteArray content = record();
        // Stops the test here on a mismatch, since the code below cuts the earlier part off by its
        // length.
        ASSERT_TRUE(content.startsWith(earlier_record));
        QStringList new_ids;
        for (const QByteArray &line :
             from_text_mode(content.mid(earlier_record.size())).split('\n')) {
            if (line.isEmpty())
                continue;
            // Recorded lines end with the course's id, so the last two characters are enough.
            new_ids << QString::fromUtf8(line).right(2);
        }
        const QByteArray added = content.mid(earlier_record.size());
        // Checked on the raw bytes, before any line ends are converted: a last line without its
        // end would run together with the first one of the next run.
        EXPECT_TRUE(added.isEmpty() || added.endsWith(text_mode_line_end()));
        EXPECT_EQ(new_ids, fault.handed_off);
    } else {
        // Without a readable record no course may be handed off, as it could not be noted down.
        EXPECT_TRUE(fault.handed_off.isEmpty());
    }
    if (fault.also)
        fault.also(*this);
}

// Turns each row into a test of its own, so one broken case does not hide the others and can be
// run alone by its name.
INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
