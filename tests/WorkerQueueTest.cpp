// How the worker learns of the jobs handed over to it, the order it takes them in, and where
// the finished ones go: a worker in the test's own process, with the jobs handed over by
// IDMan.exe as Quorlen calls it.
#include "CourseSite.h"
#include "EnvironmentScope.h"
#include "JobQueue.h"
#include "QStringPrinter.h"
#include "Worker.h"
#include "WorkerLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace site_double;
using namespace std::chrono_literals;

namespace {

class WorkerQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // The test's worker holds the queue, as the worker's program does: IDMan.exe finds it
        // running and only queues its job.
        ASSERT_TRUE(lock.try_take());
        VideoFile video;
        video.bytes = QByteArray(5000, 'v');
        site->serve_video("/media/1.mp4", video);
        site->serve_video("/media/2.mp4", video);
    }

    // Lets the worker work until what is asked holds; false after half a minute.
    static bool work_until(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (waited.elapsed() > 30000)
                return false;
        }
        return true;
    }

    // Hands a video over as Quorlen does, through IDMan.exe; its exit status.
    int hand_over(const QString &url, const QString &file_name)
    {
        QProcess caller;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), queue.folder());
        caller.setProcessEnvironment(environment);
        caller.start(QStringLiteral(QUORLEN_DOWNLOADER),
                     {QStringLiteral("/d"), url, QStringLiteral("/p"), folder, QStringLiteral("/f"),
                      file_name, QStringLiteral("/n"), QStringLiteral("/a")});
        return caller.waitForFinished(60000) && caller.exitStatus() == QProcess::NormalExit
            ? caller.exitCode()
            : -1;
    }

    DownloadJob add_job(const QString &url, const QString &file_name)
    {
        DownloadJob job;
        job.url = url;
        job.folder = folder;
        job.file_name = file_name;
        return queue.add(job);
    }

    static Worker::Options options()
    {
        Worker::Options chosen;
        chosen.retry_pauses = {100ms};
        chosen.settle_time = 200ms;
        return chosen;
    }

    bool arrived(const QString &file_name) const
    {
        QFile file(folder + '/' + file_name);
        return file.open(QIODevice::ReadOnly) && file.readAll() == QByteArray(5000, 'v');
    }

    QTemporaryDir workspace;
    JobQueue queue{workspace.filePath(QStringLiteral("queue"))};
    WorkerLock lock{queue.folder()};
    QString folder = workspace.filePath(QStringLiteral("数学"));
    std::unique_ptr<CourseSite> site = std::make_unique<CourseSite>();
};

} // namespace

// A job handed over to a worker with nothing to do starts when the queue folder changes, with
// or without a watcher on it: without one, the next poll finds it.
TEST_F(WorkerQueueTest, AJobHandedOverToAnIdleWorkerIsFound)
{
    const struct {
        const char *name;
        bool watched;
        std::chrono::milliseconds poll;
    } cases[] = {
        // A poll that never comes in the test: only the watcher can start the job.
        {"watched", true, 1h},
        {"polled", false, 50ms},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Worker::Options chosen = options();
        chosen.watch_queue_folder = c.watched;
        chosen.scan_interval = c.poll;
        Worker worker(queue, chosen);
        worker.start();
        ASSERT_TRUE(worker.rows().isEmpty());
        const QString name = QStringLiteral("%1.mp4").arg(c.name);
        ASSERT_EQ(hand_over(site->url("/media/1.mp4"), name), 0);
        EXPECT_TRUE(work_until([&] { return arrived(name) && worker.idle(); }))
            << "the job handed over was not taken up";
        ASSERT_EQ(worker.rows().size(), 1);
        EXPECT_EQ(worker.rows()[0].job.state, DownloadJob::State::Done);
    }
}

// While every transfer is busy, a job handed over is listed without waiting for one to end.
TEST_F(WorkerQueueTest, AJobHandedOverWhileEveryTransferIsBusyIsListed)
{
    VideoFile held;
    held.bytes = QByteArray(5000, 'h');
    held.pause_per_piece = 1h;
    site->serve_video("/media/held.mp4", held);
    add_job(site->url("/media/held.mp4"), QStringLiteral("第1课.mp4"));
    Worker::Options chosen = options();
    chosen.parallel_transfers = 1;
    chosen.scan_interval = 1h;
    chosen.busy_rescan = 50ms;
    Worker worker(queue, chosen);
    worker.start();
    ASSERT_EQ(worker.rows().size(), 1);
    ASSERT_TRUE(
        work_until([&] { return worker.rows()[0].job.state == DownloadJob::State::Running; }));

    ASSERT_EQ(hand_over(site->url("/media/2.mp4"), QStringLiteral("第2课.mp4")), 0);
    ASSERT_TRUE(work_until([&] { return worker.rows().size() == 2; }))
        << "the job handed over was not listed";
    EXPECT_EQ(worker.rows()[0].job.state, DownloadJob::State::Running);
    EXPECT_EQ(worker.rows()[1].job.state, DownloadJob::State::Waiting);
}

// One transfer at a time, jobs for two servers in turn: each starts in its place in the queue.
TEST_F(WorkerQueueTest, JobsOfSeveralServersStartInTheQueuesOrder)
{
    CourseSite other;
    VideoFile video;
    video.bytes = QByteArray(5000, 'v');
    other.serve_video("/media/3.mp4", video);
    other.serve_video("/media/4.mp4", video);
    const QStringList urls = {site->url("/media/1.mp4"), other.url("/media/3.mp4"),
                              site->url("/media/2.mp4"), other.url("/media/4.mp4")};
    QStringList queued;
    for (int n = 0; n < urls.size(); ++n)
        queued.append(add_job(urls[n], QStringLiteral("第%1课.mp4").arg(n + 1)).id);

    Worker::Options chosen = options();
    chosen.parallel_transfers = 1;
    Worker worker(queue, chosen);
    QStringList started;
    QObject::connect(&worker, &Worker::row_changed, [&](int row) {
        const DownloadJob &job = worker.rows()[row].job;
        if (job.state == DownloadJob::State::Running && !started.contains(job.id))
            started.append(job.id);
    });
    worker.start();
    ASSERT_TRUE(work_until([&] { return worker.settled(); }));
    EXPECT_EQ(started, queued);
    for (int n = 1; n <= urls.size(); ++n)
        EXPECT_TRUE(arrived(QStringLiteral("第%1课.mp4").arg(n))) << n;
}

// The folder that is read holds only what is still to do: a finished job goes into the
// finished folder, where the worker still knows it, and the next worker forgets it there.
TEST_F(WorkerQueueTest, FinishedJobsLeaveTheFolderThatIsRead)
{
    const DownloadJob done = add_job(site->url("/media/1.mp4"), QStringLiteral("第1课.mp4"));
    const DownloadJob failed = add_job(site->url("/media/gone.mp4"), QStringLiteral("第2课.mp4"));
    {
        Worker worker(queue, options());
        worker.start();
        ASSERT_TRUE(work_until([&] { return worker.settled(); }));
        ASSERT_EQ(worker.rows().size(), 2);
        EXPECT_EQ(worker.rows()[0].job.state, DownloadJob::State::Done);
        EXPECT_EQ(worker.rows()[1].job.state, DownloadJob::State::Failed);
    }
    EXPECT_EQ(queue.job_ids(), QStringList{failed.id});
    ASSERT_EQ(queue.finished().job_ids(), QStringList{done.id});
    const std::optional<DownloadJob> kept = queue.finished().load(done.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state, DownloadJob::State::Done);
    EXPECT_EQ(kept->saved_as, QStringLiteral("第1课.mp4"));
    EXPECT_TRUE(arrived(QStringLiteral("第1课.mp4")));

    Worker next(queue, options());
    next.start();
    EXPECT_TRUE(queue.finished().job_ids().isEmpty());
    ASSERT_EQ(next.rows().size(), 1);
    EXPECT_EQ(next.rows()[0].job.id, failed.id);
}
