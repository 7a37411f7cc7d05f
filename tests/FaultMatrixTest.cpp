// A broken or hostile course site, and a hostile local disk, met by a whole run: the window
// stays alive, the user is told, the other courses still go through, the run ends with its
// completion line, and every line already in the record stays as it was.
#include "DocumentParseOptions.h"
#include "QStringPrinter.h"
#include "RunFixture.h"
#include "SiteSettings.h"
#include "TextMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using site_double::CannedAnswer;
using site_double::CoursePiece;
using site_double::CourseSite;
using site_double::Fault;

namespace {

using namespace site_guid;

const QByteArray earlier_record = "旧课 第9课OLD9\r\n\xff\xfe odd bytes OLD8\n";

class FaultMatrixTest;

struct FaultCase {
    const char *name;
    std::function<void(FaultMatrixTest &)> arrange;
    // The first box's text starts with this; empty when no box may appear.
    QString box;
    // Courses that reach the record and the stand-in, in order.
    QStringList recorded;
    QStringList handed_off;
};

void PrintTo(const FaultCase &fault, std::ostream *out)
{
    *out << fault.name;
}

class FaultMatrixTest : public RunFixture, public ::testing::WithParamInterface<FaultCase> {
public:
    // What the cases arrange.
    using CrawlFixture::save_folder;
    using CrawlFixture::site;
    using RunFixture::window;

    FaultMatrixTest()
    {
        site.add_subject(grade3, maths,
                         {{{"C1", "第1课", {}}, {"C2", "第2课", {}}, {"C3", "第3课", {}}}});
        QFile file(save_folder() + "/ydown.txt");
        if (file.open(QIODevice::WriteOnly))
            file.write(earlier_record);
    }

    void break_course_page(const Fault &fault)
    {
        site.set_fault("/Course/CourseDirectory/C1", fault);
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

    QStringList handed_off_ids() const
    {
        QStringList ids;
        for (const QStringList &call : standin_calls())
            ids << QFileInfo(call.value(1)).completeBaseName().remove("vid-");
        return ids;
    }
};

const QString no_play_link = "抱歉没找到视频播放链接。";
const QString no_download_link = "抱歉没找到下载链接。";
const QString fetch_failed = "无法读取页面：";
const QString no_manager = "无法启动IDM下载器：";
const QByteArray play_link = "<a id=\"unloginplay\" href=\"/Course/Play/C1\">播放</a>";
const QStringList all_courses = {"C1", "C2", "C3"};
const QStringList later_courses = {"C2", "C3"};
// A stray NUL byte, which a page decoded up to it would end at.
const QByteArray nul(1, '\0');

QByteArray course_link(const char *title, const char *href)
{
    QByteArray link = "<a class=\"j-hrf wrap\"";
    if (title)
        link += QByteArray(" title=\"") + title + "\"";
    if (href)
        link += QByteArray(" href=\"") + href + "\"";
    return link + ">课</a>\n";
}

const FaultCase cases[] = {
    // The network.
    {"connection_refused",
     [](FaultMatrixTest &) {
         SiteSettings::set_current({"http://127.0.0.1:1", "http://127.0.0.1:1"});
     },
     fetch_failed + "http://127.0.0.1:1/?OrderBy=new",
     {},
     {}},
    {"never_answers", [](FaultMatrixTest &t) { t.break_course_page(Fault::never_answer()); },
     fetch_failed, later_courses, later_courses},
    {"slow_drip_below_stall_limit",
     [](FaultMatrixTest &t) {
         t.break_course_page(Fault::drip("<a id=\"unloginplay\" href=\"/Course/Play/C1\">",
                                         std::chrono::milliseconds(5)));
     },
     "", all_courses, all_courses},
    {"closed_mid_body",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::cut_off("<html><body>", 5000)); },
     fetch_failed, later_courses, later_courses},
    {"redirect_loop", [](FaultMatrixTest &t) { t.break_course_page(Fault::redirect_loop()); },
     fetch_failed, later_courses, later_courses},
    {"body_over_cap",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::huge_body(65LL * 1024 * 1024)); },
     fetch_failed, later_courses, later_courses},
    {"gzip_bomb",
     [](FaultMatrixTest &t) { t.break_course_page(Fault::gzip_bomb(65LL * 1024 * 1024)); },
     fetch_failed, later_courses, later_courses},
    // Pages that do not hold what they should.
    {"course_page_404",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<h1>404</h1>", 404));
     },
     no_play_link, later_courses, later_courses},
    {"course_page_nested_beyond_reason",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<div>").repeated(50000)));
     },
     fetch_failed, later_courses, later_courses},
    {"course_page_of_unmatched_end_tags",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<div></span>").repeated(400000)));
     },
     fetch_failed, later_courses, later_courses},
    {"course_page_of_formatting_reopened_in_every_block",
     [](FaultMatrixTest &t) {
         QByteArray page = "<div>";
         for (int i = 0; i < 1000; ++i)
             page += "<b id=" + QByteArray::number(i) + ">";
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html(page + "</div>" + QByteArray("<div>x</div>").repeated(20000)));
     },
     fetch_failed, later_courses, later_courses},
    // Pages that nobody would write by hand but a parser must still survive: the parser's
    // limits refuse them or read them, quickly either way.
    {"course_page_of_formatting_reopened_at_the_depth_limit",
     [](FaultMatrixTest &t) {
         QByteArray page = "<div>";
         for (int i = 0; i < 390; ++i)
             page += "<b id=" + QByteArray::number(i) + ">";
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html(page + "</div>" + QByteArray("<div>x</div>").repeated(20000)));
     },
     fetch_failed, later_courses, later_courses},
    {"course_page_of_ruby_p_rp",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html(QByteArray("<ruby><p><rp>").repeated(80000)));
     },
     fetch_failed, later_courses, later_courses},
    {"course_page_with_svg_sprite",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage,
                   CannedAnswer::html("<svg style='display:none'>"
                                      + QByteArray("<path d='M0 0h24v24H0z'/>").repeated(10001)
                                      + "</svg>" + play_link));
     },
     "", all_courses, all_courses},
    {"course_page_at_size_cap",
     [](FaultMatrixTest &t) {
         QByteArray page = play_link + "<p>";
         page += QByteArray(int(largest_html_page_bytes) - page.size(), 'x');
         t.replace(CoursePiece::CoursePage, CannedAnswer::html(page));
     },
     "", all_courses, all_courses},
    {"play_page_500",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::PlayPage, CannedAnswer::html("<h1>500</h1>", 500));
     },
     no_download_link, later_courses, later_courses},
    {"play_page_without_video_id",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::PlayPage, CannedAnswer::html("<script>var player = 1;</script>"));
     },
     no_download_link, later_courses, later_courses},
    {"anchor_without_href",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::CoursePage, CannedAnswer::html("<a id=\"unloginplay\">播放</a>"));
     },
     no_play_link, later_courses, later_courses},
    {"video_information_empty",
     [](FaultMatrixTest &t) { t.replace(CoursePiece::VideoInformation, CannedAnswer::json("")); },
     no_download_link, later_courses, later_courses},
    {"video_information_not_json",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::VideoInformation, CannedAnswer::html("<html>维护中</html>"));
     },
     no_download_link, later_courses, later_courses},
    {"video_information_wrong_shape",
     [](FaultMatrixTest &t) {
         t.replace(CoursePiece::VideoInformation,
                   CannedAnswer::json(R"({"data":[{"DownloadURL":"x"}]})"));
     },
     no_download_link, later_courses, later_courses},
    {"video_play_files_empty",
     [](FaultMatrixTest &t) {
         t.replace(
             CoursePiece::VideoInformation,
             CannedAnswer::json(
                 R"(({"data":{"MediaServerInfo":{"DownloadURL":"http://h"},"VideoPlayFiles":[]}}))"));
     },
     no_download_link, later_courses, later_courses},
    {"list_page_with_nul_byte",
     [](FaultMatrixTest &t) {
         t.replace_list("<html>" + nul + "<body>"
                        + course_link("第1课", "/Course/CourseDirectory/C1")
                        + course_link("第2课", "/Course/CourseDirectory/C2")
                        + course_link("第3课", "/Course/CourseDirectory/C3"));
     },
     "", all_courses, all_courses},
    {"course_page_with_nul_byte",
     [](FaultMatrixTest &t) {
         t.replace(
             CoursePiece::CoursePage,
             CannedAnswer::html("<p>" + nul
                                + "</p><a id=\"unloginplay\" href=\"/Course/Play/C1\">播放</a>"));
     },
     "", all_courses, all_courses},
    {"list_page_declared_gbk_with_bad_bytes",
     [](FaultMatrixTest &t) {
         CannedAnswer page =
             CannedAnswer::html(course_link("\xb5\xda"
                                            "1\xbf\xce",
                                            "/Course/CourseDirectory/C1")
                                + course_link("第2课", "/Course/CourseDirectory/C2"));
         page.content_type = "text/html; charset=GBK";
         t.site.set_answer(CourseSite::list_page_target(grade3, maths), page);
     },
     "",
     {"C1", "C2"},
     {"C1", "C2"}},
    {"course_links_without_title_href_or_id",
     [](FaultMatrixTest &t) {
         t.replace_list(course_link(nullptr, "/Course/CourseDirectory/C1")
                        + course_link("第2课", nullptr) + course_link("第2课", "/Course")
                        + course_link("第3课", "/Course/CourseDirectory/C3"));
     },
     "",
     {"C3"},
     {"C3"}},
    {"titles_that_name_paths",
     [](FaultMatrixTest &t) {
         t.replace_list(course_link("../../逃出/去", "/Course/CourseDirectory/C1")
                        + course_link("a\\b:c..", "/Course/CourseDirectory/C2")
                        + course_link("?*?", "/Course/CourseDirectory/C3"));
     },
     "", all_courses, all_courses},
    {"page_count_empty",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("")); }, "",
     all_courses, all_courses},
    {"page_count_negative",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("-4")); }, "",
     all_courses, all_courses},
    {"page_count_not_a_number",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("3页")); }, "",
     all_courses, all_courses},
    {"page_count_far_too_large",
     [](FaultMatrixTest &t) { t.site.set_pager_value(grade3, maths, QString("100000000")); },
     "课程列表的页数不可信：100000000", all_courses, all_courses},
    // The local disk and the download manager.
    {"record_is_a_folder",
     [](FaultMatrixTest &t) { t.replace_file(t.save_folder() + "/ydown.txt", true); },
     "无法读取下载记录：",
     {},
     {}},
    {"subject_folder_is_a_file",
     [](FaultMatrixTest &t) {
         QDir().mkpath(t.save_folder() + "/三年级");
         t.replace_file(t.save_folder() + "/三年级/数学", false);
     },
     "无法创建文件夹：",
     {},
     {}},
    {"save_folder_cannot_be_made",
     [](FaultMatrixTest &t) {
         t.replace_file(t.save_folder() + "/blocked", false);
         t.window.download_path = t.save_folder() + "/blocked/save";
     },
     "无法创建文件夹：",
     {},
     {}},
    // The first course that cannot be started ends the run: every further one would fail the same way.
    {"download_manager_gone",
     [](FaultMatrixTest &t) { t.window.idm = t.save_folder() + "/gone/IDMan.exe"; },
     no_manager,
     {},
     {}},
    {"download_manager_not_a_program",
     [](FaultMatrixTest &t) {
         t.replace_file(t.save_folder() + "/IDMan.exe", false);
         t.window.idm = t.save_folder() + "/IDMan.exe";
     },
     no_manager,
     {},
     {}},
    {"download_manager_exits_non_zero",
     [](FaultMatrixTest &) { qputenv("QUORLEN_IDM_STANDIN_EXIT_CODE", "7"); }, "", all_courses,
     all_courses},
};

TEST_P(FaultMatrixTest, RunGoesOnAndTheRecordStaysWhole)
{
    const FaultCase &fault = GetParam();
    fault.arrange(*this);
    choose(window.radio_3, {window.cb_sx});
    window.btn_down->click();
    qunsetenv("QUORLEN_IDM_STANDIN_EXIT_CODE");

    if (fault.box.isEmpty()) {
        EXPECT_TRUE(answerer.boxes().isEmpty()) << answerer.box_texts().join(" | ").toStdString();
    } else {
        ASSERT_FALSE(answerer.boxes().isEmpty());
        EXPECT_TRUE(answerer.boxes()[0].text.startsWith(fault.box))
            << answerer.boxes()[0].text.toStdString();
        EXPECT_EQ(answerer.boxes()[0].parent, window.btn_down);
    }
    const QStringList lines = console.lines();
    EXPECT_EQ(lines.last(), "爬取完成");
    EXPECT_TRUE(
        lines.value(lines.size() - 2)
            .startsWith(QStringLiteral("本次爬取：交给下载器 %1 个").arg(fault.handed_off.size())))
        << lines.value(lines.size() - 2).toStdString();
    EXPECT_EQ(handed_off_ids(), fault.handed_off);

    if (QFileInfo(save_folder() + "/ydown.txt").isFile()) {
        const QByteArray content = record();
        ASSERT_TRUE(content.startsWith(earlier_record));
        QStringList new_ids;
        for (const QByteArray &line :
             from_text_mode(content.mid(earlier_record.size())).split('\n')) {
            if (line.isEmpty())
                continue;
            new_ids << QString::fromUtf8(line).right(2);
        }
        const QByteArray added = content.mid(earlier_record.size());
        EXPECT_TRUE(added.isEmpty() || added.endsWith(text_mode_line_end()));
        EXPECT_EQ(new_ids, fault.recorded);
    } else {
        EXPECT_TRUE(fault.recorded.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
