// What a hand-off costs per course with the pauses at 0 and a download manager that
// exits at once, and the two parts that no hand-off can do without: starting the
// download manager, and fetching the course page, play page and video information.
#include "BareFetch.h"
#include "BenchSite.h"
#include "Median.h"
#include "MessageBoxGuard.h"

#include "Console.h"
#include "IdmDown.h"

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

void hand_off(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    const auto &courses = bench_site.hand_off_subject_courses();
    QTemporaryDir save_folder;
    IdmDown dispatcher(save_folder.path(), exit_at_once, nullptr);
    dispatcher.set_hand_off_pauses(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    const QString subject_folder = dispatcher.create_dir(QStringLiteral("七年级/物理"));
    const console::Sink console_sink = console::set_sink([](const QByteArray &) {});
    MessageBoxGuard boxes;

    std::vector<double> per_course_ms;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const site_double::Course &course : courses)
            dispatcher.get_mp4_url(bench_site.course_page(course), course.id, course.title,
                                   subject_folder);
        per_course_ms.push_back(milliseconds_since(start) / courses.size());
    }
    console::set_sink(console_sink);

    if (!boxes.texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.texts().first()).toStdString().c_str());
    else if (record_lines(save_folder.path()) != int(state.iterations() * courses.size()))
        state.SkipWithError("not every course was handed off");
    state.counters["ms_per_course"] = median(per_course_ms);
}

// The download manager's start exactly as the hand-off does it.
void process_start(benchmark::State &state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        QProcess download_manager;
        download_manager.setProcessChannelMode(QProcess::ForwardedChannels);
        download_manager.start(exit_at_once, {"/d", "http://127.0.0.1/media/v.mp4", "/p",
                                              "D:/七年级/物理", "/f", "第1课.mp4", "/n", "/a"});
        if (!download_manager.waitForStarted(-1) || !download_manager.waitForFinished(-1)) {
            state.SkipWithError("the stand-in did not run");
            break;
        }
        samples.push_back(milliseconds_since(start));
    }
    state.counters["ms"] = median(samples);
}

void hand_off_fetches_bare(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    site_double::CourseSite &site = bench_site.site();
    QVector<QStringList> addresses;
    for (const site_double::Course &course : bench_site.hand_off_subject_courses()) {
        QStringList course_addresses;
        for (const auto piece : {site_double::CoursePiece::CoursePage,
                                 site_double::CoursePiece::PlayPage,
                                 site_double::CoursePiece::VideoInformation})
            course_addresses.append(site.url(site.target_of(course.id, piece)));
        addresses.append(course_addresses);
    }

    std::vector<double> samples;
    for (auto _ : state) {
        for (const QStringList &course_addresses : addresses) {
            const auto start = Clock::now();
            for (const QString &address : course_addresses)
                bare_fetch(address);
            samples.push_back(milliseconds_since(start));
        }
    }
    state.counters["ms_per_course"] = median(samples);
}

} // namespace

BENCHMARK(hand_off)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(process_start)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(hand_off_fetches_bare)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
