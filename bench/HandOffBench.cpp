// What a hand-off costs per course with the pauses at 0 and a download manager that
// exits at once, and the two parts that no hand-off can do without: starting the
// download manager, and fetching the course page, play page and video information. The
// three are timed course by course in turn, so that the machine's load falls on all alike.
#include "BareFetch.h"
#include "BenchSite.h"
#include "Median.h"

#include "Console.h"
#include "CourseDispatcher.h"
#include "ModalAnswerer.h"
#include "RunSteps.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const QString exit_at_once = QStringLiteral(QUORLEN_BENCH_EXIT_AT_ONCE);

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int record_lines(const QString &save_folder)
{
    QFile record(save_folder + QStringLiteral("/ydown.txt"));
    return record.open(QIODevice::ReadOnly) ? record.readAll().count('\n') : 0;
}

// The download manager's start exactly as the hand-off does it.
bool start_download_manager()
{
    QProcess download_manager;
    download_manager.setProcessChannelMode(QProcess::ForwardedChannels);
    download_manager.start(exit_at_once,
                           {"/d", "http://127.0.0.1/media/v.mp4", "/p", "D:/七年级/物理", "/f",
                            "第1课.mp4", "/n", "/a"});
    return download_manager.waitForStarted(-1) && download_manager.waitForFinished(-1);
}

void hand_off(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    site_double::CourseSite &site = bench_site.site();
    const auto &courses = bench_site.hand_off_subject_courses();
    QVector<QStringList> fetched_addresses;
    for (const site_double::Course &course : courses) {
        QStringList addresses;
        for (const auto piece :
             {site_double::CoursePiece::CoursePage, site_double::CoursePiece::PlayPage,
              site_double::CoursePiece::VideoInformation})
            addresses.append(site.url(site.target_of(course.id, piece)));
        fetched_addresses.append(addresses);
    }

    QTemporaryDir save_folder;
    RunBackground background;
    // The run's host, with no window of its own.
    WindowRunHost window_host(nullptr);
    CourseDispatcher dispatcher(save_folder.path(), exit_at_once, bench_site.settings(),
                                window_host, background);
    dispatcher.options().pause_before_start = dispatcher.options().pause_after_end =
        std::chrono::milliseconds(0);
    const QString subject_folder = dispatcher.create_dir(QStringLiteral("七年级/物理"));
    const console::Sink console_sink = console::set_sink([](const QByteArray &) {});
    // A box would wait for a user; answered at once, it fails the benchmark instead.
    ModalAnswerer boxes;

    std::vector<double> hand_off_ms;
    std::vector<double> process_start_ms;
    std::vector<double> bare_fetches_ms;
    bool started = true;
    for (auto _ : state) {
        for (int n = 0; n < courses.size(); ++n) {
            const site_double::Course &course = courses.at(n);
            auto start = Clock::now();
            run_steps::hand_off(dispatcher, bench_site.course_page(course), course.id, course.title,
                                subject_folder);
            hand_off_ms.push_back(milliseconds_since(start));

            start = Clock::now();
            started = start_download_manager() && started;
            process_start_ms.push_back(milliseconds_since(start));

            start = Clock::now();
            for (const QString &address : fetched_addresses.at(n))
                bare_fetch(address);
            bare_fetches_ms.push_back(milliseconds_since(start));
        }
    }
    console::set_sink(console_sink);

    if (!boxes.box_texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.box_texts().first()).toStdString().c_str());
    else if (!started || record_lines(save_folder.path()) != int(hand_off_ms.size()))
        state.SkipWithError("not every course was handed off");
    state.counters["ms_per_course"] = median(hand_off_ms);
    state.counters["process_start_ms"] = median(process_start_ms);
    state.counters["bare_fetches_ms"] = median(bare_fetches_ms);
}

} // namespace

BENCHMARK(hand_off)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
