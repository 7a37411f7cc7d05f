// The longest the event loop is held during a run, on a site whose pages take seconds to come
// and with a download manager that keeps running for a while: a subject of two courses run
// as the window runs it (its host, its fixed pauses), while a 1 ms timer notes the largest
// gap between two of its ticks. A run that blocked in a fetch would show that fetch's length.
#include "BenchSite.h"

#include "Console.h"
#include "CourseDispatcher.h"
#include "CrawlRun.h"
#include "ModalAnswerer.h"
#include "RunSteps.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long each slow page and the download manager take.
constexpr std::chrono::milliseconds slow(1500);

const QString idm_standin = QStringLiteral(QUORLEN_IDM_STANDIN);

void event_loop_hold(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    site_double::CourseSite &site = bench_site.site();
    const QString grade_guid = QStringLiteral("SLOW-SITE-GRADE");
    const QString subject_guid = QStringLiteral("SLOW-SITE-SUBJECT");
    site.add_subject(grade_guid, subject_guid,
                     {{{"SLOW1", QStringLiteral("慢课 第1课"), {}},
                       {"SLOW2", QStringLiteral("慢课 第2课"), {}}}});
    const auto take_long = [] { std::this_thread::sleep_for(slow); };
    // The list page and both course pages take their time; so does the first download.
    site.on_request(site_double::CourseSite::list_page_target(grade_guid, subject_guid), take_long);
    for (const QString &course : {QStringLiteral("SLOW1"), QStringLiteral("SLOW2")})
        site.on_request(site.target_of(course, site_double::CoursePiece::CoursePage), take_long);

    QTemporaryDir folder;
    const QString release_file = folder.filePath(QStringLiteral("release"));
    const QByteArray previous_hold = qgetenv("QUORLEN_IDM_STANDIN_HOLD_UNTIL");
    qputenv("QUORLEN_IDM_STANDIN_HOLD_UNTIL", QFile::encodeName(release_file));
    std::atomic<bool> downloading = false;
    site.on_request(site.target_of("SLOW1", site_double::CoursePiece::Media),
                    [&downloading] { downloading = true; });
    std::atomic<bool> run_over = false;
    std::thread release([&] {
        while (!downloading && !run_over)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(slow);
        QFile(release_file).open(QIODevice::WriteOnly);
    });
    const console::Sink console_sink = console::set_sink([](const QByteArray &) {});
    // A box would wait for a user; answered at once, it fails the benchmark instead.
    ModalAnswerer boxes;

    double longest_gap_ms = 0;
    double run_seconds = 0;
    RunTally tally;
    for (auto _ : state) {
        RunBackground background;
        // The run's host, with no window of its own.
        WindowRunHost window_host(nullptr);
        auto dispatcher = std::make_shared<CourseDispatcher>(
            folder.path(), idm_standin, bench_site.settings(), window_host, background);
        CrawlRun run(
            {QStringLiteral("慢学科")},
            [&](const QString &subject_name) {
                return SubjectStart{QStringLiteral("慢年级"), grade_guid, subject_name,
                                    subject_guid};
            },
            [&] { return dispatcher; }, site.base_url());

        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        Clock::time_point last_tick = Clock::now();
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest_gap_ms = std::max(
                longest_gap_ms, std::chrono::duration<double, std::milli>(now - last_tick).count());
            last_tick = now;
        });
        ticker.start(1);
        const auto start = Clock::now();
        tally = run_steps::run_to_end(run);
        run_seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The stretch since the last tick counts as well.
        longest_gap_ms =
            std::max(longest_gap_ms,
                     std::chrono::duration<double, std::milli>(Clock::now() - last_tick).count());
    }
    run_over = true;
    release.join();
    console::set_sink(console_sink);
    // An empty name would hold every later stand-in for its whole limit.
    if (previous_hold.isNull())
        qunsetenv("QUORLEN_IDM_STANDIN_HOLD_UNTIL");
    else
        qputenv("QUORLEN_IDM_STANDIN_HOLD_UNTIL", previous_hold);

    if (!boxes.box_texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.box_texts().first()).toStdString().c_str());
    else if (tally.handed_off != 2 || !downloading)
        state.SkipWithError("the run did not hand off both courses");
    state.counters["longest_gap_ms"] = longest_gap_ms;
    state.counters["run_s"] = run_seconds;
    state.counters["slowest_wait_ms"] = double(slow.count());
}

} // namespace

BENCHMARK(event_loop_hold)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
