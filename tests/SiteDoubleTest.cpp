/*
 * Runs the local test servers against real clients and checks what arrives over the connection. A
 * CourseSite is first given its answers, faults or catalog, then asked over HTTP, and the
 * catalog's pages are read with the program's own parsers, each page giving the address of the
 * next. Other cases look at the servers' lifetime: how they end while a client is still connected,
 * how connections are counted and closed, and that a port in use is refused. Each test builds its
 * own server, and a result must be checked before it is dereferenced, since it is empty when no
 * answer came.
 */
#include "CourseLink.h"
#include "CourseSite.h"
#include "HtmlDocument.h"
#include "JsonValue.h"
#include "QStringPrinter.h"
#include "SilentPort.h"
#include "VideoLocation.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <thread>

using namespace site_double;

namespace {

const QString grade = QStringLiteral("13256AE8-B7BD-426A-810E-5F5D06950F35");
const QString subject = QStringLiteral("BCE35979-BF9D-4F44-9797-7D6919D6C697");

// Makes a new client for each call, so no connection is shared between fetches. With decompress
// false the body is the bytes as sent; with true the client inflates them according to
// Content-Encoding. The target is a path, as the client already has the base address.
httplib::Result fetch(const CourseSite &site, const QString &target, bool decompress,
                      const httplib::Headers &headers = {})
{
    httplib::Client client(site.base_url().toStdString());
    client.set_decompress(decompress);
    return client.Get(target.toStdString(), headers);
}

// The result must hold an answer; the body is read as UTF-8.
QString text_of(const httplib::Result &result)
{
    return QString::fromStdString(result->body);
}

} // namespace

TEST(SiteDoubleTest, BodiesLeaveExactlyAsGiven)
{
    CourseSite site;
    // 4026 bytes, nearly all the same letter, so any compression on the way would shorten the body
    // visibly.
    const QByteArray plain = QByteArray("<html><body>") + QByteArray(4000, 'a') + "</body></html>";
    site.set_answer("/plain", CannedAnswer::html(plain));
    site.set_answer("/packed", CannedAnswer::gzipped(plain, "text/html"));
    const httplib::Headers accepts_compression{{"Accept-Encoding", "gzip, deflate, br"}};

    // A compressible text page that the client would take compressed goes out as it is.
    const auto text = fetch(site, "/plain", false, accepts_compression);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->has_header("Content-Encoding"));
    EXPECT_EQ(QByteArray::fromStdString(text->body), plain);

    // A gzip answer is compressed exactly once: its bytes arrive unchanged, and one
    // inflation gives the plain body back.
    const auto raw = fetch(site, "/packed", false, accepts_compression);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(raw->get_header_value_count("Content-Encoding"), 1u);
    // Compares with a second packing of the same input, so it relies on gzipped giving the same
    // bytes each time.
    EXPECT_EQ(QByteArray::fromStdString(raw->body), CannedAnswer::gzipped(plain, "text/html").body);
    const auto inflated = fetch(site, "/packed", true, accepts_compression);
    ASSERT_TRUE(inflated);
    EXPECT_EQ(QByteArray::fromStdString(inflated->body), plain);
}

// The catalog's pages, read the way the program reads the real site, lead from the list
// to the video file.
TEST(SiteDoubleTest, CatalogFollowsTheCourseSiteContract)
{
    CourseSite site;
    // The title has a leading space, angle brackets, both kinds of quotes and an ampersand: it
    // comes back equal only if the page escapes it and the parser undoes exactly that.
    const Course tricky{QStringLiteral("C-1"), QStringLiteral(" 语文 <第1课> \"春\" & 'x'?"), {}};
    const Course plain{QStringLiteral("C-2"), QStringLiteral("数学"), QStringLiteral("V-2")};
    const Course later{QStringLiteral("C-3"), QStringLiteral("英语"), {}};
    // Each inner list is one page of the subject, hence the "2" expected in data-maxpages below.
    site.add_subject(grade, subject, {{tricky, plain}, {later}});
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: 2 bytes and the 5 of "video" make 7.
    const QByteArray media = QByteArray("\x00\x01video", 7);
    site.set_media_bytes(media);

    struct ListedPage {
        std::optional<int> index;
        QStringList titles;
        QStringList ids;
    };
    // No index asks for the first page. Index 3 is past the last: it lists nothing, but its pager
    // still tells 2 pages.
    const ListedPage pages[] = {
        {std::nullopt, {tricky.title, plain.title}, {tricky.id, plain.id}},
        {2, {later.title}, {later.id}},
        {3, {}, {}},
    };
    for (const ListedPage &expected : pages) {
        const auto answer =
            fetch(site, CourseSite::list_page_target(grade, subject, expected.index), true);
        ASSERT_TRUE(answer);
        const HtmlDocument page = HtmlDocument::parse(text_of(answer));
        QStringList titles;
        QStringList ids;
        for (const HtmlElement &link :
             page.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"))) {
            titles.append(link.attribute("title"));
            // A link without a course id becomes "?", which fails the comparison by name instead
            // of reading an empty optional.
            ids.append(course_link::course_id(link.attribute("href")).value_or("?"));
        }
        EXPECT_EQ(titles, expected.titles);
        EXPECT_EQ(ids, expected.ids);
        const auto pager =
            page.find_first("div", ElementCondition::attribute_present("data-maxpages"));
        ASSERT_TRUE(pager);
        EXPECT_EQ(pager->attribute("data-maxpages"), "2");
    }

    // Follows each course from its page to the play link, the video id, the video information and
    // the file, so every step uses what the one before it gave.
    for (const Course &course : {tricky, plain, later}) {
        SCOPED_TRACE(course.id.toStdString());
        const auto course_answer = fetch(site, "/Course/CourseDirectory/" + course.id, true);
        ASSERT_TRUE(course_answer);
        const HtmlDocument course_page = HtmlDocument::parse(text_of(course_answer));
        const auto play_link =
            course_page.find_first("a", ElementCondition::attribute_equals("id", "unloginplay"));
        ASSERT_TRUE(play_link);

        const auto play_answer = fetch(site, play_link->attribute("href"), true);
        ASSERT_TRUE(play_answer);
        const auto video_id = video_location::video_id(HtmlDocument::parse(text_of(play_answer)));
        ASSERT_EQ(video_id, site.video_id(course.id));

        const auto information = fetch(site, "/Home/GetVideo/" + *video_id, true);
        ASSERT_TRUE(information);
        const QString mp4 =
            video_location::mp4_address(JsonValue::parse_without_parentheses(text_of(information)));
        EXPECT_EQ(mp4, site.mp4_url(course.id));

        // The mp4 address is absolute; cutting off the base leaves the path that fetch expects.
        const auto file = fetch(site, mp4.mid(site.base_url().size()), true);
        ASSERT_TRUE(file);
        EXPECT_EQ(QByteArray::fromStdString(file->body), media);
    }
    EXPECT_EQ(site.video_id(plain.id), "V-2");
}

TEST(SiteDoubleTest, StopsWhileARequestIsHeldBack)
{
    auto site = std::make_unique<CourseSite>();
    site->set_fault("/hang", Fault::never_answer());

    // Starts as true, so the final check passes only if the thread's request came back without an
    // answer.
    bool answered = true;
    // The base address is copied into the thread, because the site is destroyed while the thread
    // still runs; answered is shared, and read only after the join.
    std::thread client([&, base = site->base_url().toStdString()] {
        httplib::Client held(base);
        answered = static_cast<bool>(held.Get("/hang"));
    });
    const QDeadlineTimer deadline(10000);
    // Waits until the request is really held, for at most ten seconds; ending an idle site would
    // not show what this test is about.
    while (site->requested_targets().isEmpty() && !deadline.hasExpired())
        QThread::msleep(5);
    const bool requested = !site->requested_targets().isEmpty();
    // The site must end before the join: the client is waiting for an answer that never comes, and
    // it is the site's end that lets it go.
    site.reset();
    client.join();
    EXPECT_TRUE(requested) << "the request never reached the site";
    EXPECT_FALSE(answered);
}

// A client that keeps its connection carries every request on it, until the site is told to
// close every connection: then each answer says so, and each request comes on a connection
// of its own.
TEST(SiteDoubleTest, ClosesEveryConnectionWhenTold)
{
    CourseSite site;
    site.set_answer("/page", CannedAnswer::html("<html><body>page</body></html>"));
    httplib::Client client(site.base_url().toStdString());
    client.set_keep_alive(true);

    for (int i = 0; i < 2; ++i) {
        const auto kept = client.Get("/page");
        ASSERT_TRUE(kept);
        EXPECT_NE(kept->get_header_value("Connection"), "close");
    }
    EXPECT_EQ(site.connections(), 1);

    site.close_every_connection();
    for (int i = 0; i < 3; ++i) {
        const auto closed = client.Get("/page");
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->get_header_value("Connection"), "close");
        EXPECT_EQ(closed->body, "<html><body>page</body></html>");
    }
    // The first of them still came on the kept connection, which its answer closed.
    EXPECT_EQ(site.connections(), 3);
}

TEST(SiteDoubleTest, RefusesAPortInUse)
{
    const CourseSite first;
    // The first site stays alive through this line and so holds its port; the second must throw
    // from its constructor instead of sharing it.
    EXPECT_THROW(CourseSite second(first.port()), std::runtime_error);
}

// A client in the test's own thread connects but sends its request only from the event loop,
// which the port's end holds up: the port must not wait for that request.
TEST(SilentPortTest, EndsWhileAConnectionHasNotSentItsRequest)
{
    auto silent = std::make_unique<SilentPort>();
    const loopback_socket::Socket client = loopback_socket::open_tcp();
    loopback_socket::connect(client, silent->port());
    const QDeadlineTimer accepted(10000);
    // The connection has to be accepted before the port ends, or there would be no open connection
    // for its end to deal with.
    while (silent->connections().empty() && !accepted.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(silent->connections().size(), 1u);

    // Ends the port while the client's socket is still open and has sent nothing. Closing the
    // client first would end the connection from its side, and the port would have nothing left to
    // wait for.
    silent.reset();
    loopback_socket::close(client);
}
