// A run never waits itself: its fetches and pauses go on while the thread's events run, and
// their results come back through the event loop. Each case holds the thing waited for
// until the test's timer has ticked meanwhile (or, should the loop be held, until a bound
// passes): a property of the run, not a race of clocks.
#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "EventWait.h"
#include "QStringPrinter.h"
#include "RunHost.h"
#include "StepChain.h"
#include "Watchdog.h"

#include <QTimer>

#include <atomic>
#include <thread>

using site_double::CannedAnswer;
using site_double::Fault;

namespace {

class RunWaitTest : public CrawlFixture {
protected:
    RunWaitTest()
    {
        speed_up(dispatcher);
        site.set_answer("/page", CannedAnswer::html("<p>whole page</p>"));
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            if (waiting_from && waiting_from())
                ++ticks_while_waiting;
        });
        ticker.start(1);
    }

    // Holds the server's answer until the test's timer has ticked while the run waits, or
    // until a bound passes; answers whether it ticked.
    bool held_until_a_tick()
    {
        for (int i = 0; i < 5000 && ticks_while_waiting == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticks_while_waiting > 0;
    }

    CourseDispatcher dispatcher{save_folder(), idm_standin(), site_settings(), host, background};
    QTimer ticker;
    // From when on the run waits, as the main thread sees it.
    std::function<bool()> waiting_from;
    std::atomic<int> ticks_while_waiting = 0;
};

TEST_F(RunWaitTest, TimersRunWhileAFetchIsUnderWay)
{
    std::atomic<bool> request_arrived = false;
    std::atomic<bool> ticked = false;
    waiting_from = [&] { return request_arrived.load(); };
    site.on_request("/page", [&] {
        request_arrived = true;
        ticked = held_until_a_tick();
    });

    bool answered = false;
    dispatcher.pages().get_html<PageReading>(
        site.url("/page"), true,
        [](PageReading &&page, const std::optional<ErrorPage> &) { return std::move(page); },
        [&](PageReading) { answered = true; });
    const bool answered_within_the_call = answered;
    run_events_until([&] { return answered; });

    EXPECT_FALSE(answered_within_the_call);
    EXPECT_TRUE(ticked);
}

// A timer due at once, started as the retry is announced, fires in the pause when the pause
// leaves the events running; a pause that held the loop would leave it until the retry.
TEST_F(RunWaitTest, TimersRunDuringTheRetryPause)
{
    dispatcher.options().retry_policy = {{std::chrono::milliseconds(20)}};
    dispatcher.options().clock = std::make_shared<SystemClock>();
    site.set_fault_once("/page", Fault::cut_off("<p>", 500));
    std::atomic<bool> fired = false;
    QTimer due_at_once;
    due_at_once.setSingleShot(true);
    QObject::connect(&due_at_once, &QTimer::timeout, [&] { fired = true; });
    console.on_line("读取失败", [&] { due_at_once.start(0); });
    std::atomic<int> requests = 0;
    std::atomic<bool> fired_before_the_retry = false;
    site.on_request("/page", [&] {
        if (++requests == 2)
            fired_before_the_retry = fired.load();
    });

    run_steps::fetch_page(dispatcher, site.url("/page"));

    EXPECT_EQ(site.requests().size(), 2);
    EXPECT_TRUE(fired_before_the_retry);
}

// A retry's pause is a timer of the run's: the thread goes on with its events meanwhile, and a
// fetch abandoned in the pause is over. The pause is an hour, so that one that held the thread
// (a sleep, a loop of its own run until the hour is over) keeps the test from its end; the
// watchdog fails it then, within seconds.
TEST_F(RunWaitTest, RetryPauseLeavesTheThreadToItsEvents)
{
    const Watchdog watchdog(std::chrono::seconds(10), "a retry's pause held the thread");
    dispatcher.options().retry_policy = {{std::chrono::hours(1)}};
    site.set_fault("/page", Fault::cut_off("<p>", 500));
    bool abandoned = false;
    console.on_line("读取失败", [&] {
        QTimer::singleShot(0, [&] {
            dispatcher.pages().abandon();
            abandoned = true;
        });
    });
    bool answered = false;

    dispatcher.pages().get_html<PageReading>(
        site.url("/page"), true,
        [](PageReading &&page, const std::optional<ErrorPage> &) { return std::move(page); },
        [&](PageReading) { answered = true; });
    run_events_until([&] { return abandoned; });

    EXPECT_FALSE(answered);
    EXPECT_EQ(site.requested_targets(), QStringList({"/page"}));
}

// An event point goes on from the event loop, never within the call that reaches it, so that
// what came before it (the user's click, a close) is handled first; and not at all once the
// step's chain is gone.
TEST_F(RunWaitTest, EventPointGoesOnFromTheEventLoopAfterWhatCameBefore)
{
    QStringList order;
    QObject context;
    StepChain steps(host);
    auto ended = std::make_unique<StepChain>(host);
    QMetaObject::invokeMethod(
        &context, [&] { order << "earlier event"; }, Qt::QueuedConnection);

    steps.at_event_point([&] { order << "step"; });
    ended->at_event_point([&] { order << "step of a run that ended"; });
    const QStringList within_the_calls = order;
    ended.reset();
    bool later_event = false;
    QTimer::singleShot(0, [&] { later_event = true; });
    run_events_until([&] { return later_event; });

    EXPECT_EQ(within_the_calls, QStringList());
    EXPECT_EQ(order, QStringList({"earlier event", "step"}));
    EXPECT_EQ(host.event_points(), 1);
}

} // namespace
