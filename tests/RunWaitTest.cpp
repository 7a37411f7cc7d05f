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
            if (waiting_from())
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

TEST_F(RunWaitTest, TimersRunDuringTheRetryPause)
{
    dispatcher.set_retry_policy({{std::chrono::milliseconds(20)}});
    site.set_fault_once("/page", Fault::cut_off("<p>", 500));
    // The pause begins with its announcement; the second request ends it.
    waiting_from = [&] { return !host.progress_texts(RunProgress::Kind::Step).isEmpty(); };
    std::atomic<int> requests = 0;
    std::atomic<bool> ticked_before_second = false;
    site.on_request("/page", [&] {
        if (++requests == 2)
            ticked_before_second = ticks_while_waiting > 0;
    });

    dispatcher.get_html(site.url("/page"));

    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(ticked_before_second);
}

} // namespace
