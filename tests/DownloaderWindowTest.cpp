/*
 * Drives a DownloaderWindow and its Worker against a local CourseSite and checks the exact texts
 * the user reads. The fixture queues three jobs, and only the first has a video behind it. A
 * window test builds the Worker, lays the window over it and calls start(); downloads then move on
 * while work_until pumps events. Further tests cover a retry, an outage and a junk queue file, and
 * two pass a held WorkerLock and the seen job ids to hand_over_queue. The last one feeds rows
 * straight to job_state_text, without window or queue.
 */
#include "DownloaderWindow.h"
#include "CourseSite.h"
#include "EnvironmentScope.h"
#include "Eventually.h"
#include "JobQueue.h"
#include "JobStateText.h"
#include "QStringPrinter.h"
#include "QueueHandover.h"
#include "QueueWorkerEnd.h"
#include "SilentPort.h"
#include "Worker.h"
#include "WorkerLock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace site_double;
using namespace std::chrono_literals;

namespace {

class DownloaderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        VideoFile good;
        good.bytes = QByteArray(5000, 'v');
        // The other two targets are queued but not served, so the site answers 404 for them until
        // a test serves them.
        site->serve_video("/media/good.mp4", good);
        add_job("/media/good.mp4", QStringLiteral("第1课 春.mp4"));
        add_job("/media/missing.mp4", QStringLiteral("第2课 夏.mp4"));
        add_job("/media/missing2.mp4", QStringLiteral("第3课 秋.mp4"));
    }

    void add_job(const QString &target, const QString &file_name)
    {
        DownloadJob job;
        job.url = site->url(target);
        job.folder = workspace.filePath(QStringLiteral("数学"));
        job.file_name = file_name;
        queue.add(job);
    }

    // Lets the worker work until what is asked holds.
    static bool work_until(const std::function<bool()> &done)
    {
        // Events are pumped before the condition is looked at, so even a condition that already
        // holds gets one pass. After 60 seconds the answer is false, which fails the caller's
        // ASSERT_TRUE instead of hanging the test run.
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (waited.elapsed() > 60000)
                return false;
        } while (!done());
        return true;
    }

    static bool work_until_settled(Worker &worker)
    {
        return work_until([&] { return worker.settled(); });
    }

    static void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    // A worker quick enough for a test: short retry pauses, and done a moment after its
    // last job.
    static Worker::Options quick_options()
    {
        Worker::Options options;
        options.retry_pauses = {100ms, 300ms};
        // The settle time is what keeps idle() and settled() apart: the first can hold as soon as
        // the jobs are through, the second only once no new job has come for this long.
        options.settle_time = 500ms;
        return options;
    }

    QString state_of(const DownloaderWindow &window, int row) const
    {
        // Column 0 holds the file name and column 1 the state. The row must already exist, since
        // item() gives null for an empty cell.
        return window.findChild<QTableWidget *>("jobs")->item(row, 1)->text();
    }

    QString label(const DownloaderWindow &window, const char *name) const
    {
        return window.findChild<QLabel *>(name)->text();
    }

    // Declared before the queue, whose initializer asks it for a path, and therefore destroyed
    // after it.
    QTemporaryDir workspace;
    // Held by pointer so that a test can take the site down and put a new one up in mid-run.
    std::unique_ptr<CourseSite> site = std::make_unique<CourseSite>();
    JobQueue queue{workspace.filePath(QStringLiteral("queue"))};
};

} // namespace

TEST_F(DownloaderWindowTest, ShowsEachJobAndTheTotalsAndRetriesFailedJobs)
{
    Worker::Options options = quick_options();
    // Well past the time the three jobs take, so that the moment between is seen.
    options.settle_time = 3s;
    Worker worker(queue, options);
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    auto *table = window.findChild<QTableWidget *>("jobs");
    auto *retry = window.findChild<QPushButton *>("retry");
    auto *retry_all = window.findChild<QPushButton *>("retry_all");
    // No event has been pumped yet, so start() itself must have read the queue and filled the
    // table.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("正在下载。关掉 Quorlen 不影响下载；关掉这个窗口会暂停，"
                             "下次打开自带下载器时接着下载。"));

    // Until no new job has come for a while, the run that hands them over may still be going.
    ASSERT_TRUE(work_until([&] { return worker.idle(); }));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("已收到的视频都处理完了，正在等 Quorlen 交来新的视频。"));
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("第1课 春.mp4"));
    EXPECT_EQ(state_of(window, 0), QStringLiteral("完成"));
    EXPECT_EQ(state_of(window, 1), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(state_of(window, 2), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 1，失败 2，未完成 0"));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("队列处理完了，有 2 个失败：按“全部重试”，或者选中一个按“重试”。"
                             "也可以关闭这个窗口。"));
    EXPECT_TRUE(retry_all->isEnabled());

    // The retry button follows the selected row: off for the finished job in row 0, on for the
    // failed one in row 1.
    table->selectRow(0);
    EXPECT_FALSE(retry->isEnabled());
    table->selectRow(1);
    ASSERT_TRUE(retry->isEnabled());

    // The video is there now: a retry fetches it, and only it.
    VideoFile late;
    late.bytes = QByteArray(3000, 'w');
    site->serve_video("/media/missing.mp4", late);
    click(retry);
    // Checked with no events pumped since the click, so the click itself has to change the state.
    // Three characters are compared because progress may follow them.
    EXPECT_EQ(state_of(window, 1).left(3), QStringLiteral("下载中"));
    // This wait means something only because a retry makes settled() false again; otherwise it
    // would return after one pass, with the download still open.
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_EQ(state_of(window, 1), QStringLiteral("完成"));
    // One failure is left: missing2.mp4 was not retried along with the selected job.
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 2，失败 1，未完成 0"));

    site->serve_video("/media/missing2.mp4", late);
    click(retry_all);
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_EQ(state_of(window, 2), QStringLiteral("完成"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 3，失败 0，未完成 0"));
    EXPECT_EQ(label(window, "summary"), QStringLiteral("全部下载完成，可以关闭这个窗口。"));
    // Row 1 is still the last row selected here, but its job is done, and with no failed job left
    // the button for all of them is off too.
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_FALSE(retry_all->isEnabled());
}

TEST_F(DownloaderWindowTest, SaysWhileTheServerIsGoneThatItGoesOnByItself)
{
    // The site goes before the worker starts: every job finds no server.
    const quint16 port = site->port();
    site.reset();
    auto outage = std::make_unique<SilentPort>(port);
    Worker worker(queue, quick_options());
    DownloaderWindow window(worker);
    window.show();
    worker.start();

    const QString waiting = QStringLiteral("等待：连不上服务器，网络恢复后自动接着下载");
    const auto rows_waiting = [&] {
        int count = 0;
        for (int row = 0; row < 3; ++row)
            count += state_of(window, row) == waiting ? 1 : 0;
        return count;
    };
    // One job probes the server; the others wait for it.
    ASSERT_TRUE(work_until([&] { return rows_waiting() == 2; }));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral(
                  "网络断了，或者服务器暂时连不上（127.0.0.1:%1）。下载器会每隔一会儿自己再试，"
                  "连上以后自动接着下载，不用管它，也不用关掉。")
                  .arg(port));
    // Only the probe tries: a few pauses later, no job has failed.
    ASSERT_TRUE(work_until([&] { return outage->connections().size() >= 5; }));
    EXPECT_EQ(rows_waiting(), 2);
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 0，失败 0，未完成 3"));

    // The port has to be free again before the new site can listen on it.
    outage.reset();
    site = std::make_unique<CourseSite>(port);
    VideoFile video;
    video.bytes = QByteArray(4000, 'v');
    // The new site starts without the videos of the old one, so good.mp4 is served again too, and
    // the two missing ones now exist.
    for (const char *target : {"/media/good.mp4", "/media/missing.mp4", "/media/missing2.mp4"})
        site->serve_video(target, video);
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_TRUE(worker.unreachable_servers().isEmpty());
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 3，失败 0，未完成 0"));
    EXPECT_EQ(label(window, "summary"), QStringLiteral("全部下载完成，可以关闭这个窗口。"));
}

TEST_F(DownloaderWindowTest, AQueueFileThatIsNoJobGetsOneLine)
{
    QFile junk(queue.folder() + QStringLiteral("/1700000000000-0000-0000000a.job"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    // Closed before the worker starts, so that the content is on disk when the queue is read.
    junk.close();
    Worker worker(queue, quick_options());
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    ASSERT_TRUE(work_until_settled(worker));

    auto *set_aside = window.findChild<QLabel *>("set_aside");
    // A widget counts as visible only while its window is shown, so this check needs the show()
    // above.
    EXPECT_TRUE(set_aside->isVisible());
    EXPECT_EQ(
        set_aside->text(),
        QStringLiteral("队列里的 1700000000000-0000-0000000a.job 不是下载任务（内容不是下载任务），"
                       "已改名为 1700000000000-0000-0000000a.job.bad 放在一边。"));
    // The junk file gets its own line of text but no row in the table.
    EXPECT_EQ(window.findChild<QTableWidget *>("jobs")->rowCount(), 3);
}

// A caller that queues a job while the window's worker is closing finds the worker's lock
// still taken and starts no worker; the closing worker hands the queue over.
TEST_F(DownloaderWindowTest, AJobQueuedWhileTheWindowClosesIsTaken)
{
    // Both variables must be set before hand_over_queue runs, since a process gets its copy of the
    // environment when it is started.
    const EnvironmentScope home("QUORLEN_DOWNLOADER_HOME", queue.folder().toUtf8());
    const EnvironmentScope headless("QUORLEN_DOWNLOADER_HEADLESS", QByteArray("1"));
    WorkerLock lock(queue.folder());
    ASSERT_TRUE(lock.try_take());
    // Declared outside the block because the ids are needed after the worker and its window are
    // destroyed.
    QSet<QString> seen;
    {
        Worker worker(queue, quick_options());
        DownloaderWindow window(worker);
        window.show();
        worker.start();
        ASSERT_TRUE(work_until([&] { return worker.idle(); }));
        window.close();
        seen = worker.seen_job_ids();
    }
    VideoFile late;
    late.bytes = QByteArray(6000, 'l');
    site->serve_video("/media/late.mp4", late);
    // Queued after the ids were collected, so this job is missing from seen, and that difference
    // is what makes hand_over_queue start a worker.
    add_job("/media/late.mp4", QStringLiteral("第4课 冬.mp4"));

    EXPECT_TRUE(hand_over_queue(lock, queue, seen, QStringLiteral(QUORLEN_DOWNLOADER_WORKER)));
    QFile arrived(workspace.filePath(QStringLiteral("数学/第4课 冬.mp4")));
    // The download is done by the newly started worker, not by this test's event loop, so the file
    // is polled for.
    EXPECT_TRUE(eventually([&] { return arrived.exists(); })) << "no worker took the job";
    // Waited for before the content is read, and before the fixture takes away the folder and the
    // site that worker uses.
    EXPECT_TRUE(worker_of_queue_ended(queue.folder()));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), late.bytes);
}

TEST_F(DownloaderWindowTest, AWorkerThatSawEveryJobStartsNoOther)
{
    WorkerLock lock(queue.folder());
    ASSERT_TRUE(lock.try_take());
    Worker worker(queue, quick_options());
    worker.start();
    // No event was pumped, so no download is finished. A job counts as seen once start() has read
    // it from the queue, and all three are seen, which leaves nothing to hand over.
    EXPECT_FALSE(hand_over_queue(lock, queue, worker.seen_job_ids(),
                                 QStringLiteral(QUORLEN_DOWNLOADER_WORKER)));
    EXPECT_FALSE(worker_is_running(queue.folder()));
}

TEST(JobStateTextTest, SaysWhereARunningJobIs)
{
    struct Case {
        qint64 received;
        qint64 expected;
        double speed;
        QString note;
        QString text;
    };
    // 512 KiB of 1024 KiB gives 50%, and 1.5 * 1024 * 1024 bytes a second gives 1.50 MB. With -1
    // the size is unknown, so bytes take the place of the percentage. A retry note replaces the
    // progress and the speed altogether.
    const Case cases[] = {
        {qint64{512} * 1024,
         qint64{1024} * 1024,
         1.5 * 1024 * 1024,
         {},
         "下载中 50%（1.50 MB/秒）"},
        {300, -1, 100, {}, "下载中 300 字节（100 字节/秒）"},
        {0, -1, 0, "网络中断：连接被拒绝，3秒后重试", "下载中：网络中断：连接被拒绝，3秒后重试"},
    };
    for (const Case &c : cases) {
        Worker::Row row;
        row.job.state = DownloadJob::State::Running;
        row.received = c.received;
        row.expected = c.expected;
        row.speed = c.speed;
        row.retry_note = c.note;
        EXPECT_EQ(job_state_text(row), c.text);
    }
    Worker::Row renamed;
    renamed.job.state = DownloadJob::State::Done;
    renamed.job.file_name = QStringLiteral("春.mp4");
    // The saved name differs from the wanted one, so it is added to the text; the jobs in the
    // window tests keep their names and show the bare word for done.
    renamed.job.saved_as = QStringLiteral("春 (2).mp4");
    EXPECT_EQ(job_state_text(renamed), QStringLiteral("完成，另存为 春 (2).mp4"));
}
