// A large subject's list crawl by the crawler, held against a bare fetch of the same 50
// list pages. The two alternate within each iteration, so that the machine's load falls
// on both alike and their ratio is taken pair by pair.
#include "BareFetch.h"
#include "BenchSite.h"
#include "Median.h"

#include "CourseDictionary.h"
#include "CourseDispatcher.h"
#include "ModalAnswerer.h"
#include "RunSteps.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void list_crawl(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    const QStringList &list_pages = bench_site.large_subject_list_pages();
    QTemporaryDir save_folder;
    RunBackground background;
    // The run's host, with no window of its own.
    WindowRunHost window_host(nullptr);
    CourseDispatcher dispatcher(save_folder.path(), QString(), bench_site.settings(), window_host,
                                background);
    // A box would wait for a user; answered at once, it fails the benchmark instead.
    ModalAnswerer boxes;

    std::vector<double> crawler_seconds;
    std::vector<double> bare_seconds;
    std::vector<double> ratios;
    std::vector<double> overheads_per_page;
    std::size_t page_bytes = 0;
    int courses = 0;
    bool crawler_first = true;
    for (auto _ : state) {
        double crawler = 0;
        double bare = 0;
        const auto crawl = [&] {
            CourseDictionary dict_course;
            const auto start = Clock::now();
            run_steps::read_list(dispatcher, dict_course, list_pages.first());
            crawler = seconds_since(start);
            courses = dict_course.size();
        };
        const auto fetch = [&] {
            page_bytes = 0;
            const auto start = Clock::now();
            for (const QString &page : list_pages)
                page_bytes += bare_fetch(page);
            bare = seconds_since(start);
        };
        if (crawler_first) {
            crawl();
            fetch();
        } else {
            fetch();
            crawl();
        }
        crawler_first = !crawler_first;
        state.SetIterationTime(crawler);
        crawler_seconds.push_back(crawler);
        bare_seconds.push_back(bare);
        ratios.push_back(crawler / bare);
        overheads_per_page.push_back((crawler - bare) / list_pages.size());
    }

    const int expected = BenchSite::large_subject_pages * BenchSite::courses_per_page;
    if (!boxes.box_texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.box_texts().first()).toStdString().c_str());
    else if (courses != expected)
        state.SkipWithError("the crawl missed courses");
    state.counters["crawler_ms"] = median(crawler_seconds) * 1e3;
    state.counters["bare_ms"] = median(bare_seconds) * 1e3;
    state.counters["ratio"] = median(ratios);
    // What the crawler adds to each page's fetch: the figure that decides the ratio on a
    // network slower than loopback.
    state.counters["overhead_ms_per_page"] = median(overheads_per_page) * 1e3;
    state.counters["page_kb"] = double(page_bytes) / list_pages.size() / 1e3;
}

} // namespace

BENCHMARK(list_crawl)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
