// A subject of 20 courses run over a link with a 50 ms round trip: the course list read, then
// each course resolved and handed off, the fixed pauses around the hand-offs at 0, so that
// what remains is the run's own time. The link is a relay in front of the site that holds
// every chunk 25 ms each way; it counts the connections the run opens.
#include "BenchSite.h"
#include "DelayingRelay.h"
#include "Median.h"

#include "Console.h"
#include "CourseDictionary.h"
#include "CourseDispatcher.h"
#include "ModalAnswerer.h"
#include "RunSteps.h"
#include "SiteAddresses.h"
#include "SiteSettings.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int courses = 20;
constexpr std::chrono::milliseconds one_way_delay(25);

const QString exit_at_once = QStringLiteral(QUORLEN_BENCH_EXIT_AT_ONCE);

int record_lines(const QString &save_folder)
{
    QFile record(save_folder + QStringLiteral("/ydown.txt"));
    return record.open(QIODevice::ReadOnly) ? record.readAll().count('\n') : 0;
}

void slow_link_run(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    site_double::CourseSite &site = bench_site.site();
    // Two list pages of ten, the hand-off subject's first courses.
    const QString grade_guid = QStringLiteral("SLOW-LINK-GRADE");
    const QString subject_guid = QStringLiteral("SLOW-LINK-SUBJECT");
    const auto &pool = bench_site.hand_off_subject_courses();
    site.add_subject(grade_guid, subject_guid,
                     {pool.mid(0, courses / 2), pool.mid(courses / 2, courses / 2)});

    DelayingRelay relay(site.port(), one_way_delay);
    const QString relay_base = QStringLiteral("http://127.0.0.1:%1").arg(relay.port());
    const console::Sink console_sink = console::set_sink([](const QByteArray &) {});
    // A box would wait for a user; answered at once, it fails the benchmark instead.
    ModalAnswerer boxes;

    std::vector<double> run_seconds;
    std::vector<double> connections;
    bool all_handed_off = true;
    for (auto _ : state) {
        QTemporaryDir save_folder;
        RunBackground background;
        // The run's host, with no window of its own.
        WindowRunHost window_host(nullptr);
        CourseDispatcher dispatcher(save_folder.path(), exit_at_once, {relay_base, relay_base},
                                    window_host, background);
        dispatcher.options().pause_before_start = dispatcher.options().pause_after_end =
            std::chrono::milliseconds(0);
        const QString subject_folder = dispatcher.create_dir(QStringLiteral("慢网/学科"));
        const int connections_before = relay.connections();

        const auto start = Clock::now();
        CourseDictionary dict_course;
        run_steps::read_list(dispatcher, dict_course,
                             site_addresses::first_list_page(relay_base, grade_guid, subject_guid));
        for (const QString &course_id : dict_course.ids())
            run_steps::hand_off(dispatcher, site_addresses::course_page(relay_base, course_id),
                                course_id, dict_course.title(course_id), subject_folder);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        state.SetIterationTime(seconds);
        run_seconds.push_back(seconds);
        connections.push_back(relay.connections() - connections_before);
        all_handed_off = all_handed_off && record_lines(save_folder.path()) == courses;
    }
    console::set_sink(console_sink);

    if (!boxes.box_texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.box_texts().first()).toStdString().c_str());
    else if (!all_handed_off)
        state.SkipWithError("not every course was handed off");
    state.counters["run_s"] = median(run_seconds);
    state.counters["connections"] = median(connections);
    // 2 list pages, then course page, play page and video information of each course.
    state.counters["requests"] = 2 + 3 * courses;
}

} // namespace

BENCHMARK(slow_link_run)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
