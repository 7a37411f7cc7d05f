#include "HttpClient.h"

#include "BlockingGet.h"
#include "CourseSite.h"
#include "QStringPrinter.h"
#include "SilentPort.h"
#include "UnacceptingPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

using namespace site_double;
using namespace std::chrono_literals;

namespace {

const QByteArray user_agent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/72.0.3626.81 Safari/537.36";
const QByteArray accept_value =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8,"
    "application/signed-exchange;v=b3;q=0.9";
const HeaderFields page_fields = {{"User-Agent", user_agent}, {"Accept", accept_value}};

FetchLimits quick_limits()
{
    FetchLimits limits;
    // Shorter than the stall limit, whose clock also runs while connecting.
    limits.connect_timeout = 200ms;
    limits.stall_timeout = 400ms;
    limits.deadline = 1s;
    limits.max_redirects = 3;
    limits.max_body_bytes = 1024LL * 1024;
    return limits;
}

// The field names, lower case, comma-separated.
std::string header_names(const LoggedRequest &request)
{
    QByteArrayList names;
    for (const auto &field : request.headers)
        names.append(field.first.toLower());
    return names.join(',').toStdString();
}

} // namespace

TEST(HttpClientTest, SendsExactlyTheGivenHeaderFields)
{
    CourseSite site;
    site.set_answer("/start", CannedAnswer::redirect("/page"));
    site.set_answer("/page", CannedAnswer::html("page"));

    http_get(site.url("/start"), page_fields, quick_limits());
    http_get(site.url("/page"), {{"User-Agent", user_agent}}, quick_limits());

    const QVector<LoggedRequest> requests = site.requests();
    ASSERT_EQ(requests.size(), 3);
    // The redirected request carries the same fields: no Referer, no Cookie.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(header_names(requests[i]), "accept,accept-encoding,host,user-agent");
        EXPECT_EQ(requests[i].header("User-Agent"), user_agent);
        EXPECT_EQ(requests[i].header("Accept"), accept_value);
    }
    // Without an Accept from the caller, curl does not put in its own.
    EXPECT_EQ(header_names(requests[2]), "accept-encoding,host,user-agent");
}

TEST(HttpClientTest, ReturnsTheFinalAnswerWhateverItsStatus)
{
    CourseSite site;
    const QByteArray page = QStringLiteral("<p>第一课</p>").toUtf8().repeated(200);
    site.set_answer("/moved", CannedAnswer::redirect("/landing", 301));
    site.set_answer("/landing", CannedAnswer::html(page));
    site.set_answer("/missing", CannedAnswer::html("<h1>not here</h1>", 404));
    site.set_answer("/broken", CannedAnswer::html("<h1>oops</h1>", 500));
    site.set_answer("/packed", CannedAnswer::gzipped(page, "text/html; charset=utf-8"));

    struct Case {
        const char *target;
        long status;
        QByteArray body;
    };
    const Case cases[] = {
        {"/moved", 200, page},
        {"/missing", 404, "<h1>not here</h1>"},
        {"/broken", 500, "<h1>oops</h1>"},
        {"/packed", 200, page},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const HttpResponse response = http_get(site.url(c.target), page_fields, quick_limits());
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST(HttpClientTest, SlowButSteadyBodyIsNotAStall)
{
    CourseSite site;
    site.set_fault("/steady", Fault::drip("steady body", 40ms));
    // The whole body takes longer than the stall limit, but no pause reaches it.
    EXPECT_EQ(http_get(site.url("/steady"), page_fields, quick_limits()).body, "steady body");
}

// Whatever runs in the wait after the answer has come (at its longest a nested run started
// from a timer) does not turn the answer into a stall.
TEST(HttpClientTest, AnswerThatCameIsNoStallHoweverLongTheWaitGoesOn)
{
    CourseSite site;
    site.set_answer("/page", CannedAnswer::html("whole page"));
    const FetchLimits limits = quick_limits();
    HttpSession session;
    const auto wait_on_after_the_answer = [&limits](const WaitDone &done) {
        run_events_until(done);
        // The stall watch falls due while the wait still runs.
        QThread::msleep(static_cast<unsigned long>(limits.stall_timeout.count()) + 100);
        QCoreApplication::processEvents();
    };

    EXPECT_EQ(
        blocking_get(session, site.url("/page"), page_fields, limits, wait_on_after_the_answer)
            .body,
        "whole page");
}

// Each way of getting no usable answer has its own reason for the user, and says whether
// another try could get the answer.
TEST(HttpClientTest, NetworkFaultsEndInFetchError)
{
    CourseSite site;
    site.set_fault("/hang", Fault::never_answer());
    site.set_fault("/drip", Fault::drip("too slow", 800ms));
    // Every byte comes well within the stall limit, the whole body not within the deadline.
    site.set_fault("/trickle", Fault::drip(QByteArray(30, 'x'), 100ms));
    site.set_fault("/cut", Fault::cut_off("<html><body>half", 10000));
    site.set_fault("/loop", Fault::redirect_loop());
    site.set_fault("/huge", Fault::huge_body(2LL * 1024 * 1024));
    site.set_fault("/bomb", Fault::gzip_bomb(8LL * 1024 * 1024));
    CannedAnswer not_gzip = CannedAnswer::html("<html>plain text</html>");
    not_gzip.gzip_encoded = true;
    site.set_answer("/not-gzip", not_gzip);
    const UnacceptingPort full_queue;
    const SilentPort silent;
    const QString closed_port = [] {
        const CourseSite gone;
        return gone.base_url();
    }();
    // A label longer than the 63 characters a host name may have: the resolver refuses it
    // without asking the network.
    const QString unknown_host = "http://" + QString(64, 'q') + ".invalid/";

    struct Case {
        QString url;
        QString reason;
        FetchFailure failure;
    };
    const Case cases[] = {
        {unknown_host, "找不到服务器", FetchFailure::NoAnswer},
        {closed_port + "/", "无法连接服务器", FetchFailure::NoAnswer},
        {QStringLiteral("http://127.0.0.1:%1/").arg(full_queue.port()), "连接超时",
         FetchFailure::NoAnswer},
        {site.url("/hang"), "服务器长时间没有响应", FetchFailure::NoAnswer},
        {site.url("/drip"), "服务器长时间没有响应", FetchFailure::NoAnswer},
        {site.url("/cut"), "服务器在传输中断开了连接", FetchFailure::NoAnswer},
        {QStringLiteral("http://127.0.0.1:%1/").arg(silent.port()), "服务器没有返回任何内容",
         FetchFailure::NoAnswer},
        {site.url("/trickle"), "服务器1秒内没有传完页面", FetchFailure::WouldRepeat},
        {site.url("/loop"), "重定向次数过多", FetchFailure::WouldRepeat},
        {site.url("/huge"), "页面内容超过 1 MiB", FetchFailure::WouldRepeat},
        {site.url("/bomb"), "页面内容超过 1 MiB", FetchFailure::WouldRepeat},
        {site.url("/not-gzip"), "页面内容无法解压", FetchFailure::WouldRepeat},
        {"ftp://127.0.0.1/file", "网址无效", FetchFailure::WouldRepeat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        try {
            http_get(c.url, page_fields, quick_limits());
            ADD_FAILURE() << "no FetchError";
        } catch (const FetchError &error) {
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.url(), c.url);
            EXPECT_EQ(error.failure(), c.failure);
        }
    }
}
