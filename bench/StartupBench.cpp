// The program as a whole process: the time from its start to its window shown, and its
// peak memory after crawling a list of 1,000 courses. Both run the program's own classes
// in small probe programs of this folder.
#include "BenchSite.h"
#include "ChildProcess.h"
#include "Median.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// The double-based duration keeps the fraction: 1,500,000 ns becomes 1.5, where whole milliseconds
// would give 1.
double milliseconds(std::chrono::nanoseconds duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Returns true when the probe ended with a non-zero exit code. By then the benchmark is already
// marked as failed with the tail of the probe's output, at most 300 characters, so the caller only
// has to leave its loop.
bool report_failure(benchmark::State &state, const ChildRun &run)
{
    if (run.exit_code == 0)
        return false;
    state.SkipWithError(("probe failed: " + run.output.trimmed().right(300)).constData());
    return true;
}

void startup(benchmark::State &state)
{
    std::vector<double> to_shown_ms;
    std::vector<double> whole_ms;
    std::vector<double> rss_mb;
    for (auto _ : state) {
        const ChildRun run = run_child(QStringLiteral(QUORLEN_BENCH_STARTUP_PROBE));
        if (report_failure(state, run))
            break;
        const auto shown = run.reported("shown_ns");
        const auto peak = run.reported("peak_rss_kib");
        if (!shown || !peak) {
            state.SkipWithError("the start-up probe did not report");
            break;
        }
        // Both moments count from the steady clock's epoch, which parent and child share on one
        // machine, so their difference is the time from spawn to first paint.
        to_shown_ms.push_back(
            milliseconds(std::chrono::nanoseconds(*shown) - run.spawned.time_since_epoch()));
        whole_ms.push_back(milliseconds(run.wall));
        // From KiB to decimal megabytes: 51,200 KiB is 52,428,800 bytes, shown as 52.4 MB.
        rss_mb.push_back(static_cast<double>(*peak * 1024) / 1e6);
        // The time Google Benchmark prints covers the whole process, its exit included; the time
        // to the shown window is only in the counter.
        state.SetIterationTime(std::chrono::duration<double>(run.wall).count());
    }
    state.counters["to_shown_ms"] = median(to_shown_ms);
    state.counters["whole_process_ms"] = median(whole_ms);
    state.counters["max_rss_mb"] = median(rss_mb);
}

void crawl_memory(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    // Passed to the probe as the expected count. The probe exits with 1 on any other number, so an
    // incomplete crawl fails here and does not pass as a low memory figure.
    const int courses = BenchSite::large_subject_pages * BenchSite::courses_per_page;
    std::vector<double> rss_mb;
    std::vector<double> whole_ms;
    for (auto _ : state) {
        const ChildRun run =
            run_child(QStringLiteral(QUORLEN_BENCH_CRAWL_PROBE),
                      {bench_site.large_subject_list_pages().first(), QString::number(courses)});
        if (report_failure(state, run))
            break;
        const auto peak = run.reported("peak_rss_kib");
        if (!peak) {
            state.SkipWithError("the crawl probe did not report");
            break;
        }
        rss_mb.push_back(static_cast<double>(*peak * 1024) / 1e6);
        whole_ms.push_back(milliseconds(run.wall));
        state.SetIterationTime(std::chrono::duration<double>(run.wall).count());
    }
    state.counters["max_rss_mb"] = median(rss_mb);
    state.counters["whole_process_ms"] = median(whole_ms);
}

} // namespace

// The summary table's start-up row says "median of 20" as fixed text, so the two must change
// together.
BENCHMARK(startup)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(crawl_memory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
