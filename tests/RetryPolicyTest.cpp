#include "RetryingGet.h"

#include "BlockingGet.h"
#include "ConsoleCapture.h"
#include "CourseSite.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace site_double;
using namespace std::chrono_literals;

namespace {

FetchLimits quick_limits()
{
    FetchLimits limits;
    limits.connect_timeout = 200ms;
    limits.stall_timeout = 400ms;
    limits.max_redirects = 3;
    return limits;
}

const RetryPolicy quick_retries{{20ms, 60ms}};
const HeaderFields no_fields;

} // namespace

TEST(RetryPolicyTest, ConnectionLostOnceIsTriedAgainAndAnnounced)
{
    CourseSite site;
    site.set_answer("/page", CannedAnswer::html("whole page"));
    site.set_fault_once("/page", Fault::cut_off("<html>", 500));
    ConsoleCapture console;

    const HttpResponse response =
        http_get_retrying(site.url("/page"), no_fields, quick_limits(), quick_retries);

    EXPECT_EQ(response.body, "whole page");
    EXPECT_EQ(site.requested_targets(), QStringList({"/page", "/page"}));
    EXPECT_EQ(console.lines(),
              QStringList{"读取失败（服务器在传输中断开了连接），20毫秒后第1次"
                          "重试："
                          + site.url("/page")});
}

TEST(RetryPolicyTest, NoAnswerAtAllIsTriedOnceAfterEachPauseThenReported)
{
    CourseSite site;
    site.set_fault("/page", Fault::cut_off("<html>", 500));
    ConsoleCapture console;
    QElapsedTimer clock;
    clock.start();

    try {
        http_get_retrying(site.url("/page"), no_fields, quick_limits(), quick_retries);
        ADD_FAILURE() << "no FetchError";
    } catch (const FetchError &error) {
        EXPECT_EQ(error.reason(), "服务器在传输中断开了连接");
    }

    EXPECT_GE(clock.elapsed(), 80);
    EXPECT_EQ(site.requested_targets(), QStringList({"/page", "/page", "/page"}));
    const QString reason = "读取失败（服务器在传输中断开了连接），";
    EXPECT_EQ(console.lines(),
              QStringList({reason + "20毫秒后第1次重试：" + site.url("/page"),
                           reason + "60毫秒后第2次重试：" + site.url("/page")}));
}

// An answer with any status is an answer; a failure that another try would only repeat is
// reported at once.
TEST(RetryPolicyTest, AnswersAndRepeatableFailuresAreNotTriedAgain)
{
    CourseSite site;
    site.set_answer("/broken", CannedAnswer::html("<h1>500</h1>", 500));
    site.set_fault("/loop", Fault::redirect_loop());
    ConsoleCapture console;

    EXPECT_EQ(
        http_get_retrying(site.url("/broken"), no_fields, quick_limits(), quick_retries).status,
        500);
    EXPECT_THROW(http_get_retrying(site.url("/loop"), no_fields, quick_limits(), quick_retries),
                 FetchError);

    // The first request and the three redirects curl follows: one try.
    EXPECT_EQ(site.requested_targets(),
              QStringList({"/broken", "/loop", "/loop", "/loop", "/loop"}));
    EXPECT_TRUE(console.lines().isEmpty());
}
