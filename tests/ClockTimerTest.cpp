#include "ClockTimer.h"

#include "ManualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A timer on a clock the test moves, and how often it fired.
struct TimedCount {
    explicit TimedCount(ClockTimer::Kind kind) : timer(clock, kind, [this] { ++fired; }) {}

    // Moves the clock on and runs what came due.
    void pass(std::chrono::milliseconds duration)
    {
        clock.advance(duration);
        // The timers due are posted: one round of the events delivers them.
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    int fired = 0;
    ClockTimer timer;
};

} // namespace

TEST(ClockTimerTest, FiresOnceAfterItsLastStartAndNotAfterAStop)
{
    TimedCount count(ClockTimer::Kind::SingleShot);
    count.timer.start(1000ms);
    count.pass(600ms);
    EXPECT_EQ(count.timer.remaining(), 400ms);
    // Started again, the first start is forgotten.
    count.timer.start(1000ms);
    count.pass(600ms);
    EXPECT_EQ(count.fired, 0);
    count.pass(400ms);
    EXPECT_EQ(count.fired, 1);
    EXPECT_FALSE(count.timer.active());
    EXPECT_EQ(count.timer.remaining(), 0ms);
    count.pass(5000ms);
    EXPECT_EQ(count.fired, 1);

    count.timer.start(300ms);
    EXPECT_TRUE(count.timer.active());
    count.timer.stop();
    count.pass(5000ms);
    EXPECT_EQ(count.fired, 1);
}

TEST(ClockTimerTest, ARepeatingTimerFiresEveryIntervalUntilStopped)
{
    TimedCount count(ClockTimer::Kind::Repeating);
    count.timer.start(1000ms);
    for (int second = 1; second <= 3; ++second) {
        count.pass(1000ms);
        EXPECT_EQ(count.fired, second);
        EXPECT_TRUE(count.timer.active());
    }
    count.timer.stop();
    count.pass(5000ms);
    EXPECT_EQ(count.fired, 3);
}

TEST(ClockTimerTest, ATimerDestroyedBeforeItsTimeNeverFires)
{
    ManualClock clock;
    int fired = 0;
    {
        ClockTimer timer(clock, ClockTimer::Kind::SingleShot, [&fired] { ++fired; });
        timer.start(100ms);
        clock.advance(100ms);
        // Posted already, but the timer is gone before the events run.
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
}
