#include "RetryingGet.h"

#include "BlockingGet.h"
#include "ConsoleCapture.h"
#include "CourseSite.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace site_double;
using namespace std::chrono_literals;

namespace {

FetchLimits quick_limits()
{
    FetchLimits limits;
    // Short limits, so that a request that hangs fails the test soon.
    limits.connect_timeout = 200ms;
    limits.stall_timeout = 400ms;
    limits.max_redirects = 3;
    return limits;
}

const HeaderFields no_fields;

// The program's own schedule and limit, on a clock that skips every pause.
HttpResponse get_skipping(const QString &url, const RetryPolicy &policy = {})
{
    ManualClock clock(ManualClock::Mode::Skipping);
    return http_get_retrying(url, no_fields, quick_limits(), policy, clock);
}

// A fetch on a clock the test moves, with what it announces in the status bar.
struct ClockedFetch {
    explicit ClockedFetch(const QString &url, const RetryPolicy &policy = {})
    {
        http_get_retrying(
            session, url, no_fields, quick_limits(), policy, clock, &context,
            [this](const QString &text) { waits << text; },
            [this](HttpResult answer) { result = std::move(answer); });
    }
    // Runs the events until the fetch waits for its next try, or has ended.
    void until_waiting() const
    {
        run_events_until([this] { return clock.pending() > 0 || result.has_value(); });
    }

    ManualClock clock;
    HttpSession session;
    QObject context;
    QStringList waits;
    std::optional<HttpResult> result;
};

} // namespace

TEST(RetryPolicyTest, ConnectionLostOnceIsTriedAgainAndAnnounced)
{
    CourseSite site;
    site.set_answer("/page", CannedAnswer::html("whole page"));
    site.set_fault_once("/page", Fault::cut_off("<html>", 500));
    ConsoleCapture console;

    EXPECT_EQ(get_skipping(site.url("/page")).body, "whole page");
    EXPECT_EQ(site.requested_targets(), QStringList({"/page", "/page"}));
    EXPECT_EQ(
        console.lines(),
        QStringList{"读取失败（服务器在传输中断开了连接），1秒后第1次重试：" + site.url("/page")});
}

// 1 s, 3 s, 10 s, 30 s, then every minute, until half an hour has passed without an answer;
// the last pause ends at the limit, and the last try's failure is the fetch's.
TEST(RetryPolicyTest, NoAnswerIsTriedOnTheGrowingScheduleUntilTheLimit)
{
    CourseSite site;
    site.set_fault("/page", Fault::cut_off("<html>", 500));
    ConsoleCapture console;
    ManualClock clock(ManualClock::Mode::Skipping);

    try {
        http_get_retrying(site.url("/page"), no_fields, quick_limits(), {}, clock);
        ADD_FAILURE() << "no FetchError";
    } catch (const FetchError &error) {
        EXPECT_EQ(error.reason(), "服务器在传输中断开了连接");
        EXPECT_EQ(error.failure(), FetchFailure::NoAnswer);
    }

    EXPECT_EQ(clock.elapsed(), 30min);
    QStringList pauses{"1秒", "3秒", "10秒", "30秒"};
    for (int minute = 0; minute < 29; ++minute)
        pauses << "1分钟";
    pauses << "16秒";
    QStringList expected;
    for (int retry = 0; retry < pauses.size(); ++retry)
        expected << QString("读取失败（服务器在传输中断开了连接），%1后第%2次重试：%3")
                        .arg(pauses[retry])
                        .arg(retry + 1)
                        .arg(site.url("/page"));
    EXPECT_EQ(console.lines(), expected);
    EXPECT_EQ(site.requests().size(), pauses.size() + 1);
}

// No try comes before its pause is over on the clock; the status bar says how long the
// fetch has waited, in whole seconds and then whole minutes. The first answer ends it.
TEST(RetryPolicyTest, EachTryWaitsForItsPauseOnTheClock)
{
    CourseSite site;
    site.set_fault("/page", Fault::cut_off("<html>", 500));
    ClockedFetch fetch(site.url("/page"));

    for (const auto pause : {1000ms, 3000ms, 10000ms, 30000ms, 60000ms}) {
        fetch.until_waiting();
        const int tries = site.requests().size();
        fetch.clock.advance(pause - 1ms);
        EXPECT_EQ(fetch.clock.pending(), 1u);
        fetch.clock.advance(1ms);
        run_events_until([&] { return site.requests().size() > tries; });
    }
    fetch.until_waiting();
    site.clear_target("/page");
    site.set_answer("/page", CannedAnswer::html("back"));
    fetch.clock.advance_to_next_timer();
    run_events_until([&] { return fetch.result.has_value(); });

    ASSERT_TRUE(std::holds_alternative<HttpResponse>(*fetch.result));
    EXPECT_EQ(std::get<HttpResponse>(*fetch.result).body, "back");
    EXPECT_EQ(fetch.waits,
              QStringList(
                  {"网络中断，1秒后重试", "网络中断，3秒后重试（已等待1秒）",
                   "网络中断，10秒后重试（已等待4秒）", "网络中断，30秒后重试（已等待14秒）",
                   "网络中断，1分钟后重试（已等待44秒）", "网络中断，1分钟后重试（已等待1分钟）"}));
}

struct NotNowCase {
    const char *name;
    int status;
    QByteArray retry_after;
    // The pause before the second try, as the console announces it.
    QString pause;
};

void PrintTo(const NotNowCase &c, std::ostream *out)
{
    *out << c.name;
}

class NotNowTest : public ::testing::TestWithParam<NotNowCase> {};

// A server that answers "not now" is asked again after the wait it asks for, at most five
// minutes, or after the schedule's pause; then the page it gives is the answer.
TEST_P(NotNowTest, IsAskedAgainAfterItsWait)
{
    const NotNowCase &c = GetParam();
    CourseSite site;
    CannedAnswer busy = CannedAnswer::html("<h1>busy</h1>", c.status);
    busy.retry_after = c.retry_after;
    site.set_answer("/page", busy);
    ConsoleCapture console;
    ClockedFetch fetch(site.url("/page"));

    fetch.until_waiting();
    site.set_answer("/page", CannedAnswer::html("the page"));
    fetch.clock.advance_to_next_timer();
    run_events_until([&] { return fetch.result.has_value(); });

    ASSERT_TRUE(std::holds_alternative<HttpResponse>(*fetch.result));
    EXPECT_EQ(std::get<HttpResponse>(*fetch.result).body, "the page");
    EXPECT_EQ(site.requests().size(), 2);
    EXPECT_EQ(console.lines(),
              QStringList{QString("读取失败（网站答复 %1（%2）），%3后第1次重试：%4")
                              .arg(c.status)
                              .arg(c.status == 429       ? "请求太多"
                                       : c.status == 502 ? "网关出错"
                                       : c.status == 503 ? "服务器繁忙"
                                                         : "网关超时")
                              .arg(c.pause, site.url("/page"))});
    EXPECT_EQ(fetch.waits, QStringList{"网站繁忙，" + c.pause + "后重试"});
}

INSTANTIATE_TEST_SUITE_P(RetryPolicyTest, NotNowTest,
                         ::testing::Values(NotNowCase{"busy_for_5_seconds", 503, "5", "5秒"},
                                           NotNowCase{"busy_for_a_day", 503, "86400", "5分钟"},
                                           NotNowCase{"busy_until_a_date", 503,
                                                      "Thu, 31 Dec 2099 23:59:59 GMT", "5分钟"},
                                           NotNowCase{"busy_without_a_wait", 503, {}, "1秒"},
                                           NotNowCase{"too_many_requests", 429, "7", "7秒"},
                                           NotNowCase{"bad_gateway", 502, {}, "1秒"},
                                           NotNowCase{"gateway_timeout", 504, "2", "2秒"}),
                         [](const ::testing::TestParamInfo<NotNowCase> &info) {
                             return info.param.name;
                         });

// Still busy once the limit has passed: the page is read as the server gave it.
TEST(RetryPolicyTest, NotNowPastTheLimitIsTheAnswer)
{
    CourseSite site;
    CannedAnswer busy = CannedAnswer::html("<h1>busy</h1>", 503);
    busy.retry_after = "5";
    site.set_answer("/page", busy);
    RetryPolicy policy;
    policy.give_up_after = 12s;

    const HttpResponse response = get_skipping(site.url("/page"), policy);

    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, "<h1>busy</h1>");
    // At 0, 5, 10 and 12 seconds.
    EXPECT_EQ(site.requests().size(), 4);
}

// An answer with another status is an answer; a failure that another try would only repeat is
// reported at once.
TEST(RetryPolicyTest, AnswersAndRepeatableFailuresAreNotTriedAgain)
{
    CourseSite site;
    site.set_answer("/broken", CannedAnswer::html("<h1>500</h1>", 500));
    site.set_answer("/gone", CannedAnswer::html("<h1>404</h1>", 404));
    site.set_fault("/loop", Fault::redirect_loop());
    ConsoleCapture console;

    EXPECT_EQ(get_skipping(site.url("/broken")).status, 500);
    EXPECT_EQ(get_skipping(site.url("/gone")).status, 404);
    EXPECT_THROW(get_skipping(site.url("/loop")), FetchError);

    // The first request and the three redirects curl follows: one try.
    EXPECT_EQ(site.requested_targets(),
              QStringList({"/broken", "/gone", "/loop", "/loop", "/loop", "/loop"}));
    EXPECT_TRUE(console.lines().isEmpty());
}
