// The worker of Quorlen's own downloader: it downloads the user's queue and shows its window;
// IDMan.exe beside it starts it, detached. With "--headless" it shows no window and ends
// when the queue is done (the tests run it so).
//
// Environment: QUORLEN_DOWNLOADER_HOME, the queue's folder; QUORLEN_DOWNLOADER_RETRY_PAUSES_MS,
// the pauses before the tries after network failures in a row, in milliseconds separated by
// commas (such as "200,400,800"; the last repeats), so that the tests need not wait minutes;
// QUORLEN_DOWNLOADER_STALL_SECONDS, how long a transfer may get nowhere before it is cut;
// QUORLEN_DOWNLOADER_PROGRESS_MS, how often the pieces' progress is stored;
// QUORLEN_DOWNLOADER_HALT_AFTER_RENAME=1 ends the worker right after the first finished file
// has its name (the tests' crash).
//
// The connection numbers come from downloader.ini in the queue's folder, read once at the start.
#include "DiskTrouble.h"
#include "DownloaderSettings.h"
#include "DownloaderWindow.h"
#include "JobQueue.h"
#include "QueueHandover.h"
#include "TakeJob.h"
#include "Worker.h"
#include "WorkerLock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// A line for whoever started a worker without a window.
void tell(const QString &message)
{
    const QByteArray line = (QStringLiteral("自带下载器：") + message + '\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

Worker::Options worker_options()
{
    Worker::Options options;
    options.halt_after_rename =
        qEnvironmentVariableIntValue("QUORLEN_DOWNLOADER_HALT_AFTER_RENAME") == 1;
    if (const int stall = qEnvironmentVariableIntValue("QUORLEN_DOWNLOADER_STALL_SECONDS");
        stall > 0)
        options.deadlines.stall_time = std::chrono::seconds(stall);
    if (const int progress = qEnvironmentVariableIntValue("QUORLEN_DOWNLOADER_PROGRESS_MS");
        progress > 0)
        options.progress_interval = std::chrono::milliseconds(progress);
    const QString pauses = qEnvironmentVariable("QUORLEN_DOWNLOADER_RETRY_PAUSES_MS");
    if (pauses.isEmpty())
        return options;
    std::vector<std::chrono::milliseconds> chosen;
    for (const QString &pause : pauses.split(QLatin1Char(','))) {
        bool ok = false;
        const int milliseconds = pause.trimmed().toInt(&ok);
        if (!ok || milliseconds < 0)
            return options;
        chosen.emplace_back(milliseconds);
    }
    options.retry_pauses = chosen;
    return options;
}

bool has_unfinished_jobs(const JobQueue &queue)
{
    for (const QString &id : queue.job_ids()) {
        const std::optional<DownloadJob> job = queue.load(id);
        if (job
            && (job->state == DownloadJob::State::Waiting
                || job->state == DownloadJob::State::Running))
            return true;
    }
    return false;
}

// Works until the queue is done, every job's state stored: a state that cannot be stored is
// waited for, never left to a next round that would take the job up again. After letting go
// of the lock it looks once more: a job that came meanwhile found the lock taken and started
// no worker, so this one goes on.
int work_headless(const JobQueue &queue, WorkerLock &lock, const Worker::Options &options)
{
    do {
        Worker worker(queue, options);
        QObject::connect(&worker, &Worker::idle_changed, QCoreApplication::instance(),
                         [](bool idle) {
                             if (idle)
                                 QCoreApplication::quit();
                         });
        // Without a window, what the worker waits for goes to whoever started it.
        QObject::connect(&worker, &Worker::store_failed, &tell);
        worker.start();
        if (!worker.idle())
            QCoreApplication::exec();
        lock.release();
    } while (has_unfinished_jobs(queue) && lock.try_take());
    return 0;
}

// Closing the window stops the worker. A job that came while it was closing is not left for
// the next hand-off: the queue is handed over to a next worker.
int work_in_window(const JobQueue &queue, WorkerLock &lock, const Worker::Options &options,
                   const QStringList &settings_problems)
{
    int status = 0;
    QSet<QString> seen;
    {
        Worker worker(queue, options);
        DownloaderWindow window(worker);
        window.show_settings_problems(settings_problems);
        window.show();
        worker.start();
        status = QApplication::exec();
        seen = worker.seen_job_ids();
    }
    hand_over_queue(lock, queue, seen, worker_program());
    return status;
}

int work(int argc, char **argv, bool headless)
{
#ifdef SIGXFSZ
    // A file-size limit makes a write fail, and the job with it, instead of ending the worker.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::unique_ptr<QCoreApplication> app;
    if (headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        app = std::make_unique<QApplication>(argc, argv);
    }
    const JobQueue queue(JobQueue::default_folder());
    WorkerLock lock(queue.folder());
    if (!lock.try_take()) {
        // Another worker has the queue in hand.
        if (lock.taken_by_another())
            return 0;
        const QString why =
            QStringLiteral("下载器没能开始下载：它在下载队列的文件夹里写不进文件。%1")
                .arg(disk_trouble_text(queue.folder(), 0, {}));
        if (headless)
            tell(why);
        else
            QMessageBox::warning(nullptr, QStringLiteral("自带下载器"), why);
        return 1;
    }
    Worker::Options options = worker_options();
    const QStringList settings_problems = read_downloader_settings(queue.folder(), options);
    if (!headless)
        return work_in_window(queue, lock, options, settings_problems);
    for (const QString &problem : settings_problems)
        tell(problem);
    return work_headless(queue, lock, options);
}

} // namespace

int main(int argc, char **argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || QByteArray(argv[i]) == "--headless";
    return work(argc, argv, headless);
}
