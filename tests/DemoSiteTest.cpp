/*
 * Reads the demo site as the crawler would and checks that its lists, courses and videos hold
 * together. The helpers follow one path, from list page to course page, play page, video
 * information and finally the MP4 address, and both groups of tests share them. The catalog tests
 * fill a site inside the test process. The program tests start the demo site as a child process,
 * read its address from its standard output and then use the same helpers over that address, so a
 * start has to come before the address is asked for.
 */
#include "BlockingGet.h"
#include "CourseLink.h"
#include "CourseSite.h"
#include "DemoCatalog.h"
#include "FileServer.h"
#include "HtmlDocument.h"
#include "HttpClient.h"
#include "JsonValue.h"
#include "Mp4Boxes.h"
#include "QStringPrinter.h"
#include "SampleVideo.h"
#include "SiteIdentifiers.h"
#include "VideoLocation.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using namespace demo_site;
using site_double::CourseSite;

namespace {

QByteArray fetch(const QString &url)
{
    // The status is dropped, so an error page's body comes back like any other. A fetch that gets
    // no answer throws FetchError, which the check after the program's end relies on.
    return http_get(url, {}).body;
}

HtmlDocument fetch_page(const QString &url)
{
    return HtmlDocument::parse(QString::fromUtf8(fetch(url)));
}

// One list page as read: ids and titles run in parallel, one entry per course link. The page count
// stays text, as the attribute gives it, and is empty when the page has no pager.
struct ListedPage {
    QStringList ids;
    QStringList titles;
    QString page_count;
};

ListedPage read_list_page(const QString &url)
{
    const HtmlDocument page = fetch_page(url);
    ListedPage listed;
    for (const HtmlElement &link :
         page.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"))) {
        // A link without a course id still adds an entry, an empty one, so it counts in the size
        // checks and then fails the id pattern.
        listed.ids.append(course_link::course_id(link.attribute("href")).value_or(QString()));
        listed.titles.append(course_link::clean_title(link.attribute("title")));
    }
    if (const auto pager =
            page.find_first("div", ElementCondition::attribute_present("data-maxpages")))
        listed.page_count = pager->attribute("data-maxpages");
    return listed;
}

// From a course page to the video file, the way the program goes.
QString video_address(const QString &base_url, const QString &course_id,
                      QByteArray *video_information = nullptr)
{
    const HtmlDocument course_page = fetch_page(base_url + "/Course/CourseDirectory/" + course_id);
    const auto play_link =
        course_page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
    // A missing step ends the walk with an empty address instead of reading through an empty
    // optional.
    if (!play_link)
        return {};
    const auto video_id =
        video_location::video_id(fetch_page(base_url + play_link->attribute("href")));
    if (!video_id)
        return {};
    // The raw answer goes to the caller before parsing, because parsing drops the parentheses that
    // one test looks for.
    const QByteArray information = fetch(base_url + "/Home/GetVideo/" + *video_id);
    if (video_information)
        *video_information = information;
    return video_location::mp4_address(
        JsonValue::parse_without_parentheses(QString::fromUtf8(information)));
}

} // namespace

// Every grade and subject the site knows, also those the window offers no box for in a
// grade, lists its courses on every page; no two courses of the site share an id, and no
// two of a subject share a file name.
TEST(DemoCatalogTest, EveryGradeAndSubjectListsDistinctCourses)
{
    CourseSite site;
    // Two pages of three courses for each grade and subject, which gives the 6 in the counts
    // below.
    fill_site(site, {2, 3});

    QSet<QString> site_ids;
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
    for (const Grade &grade : grades()) {
        for (const Subject &subject : subjects()) {
            SCOPED_TRACE((grade.name + subject.name).toStdString());
            QSet<QString> subject_titles;
            // The first page is asked for without a page number, the second with one, so both
            // forms of the list address are covered.
            for (const std::optional<int> page_index :
                 {std::optional<int>(), std::optional<int>(2)}) {
                const ListedPage page = read_list_page(
                    site.url(CourseSite::list_page_target(grade.guid, subject.guid, page_index)));
                EXPECT_EQ(page.page_count, "2");
                ASSERT_EQ(page.ids.size(), 3);
                for (const QString &id : page.ids) {
                    EXPECT_TRUE(guid.match(id).hasMatch()) << id.toStdString();
                    site_ids.insert(id);
                }
                for (const QString &title : page.titles)
                    subject_titles.insert(title);
            }
            // A set drops repeats: two equal titles among the 2 x 3 courses would leave 5. The
            // titles are compared after cleaning, so two that differ only in what cleaning removes
            // count as equal.
            EXPECT_EQ(subject_titles.size(), 6);
        }
    }
    EXPECT_EQ(site_ids.size(), grades().size() * subjects().size() * 6);
}

TEST(DemoCatalogTest, EveryCourseLeadsToTheSampleVideo)
{
    CourseSite site;
    fill_site(site, {1, 2});
    // A file that players open: an MP4 starts with its "ftyp" box.
    ASSERT_EQ(sample_video().mid(4, 4), "ftyp");

    const Grade &grade = grades().at(8);
    const Subject &subject = subjects().at(13);
    const ListedPage page =
        read_list_page(site.url(CourseSite::list_page_target(grade.guid, subject.guid)));
    ASSERT_EQ(page.ids.size(), 2);
    QSet<QString> addresses;
    for (const QString &id : page.ids) {
        SCOPED_TRACE(id.toStdString());
        QByteArray information;
        const QString address = video_address(site.base_url(), id, &information);
        EXPECT_TRUE(information.startsWith('(') && information.endsWith(')'));
        EXPECT_EQ(fetch(address), sample_video());
        addresses.insert(address);
    }
    // The videos have the same bytes, so only the addresses can show that each course has its own.
    EXPECT_EQ(addresses.size(), 2);
}

// Holds one child process at a time. A test may start it again once the previous run has ended.
class DemoSiteProgramTest : public ::testing::Test {
protected:
    ~DemoSiteProgramTest() override
    {
        // An assertion that fails leaves the test with the program still running; it is ended and
        // waited for here, before QProcess is destroyed.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void start(const QStringList &arguments)
    {
        program.start(QStringLiteral(QUORLEN_DEMO_SITE), arguments);
        // A failed assertion leaves only this helper, not the test. The test then goes on and
        // stops at its own check, for example on an empty address.
        ASSERT_TRUE(program.waitForStarted());
    }

    // The address the started program announces, empty when it announces none.
    QString announced_address()
    {
        if (!program.waitForReadyRead(10000))
            return {};
        const QString announcement = QString::fromUtf8(program.readLine());
        return QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:[0-9]+"))
            .match(announcement)
            .captured();
    }

    // The exit code once the program has ended by itself; -1 when it does not end.
    int exit_code()
    {
        // Ask once per run: waitForFinished also returns false for a process already seen to
        // finish. A crash or a death by signal gives -1 too.
        if (!program.waitForFinished(10000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        return program.exitCode();
    }

    QProcess program;
};

TEST_F(DemoSiteProgramTest, ServesOnItsAnnouncedAddressUntilTerminated)
{
    // Port 0 lets the system pick a free port, so the address has to be read from the
    // announcement.
    start({"--port", "0", "--pages-per-subject", "2", "--courses-per-page", "1"});
    const QString base_url = announced_address();
    ASSERT_FALSE(base_url.isEmpty());

    const Grade &grade = grades().at(0);
    const Subject &subject = subjects().at(0);
    const ListedPage first =
        read_list_page(base_url + CourseSite::list_page_target(grade.guid, subject.guid));
    const ListedPage second =
        read_list_page(base_url + CourseSite::list_page_target(grade.guid, subject.guid, 2));
    EXPECT_EQ(first.page_count, "2");
    ASSERT_EQ(first.ids.size(), 1);
    ASSERT_EQ(second.ids.size(), 1);
    EXPECT_NE(first.ids, second.ids);
    EXPECT_EQ(fetch(video_address(base_url, second.ids.first())), sample_video());

#ifdef Q_OS_WIN
    // A console program on Windows gets no SIGTERM; the system ends it.
    program.kill();
    EXPECT_TRUE(program.waitForFinished(10000));
#else
    program.terminate();
    // Code 0 shows that the program handles SIGTERM and leaves normally; killed by the signal, it
    // would give -1.
    EXPECT_EQ(exit_code(), 0);
#endif
    EXPECT_THROW(fetch(base_url + "/Course/Index"), FetchError);
}

// For watching a download manager at work: every video is as large as asked, a whole MP4 to
// the downloader's check, served in ranges (to the last byte and no further), each connection
// held to the rate: at 64 KiB/s, a range of 16 KiB comes in two parts, each after a pause.
TEST_F(DemoSiteProgramTest, ServesLargeVideosSlowlyInRanges)
{
    start({"--port", "0", "--pages-per-subject", "1", "--courses-per-page", "1", "--video-mib", "5",
           "--rate-kib", "64"});
    const QString base_url = announced_address();
    ASSERT_FALSE(base_url.isEmpty());
    const Grade &grade = grades().at(3);
    const Subject &subject = subjects().at(2);
    const ListedPage page =
        read_list_page(base_url + CourseSite::list_page_target(grade.guid, subject.guid));
    ASSERT_EQ(page.ids.size(), 1);
    const QString address = video_address(base_url, page.ids.first());
    ASSERT_FALSE(address.isEmpty());

    const qint64 size = qint64{5} * 1024 * 1024;
    QByteArray video = padded_sample_video(size);
    ASSERT_EQ(video.size(), size);
    QBuffer file(&video);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(mp4_shape(file), Mp4Shape::Whole);

    // A site that sent the whole file at this rate would take over a minute.
    FetchLimits limits;
    // The whole video takes 5120 / 64 = 80 seconds, so an answer that ignores the range runs into
    // this deadline.
    limits.deadline = std::chrono::seconds(10);
    const auto ranged_get = [&](const QByteArray &range) {
        return http_get(address, {{"Range", "bytes=" + range}}, limits);
    };
    constexpr int range = 16 * 1024;
    QElapsedTimer held;
    held.start();
    // Both ends of a range are inclusive: 0-16383 is 16384 bytes.
    const HttpResponse first = ranged_get("0-" + QByteArray::number(range - 1));
    const HttpResponse last = ranged_get(QByteArray::number(size - range) + "-");
    // Taken before the checks and the refused range, so it covers just the two ranges: two parts
    // each, four pauses. A slow machine can only lengthen it.
    const qint64 held_ms = held.elapsed();
    EXPECT_EQ(first.status, 206);
    EXPECT_EQ(first.body, video.left(range));
    EXPECT_EQ(last.status, 206);
    EXPECT_EQ(last.body, video.right(range));
    // The last byte is number 5242879, so a range from 5242880 starts just past the end.
    EXPECT_EQ(ranged_get(QByteArray::number(size) + "-").status, 416);
    EXPECT_GE(held_ms, 4 * FileServer::pause.count());
}

TEST_F(DemoSiteProgramTest, RefusesWhatItCannotServe)
{
    struct Case {
        QStringList arguments;
        int exit_code;
        const char *message;
    };
    // Keeps its port taken until the test ends, for the case that cannot listen.
    CourseSite occupant;
    // Exit code 2 stands for an argument out of range or not a number, 1 for a port that cannot be
    // opened.
    const Case cases[] = {
        {{"--pages-per-subject", "0"}, 2, "--pages-per-subject takes a whole number from 1 to 50"},
        {{"--courses-per-page", "four"}, 2, "--courses-per-page takes a whole number from 1 to 20"},
        {{"--port", "70000"}, 2, "--port takes a whole number from 0 to 65535"},
        {{"--video-mib", "1025"}, 2, "--video-mib takes a whole number from 1 to 1024"},
        {{"--rate-kib", "0"}, 2, "--rate-kib takes a whole number from 1 to 102400"},
        {{"--port", QString::number(occupant.port())}, 1, "cannot listen on 127.0.0.1:"},
    };
    for (const Case &test_case : cases) {
        SCOPED_TRACE(test_case.arguments.join(' ').toStdString());
        start(test_case.arguments);
        // Waiting for the end comes first: the output is then complete, and the process is free
        // for the next case.
        EXPECT_EQ(exit_code(), test_case.exit_code);
        EXPECT_TRUE(program.readAllStandardError().contains(test_case.message));
        // A refused start announces nothing, so a reader of standard output never gets an address
        // that is not served.
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}
