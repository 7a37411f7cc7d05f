// The worker's own processor time over a long queue of tiny waiting jobs served on loopback,
// for 1,000 and for 10,000 jobs: its bookkeeping per job must not grow with the queue.
#include "ChildProcess.h"

#include "CourseSite.h"
#include "JobQueue.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace {

const QString worker = QStringLiteral(QUORLEN_DOWNLOADER_WORKER);

// A queue of count jobs for one tiny video, each under a name of its own, and one headless
// worker run over it; the worker's processor time in seconds, or a negative number when not
// every video arrived.
double worker_seconds_for(const QString &url, int count)
{
    const QTemporaryDir queue_folder;
    const QTemporaryDir save_folder;
    const JobQueue queue(queue_folder.path());
    for (int n = 0; n < count; ++n) {
        DownloadJob job;
        job.url = url;
        job.folder = save_folder.path();
        job.file_name = QStringLiteral("第%1课.mp4").arg(n);
        queue.add(job);
    }
    qputenv("QUORLEN_DOWNLOADER_HOME", queue_folder.path().toUtf8());
    const ChildRun run = run_child(worker, {QStringLiteral("--headless")});
    qunsetenv("QUORLEN_DOWNLOADER_HOME");
    const int arrived = QDir(save_folder.path()).entryList(QDir::Files).size();
    if (run.exit_code != 0 || arrived != count)
        return -1;
    return std::chrono::duration<double>(run.cpu).count();
}

void worker_queue(benchmark::State &state)
{
    site_double::CourseSite site;
    site_double::VideoFile tiny;
    tiny.bytes = QByteArray(4096, 'v');
    site.serve_video(QStringLiteral("/bench/tiny.mp4"), tiny);
    const QString url = site.url(QStringLiteral("/bench/tiny.mp4"));
    double small_seconds = 0;
    double large_seconds = 0;
    for (auto _ : state) {
        small_seconds = worker_seconds_for(url, 1000);
        large_seconds = worker_seconds_for(url, 10000);
    }
    if (small_seconds < 0 || large_seconds < 0) {
        state.SkipWithError("not every video arrived");
        return;
    }
    state.counters["small_cpu_s"] = small_seconds;
    state.counters["large_cpu_s"] = large_seconds;
    state.counters["per_job_ratio"] = (large_seconds / 10000) / (small_seconds / 1000);
}

} // namespace

BENCHMARK(worker_queue)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
