// The run's steps come back from the event loop through a StepChain: one that is cancelled or
// gone takes none of them, and a step's unforeseen failure reaches the run's host once.
#include "StepChain.h"
#include "EventWait.h"
#include "OffThread.h"
#include "QStringPrinter.h"
#include "RunHostDouble.h"

#include <gtest/gtest.h>

#include <QThreadPool>
#include <QTimer>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;

// What a step waits for.
enum class Wait { Pause, OtherThread, Box, EventPoint };
// What becomes of its chain meanwhile.
enum class ChainEnd { Kept, Cancelled, Destroyed };

// A host that keeps what a step's failure says, rather than failing the test with it.
class FailureKeepingHost : public RunHostDouble {
public:
    void step_failed(std::exception_ptr failure) override { failures << failure_text(failure); }
    QStringList failures;
};

// A step left pending on a chain as wait says. arrive() lets what it waits for come, and runs
// the events until it would have been delivered.
class PendingStep {
public:
    PendingStep(Wait wait, StepChain &chain, RunHost &host, const std::function<void()> &step)
        : wait_(wait)
    {
        switch (wait) {
        case Wait::Pause:
            chain.after(pause, step);
            return;
        case Wait::OtherThread:
            run_off_thread(
                pool_, chain.context(),
                [released = released_.get_future().share()] {
                    released.wait();
                    return 0;
                },
                chain.then<int>([step](int) { step(); }));
            return;
        case Wait::Box:
            host.inform(QStringLiteral("提示"), chain.then<>(step));
            return;
        case Wait::EventPoint:
            chain.at_event_point(step);
            return;
        }
    }

    void arrive()
    {
        bool after_it = false;
        if (wait_ == Wait::Pause) {
            // Due after the step's pause, which was started first.
            QTimer::singleShot(pause, Qt::PreciseTimer, &sentinel_, [&] { after_it = true; });
        } else {
            released_.set_value();
            pool_.waitForDone();
            // Posted after the box's answer, the event point and the worker's result.
            QMetaObject::invokeMethod(
                &sentinel_, [&] { after_it = true; }, Qt::QueuedConnection);
        }
        run_events_until([&] { return after_it; });
    }

private:
    static constexpr std::chrono::milliseconds pause = 5ms;
    Wait wait_;
    std::promise<void> released_;
    QThreadPool pool_;
    QObject sentinel_;
};

const char *wait_name(Wait wait)
{
    switch (wait) {
    case Wait::Pause:
        return "Pause";
    case Wait::OtherThread:
        return "OtherThread";
    case Wait::Box:
        return "Box";
    case Wait::EventPoint:
        return "EventPoint";
    }
    return "";
}

const char *end_name(ChainEnd end)
{
    switch (end) {
    case ChainEnd::Kept:
        return "Kept";
    case ChainEnd::Cancelled:
        return "Cancelled";
    case ChainEnd::Destroyed:
        return "Destroyed";
    }
    return "";
}

struct ChainCase {
    Wait wait;
    ChainEnd end;
    int runs;
};

class StepChainTest : public testing::TestWithParam<ChainCase> {
protected:
    FailureKeepingHost host;
};

TEST_P(StepChainTest, APendingStepRunsOnlyWhileItsChainLasts)
{
    const ChainCase &chain_case = GetParam();
    auto chain = std::make_unique<StepChain>(host);
    int runs = 0;
    PendingStep pending(chain_case.wait, *chain, host, [&] { ++runs; });
    if (chain_case.end == ChainEnd::Cancelled)
        chain->cancel();
    else if (chain_case.end == ChainEnd::Destroyed)
        chain.reset();
    EXPECT_EQ(runs, 0) << "taken within the call that left it pending";

    pending.arrive();

    EXPECT_EQ(runs, chain_case.runs);
    EXPECT_EQ(host.failures, QStringList());
}

INSTANTIATE_TEST_SUITE_P(EveryWait, StepChainTest,
                         testing::Values(ChainCase{Wait::Pause, ChainEnd::Kept, 1},
                                         ChainCase{Wait::Pause, ChainEnd::Cancelled, 0},
                                         ChainCase{Wait::Pause, ChainEnd::Destroyed, 0},
                                         ChainCase{Wait::OtherThread, ChainEnd::Kept, 1},
                                         ChainCase{Wait::OtherThread, ChainEnd::Cancelled, 0},
                                         ChainCase{Wait::OtherThread, ChainEnd::Destroyed, 0},
                                         ChainCase{Wait::Box, ChainEnd::Kept, 1},
                                         ChainCase{Wait::Box, ChainEnd::Cancelled, 0},
                                         ChainCase{Wait::Box, ChainEnd::Destroyed, 0},
                                         ChainCase{Wait::EventPoint, ChainEnd::Kept, 1},
                                         ChainCase{Wait::EventPoint, ChainEnd::Cancelled, 0},
                                         ChainCase{Wait::EventPoint, ChainEnd::Destroyed, 0}),
                         [](const testing::TestParamInfo<ChainCase> &info) {
                             return std::string(wait_name(info.param.wait))
                                 + end_name(info.param.end);
                         });

// Whatever a step waited for, what it throws goes to the run's host, once, and the event loop
// goes on.
TEST(StepChainFailure, AStepsFailureReachesTheHostOnce)
{
    for (const Wait wait : {Wait::Pause, Wait::OtherThread, Wait::Box, Wait::EventPoint}) {
        FailureKeepingHost host;
        StepChain chain(host);
        PendingStep pending(wait, chain, host,
                            [] { throw std::runtime_error("课程页面读到一半断了"); });

        pending.arrive();

        EXPECT_EQ(host.failures, QStringList{"课程页面读到一半断了"})
            << "waiting for a " << wait_name(wait);
    }
}

// A cancel drops what was pending, not the chain: the run's piece goes on with it.
TEST(StepChainCancel, TakesTheStepsLeftPendingAfterACancel)
{
    FailureKeepingHost host;
    StepChain chain(host);
    int before = 0;
    int after = 0;
    PendingStep dropped(Wait::Box, chain, host, [&] { ++before; });
    chain.cancel();
    PendingStep taken(Wait::Box, chain, host, [&] { ++after; });

    taken.arrive();

    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
}

} // namespace
