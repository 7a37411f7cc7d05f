// Quorlen's own downloader on loopback: one large file's throughput beside curl's, its peak
// memory for a small and a large file, and a run's hand-off per course with it picked as
// IDM beside the stand-in that downloads the file itself.
#include "BenchSite.h"
#include "ChildProcess.h"
#include "Median.h"

#include "Console.h"
#include "CourseDispatcher.h"
#include "JobQueue.h"
#include "ModalAnswerer.h"
#include "RunSteps.h"
#include "WindowRunHost.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The three program paths are fixed when the benchmark is built. Each macro must expand to a
// string literal, since QStringLiteral takes nothing else.
const QString downloader = QStringLiteral(QUORLEN_DOWNLOADER);
const QString worker = QStringLiteral(QUORLEN_DOWNLOADER_WORKER);
const QString standin = QStringLiteral(QUORLEN_IDM_STANDIN);

// Keeps fractions, so a hand-off of 1.5 ms counts as 1.5 and not as 1. The steady clock is not
// moved by changes to the system's time.
double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The body is built whole in this process's memory and its size passes through an int, so size
// must stay below 2 GiB; the largest used here, 512 MiB, fits.
QString serve_file(site_double::CourseSite &site, const QString &name, qint64 size)
{
    site_double::VideoFile file;
    file.bytes = QByteArray(static_cast<int>(size), 'v');
    file.piece_size = qint64{1024} * 1024;
    const QString target = QStringLiteral("/bench/") + name;
    site.serve_video(target, file);
    return site.url(target);
}

// One headless worker run over a queue of the one job; its wall time and peak memory.
ChildRun download_with_worker(const QString &url, const QString &folder, const QString &name,
                              MemoryWatch memory = MemoryWatch::Off)
{
    // A fresh queue folder for each call, so that the worker finds this one job and nothing left
    // from an earlier round. The variable must be set before run_child, which hands this process's
    // environment to the worker, and the job must be queued by then too. The folder is deleted on
    // return, when the worker has already been waited for.
    const QTemporaryDir queue_folder;
    qputenv("QUORLEN_DOWNLOADER_HOME", queue_folder.path().toUtf8());
    DownloadJob job;
    job.url = url;
    job.folder = folder;
    job.file_name = name;
    JobQueue(queue_folder.path()).add(job);
    ChildRun run = run_child(worker, {QStringLiteral("--headless")}, memory);
    qunsetenv("QUORLEN_DOWNLOADER_HOME");
    return run;
}

// Checks the length, not the content, and deletes the file either way, so that the next round
// starts without it. A missing file has size 0 and so fails for the sizes used here.
bool has_size(const QString &path, qint64 size)
{
    const bool right = QFile(path).size() == size;
    QFile::remove(path);
    return right;
}

// Compares whole process runs, so the start of curl and of the worker counts in their times. The
// rates come from median wall times: 512 MiB is about 536.9 MB, so a median of 0.5 s would give
// about 1074 MB/s. A ratio above 1 means that the worker took longer than curl.
void downloader_throughput(benchmark::State &state)
{
    constexpr qint64 size = qint64{512} * 1024 * 1024;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    site_double::CourseSite site;
    const QString url = serve_file(site, QStringLiteral("large.mp4"), size);
    const QTemporaryDir folder;
    std::vector<double> curl_seconds;
    std::vector<double> downloader_seconds;
    std::vector<double> curl_cpu;
    std::vector<double> downloader_cpu;
    bool whole = true;
    for (auto _ : state) {
        // In turn, so that the machine's load falls on both alike.
        const ChildRun by_curl = run_child(curl, {"-s", "-o", folder.filePath("curl.mp4"), url});
        // whole stands last so that an earlier failure does not short-circuit has_size, which also
        // removes the file.
        whole = by_curl.exit_code == 0 && has_size(folder.filePath("curl.mp4"), size) && whole;
        curl_seconds.push_back(std::chrono::duration<double>(by_curl.wall).count());
        curl_cpu.push_back(std::chrono::duration<double>(by_curl.cpu).count());

        const ChildRun by_worker = download_with_worker(url, folder.path(), "worker.mp4");
        whole = by_worker.exit_code == 0 && has_size(folder.filePath("worker.mp4"), size) && whole;
        downloader_seconds.push_back(std::chrono::duration<double>(by_worker.wall).count());
        downloader_cpu.push_back(std::chrono::duration<double>(by_worker.cpu).count());
    }
    if (!whole)
        state.SkipWithError("a download was not whole");
    const double megabytes = static_cast<double>(size) / 1e6;
    state.counters["curl_mb_s"] = megabytes / median(curl_seconds);
    state.counters["downloader_mb_s"] = megabytes / median(downloader_seconds);
    state.counters["ratio"] = median(downloader_seconds) / median(curl_seconds);
    state.counters["file_mb"] = megabytes;
    state.counters["curl_cpu_s"] = median(curl_cpu);
    state.counters["downloader_cpu_s"] = median(downloader_cpu);
}

// The large file is 32 times the small one, so a worker that held the body in memory would show it
// as a wide gap between the two counters. The peak arrives in KiB and is reported in MB of 10^6
// bytes: 20480 KiB becomes about 20.97.
void downloader_memory(benchmark::State &state)
{
    site_double::CourseSite site;
    const qint64 small = qint64{16} * 1024 * 1024;
    const qint64 large = qint64{512} * 1024 * 1024;
    const QString small_url = serve_file(site, QStringLiteral("small.mp4"), small);
    const QString large_url = serve_file(site, QStringLiteral("large.mp4"), large);
    const QTemporaryDir folder;
    std::vector<double> small_mb;
    std::vector<double> large_mb;
    bool whole = true;
    for (auto _ : state) {
        const ChildRun small_run =
            download_with_worker(small_url, folder.path(), "small.mp4", MemoryWatch::On);
        whole = has_size(folder.filePath("small.mp4"), small) && whole;
        small_mb.push_back(static_cast<double>(small_run.peak_rss_kib) * 1024 / 1e6);
        const ChildRun large_run =
            download_with_worker(large_url, folder.path(), "large.mp4", MemoryWatch::On);
        whole = has_size(folder.filePath("large.mp4"), large) && whole;
        large_mb.push_back(static_cast<double>(large_run.peak_rss_kib) * 1024 / 1e6);
    }
    if (!whole)
        state.SkipWithError("a download was not whole");
    state.counters["small_rss_mb"] = median(small_mb);
    state.counters["large_rss_mb"] = median(large_mb);
}

// Counts the folder's own .mp4 files, not those in subfolders; a folder that does not exist counts
// as 0. It serves both to wait for the queue and to check the result.
int files_in(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files).size();
}

// The hand-off with each program picked as IDM, course by course in turn: the stand-in
// downloads the course's video before it ends, the downloader only queues it for its worker,
// whose window stays open, as after the first video of a run.
void downloader_hand_off(benchmark::State &state)
{
    BenchSite &bench_site = BenchSite::instance();
    const auto &courses = bench_site.hand_off_subject_courses();
    const int course_count = 50;
    const QTemporaryDir queue_folder;
    // Set before the worker with the window starts and kept until the hand-offs are over, so that
    // this worker and the downloader started for each course use the same queue.
    qputenv("QUORLEN_DOWNLOADER_HOME", queue_folder.path().toUtf8());
    QProcess worker_with_window;
    worker_with_window.start(worker, QStringList());
    worker_with_window.waitForStarted();

    QTemporaryDir standin_folder;
    QTemporaryDir downloader_folder;
    RunBackground background;
    // The run's host, with no window of its own.
    WindowRunHost window_host(nullptr);
    // Each dispatcher has a save folder of its own, so both can be given the same courses and
    // their videos are counted apart.
    CourseDispatcher with_standin(standin_folder.path(), standin, bench_site.settings(),
                                  window_host, background);
    CourseDispatcher with_downloader(downloader_folder.path(), downloader, bench_site.settings(),
                                     window_host, background);
    for (CourseDispatcher *dispatcher : {&with_standin, &with_downloader})
        dispatcher->options().pause_before_start = dispatcher->options().pause_after_end =
            std::chrono::milliseconds(0);
    const QString standin_subject = with_standin.create_dir(QStringLiteral("七年级/物理"));
    const QString downloader_subject = with_downloader.create_dir(QStringLiteral("七年级/物理"));
    // Discards the console lines during the hand-offs, so that writing them does not count in the
    // times; the former sink is put back after the loop.
    const console::Sink console_sink = console::set_sink([](const QByteArray &) {});
    ModalAnswerer boxes;

    std::vector<double> standin_ms;
    std::vector<double> downloader_ms;
    for (auto _ : state) {
        for (int n = 0; n < course_count; ++n) {
            const site_double::Course &course = courses.at(n);
            // The clock is read anew before each of the two hand-offs, so neither time includes
            // the other. One pass gives 50 samples for each program.
            auto start = Clock::now();
            run_steps::hand_off(with_standin, bench_site.course_page(course), course.id,
                                course.title, standin_subject);
            standin_ms.push_back(milliseconds_since(start));
            start = Clock::now();
            run_steps::hand_off(with_downloader, bench_site.course_page(course), course.id,
                                course.title, downloader_subject);
            downloader_ms.push_back(milliseconds_since(start));
        }
    }
    console::set_sink(console_sink);
    // The queue's videos arrive in the background.
    for (int waited = 0; waited < 600 && files_in(downloader_subject) < course_count; ++waited)
        QThread::msleep(100);
    // Comes after the wait, which lasts at most 600 times 100 ms, or one minute: killed earlier,
    // the worker would leave queued videos undone. Its window keeps it open, so it has to be
    // killed, and it is waited for before the queue folder goes.
    worker_with_window.kill();
    worker_with_window.waitForFinished();
    qunsetenv("QUORLEN_DOWNLOADER_HOME");

    if (!boxes.box_texts().isEmpty())
        state.SkipWithError(("message box: " + boxes.box_texts().first()).toStdString().c_str());
    else if (files_in(standin_subject) != course_count
             || files_in(downloader_subject) != course_count)
        state.SkipWithError("not every video arrived");
    // Medians, so that a few slow courses do not shift the result.
    state.counters["standin_ms"] = median(standin_ms);
    state.counters["downloader_ms"] = median(downloader_ms);
}

} // namespace

// Real time, because the work happens in child processes, whose processor time is not this
// thread's. The count is fixed since each round moves two files of 512 MiB.
BENCHMARK(downloader_throughput)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(downloader_memory)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// One pass only: a second would hand off the same 50 courses into folders that already hold their
// videos.
BENCHMARK(downloader_hand_off)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
