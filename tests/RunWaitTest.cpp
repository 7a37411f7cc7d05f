// Every wait of a run lets the thread's events run: a timer started before the wait ticks
// while the run waits. Each case holds the thing waited for until the test's timer has
// ticked during the wait (or, should the loop be held, until a bound passes): a property of
// the run, not a race of clocks.
#include "CourseDispatcher.h"
#include "CrawlFixture.h"
#include "QStringPrinter.h"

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

    CourseDispatcher dispatcher{save_folder(), idm_standin(), host};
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

    dispatcher.get_html(site.url("/page"));

    EXPECT_TRUE(ticked);
    EXPECT_GT(host.waits(), 0);
}

// A timer due at once, started as the retry is announced, fires in the pause when the pause
// runs the events; a pause that held the loop would leave it for the next fetch's wait.
TEST_F(RunWaitTest, TimersRunDuringTheRetryPause)
{
    dispatcher.set_retry_policy({{std::chrono::milliseconds(20)}});
    site.set_fault_once("/page", Fault::cut_off("<p>", 500));
    bool fired = false;
    QTimer due_at_once;
    due_at_once.setSingleShot(true);
    QObject::connect(&due_at_once, &QTimer::timeout, [&] { fired = true; });
    console.on_line("读取失败", [&] { due_at_once.start(0); });
    // Whether it had fired as each wait after the announcement began; the last is the next
    // fetch's.
    QVector<bool> fired_as_wait_began;
    host.on_wait([&] {
        if (due_at_once.isActive() || fired)
            fired_as_wait_began << fired;
    });

    dispatcher.get_html(site.url("/page"));

    EXPECT_EQ(site.requests().size(), 2);
    EXPECT_EQ(fired_as_wait_began, QVector<bool>({false, true}));
}

} // namespace
