// The downloader's window over a queue of 100 and of 10,000 jobs: what one change of one job
// in view costs the window (its row, the totals, the repaint of what changed), which should
// not grow with the number of jobs.
#include "DownloadJob.h"
#include "DownloaderWindow.h"
#include "JobQueue.h"
#include "Worker.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int changes = 20000;

// Microseconds per change of a job, over a window of that many jobs; -1 when the worker did
// not list them all.
double microseconds_per_change(int jobs)
{
    QTemporaryDir queue_folder;
    const JobQueue queue(queue_folder.path());
    // Failed jobs: listed, and never started.
    for (int index = 0; index < jobs; ++index) {
        DownloadJob job;
        job.url = QStringLiteral("http://127.0.0.1:9/%1.mp4").arg(index);
        job.folder = queue_folder.path();
        job.file_name = QStringLiteral("第%1课.mp4").arg(index + 1);
        job = queue.add(job);
        job.state = DownloadJob::State::Failed;
        job.reason = QStringLiteral("服务器上没有这个视频（HTTP 404）");
        queue.save(job);
    }
    // The queue read once: the window's work alone is measured.
    Worker::Options options;
    options.scan_interval = std::chrono::hours(1);
    Worker worker(queue, options);
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    QCoreApplication::processEvents();
    if (worker.rows().size() != jobs)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int change = 0; change < changes; ++change) {
        // As the worker tells the window of a row's new figures: the rows of the top, in view
        // as those of the videos under way are, each change painted before the next.
        emit worker.row_changed(change % 4);
        QCoreApplication::processEvents();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
               .count()
        / changes;
}

void downloader_window_row_change(benchmark::State &state)
{
    double few = 0;
    double many = 0;
    for (auto _ : state) {
        few = microseconds_per_change(100);
        many = microseconds_per_change(10000);
    }
    if (few < 0 || many < 0) {
        state.SkipWithError("the worker did not list every job");
        return;
    }
    state.counters["few_us"] = few;
    state.counters["many_us"] = many;
}

} // namespace

BENCHMARK(downloader_window_row_change)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
