#include "DownloaderWindow.h"
#include "CourseSite.h"
#include "DownloadTotals.h"
#include "DownloaderSettings.h"
#include "EnvironmentScope.h"
#include "Eventually.h"
#include "JobProgress.h"
#include "JobProgressDelegate.h"
#include "JobQueue.h"
#include "JobStateText.h"
#include "JobTableModel.h"
#include "ManualClock.h"
#include "QStringPrinter.h"
#include "QueueHandover.h"
#include "QueueWorkerEnd.h"
#include "SilentPort.h"
#include "TextRoom.h"
#include "UserInput.h"
#include "Worker.h"
#include "WorkerLock.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>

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

    DownloadJob add_job(const QString &target, const QString &file_name)
    {
        DownloadJob job;
        job.url = site->url(target);
        job.folder = workspace.filePath(QStringLiteral("数学"));
        job.file_name = file_name;
        return queue.add(job);
    }

    // A video an earlier worker got kept_bytes of, which the server then holds back: its job
    // runs, resumed from what it kept, and gets no further.
    void add_held_job(const QString &target, const QString &file_name, qint64 size,
                      qint64 kept_bytes)
    {
        VideoFile held;
        held.bytes = QByteArray(static_cast<int>(size), 'h');
        held.pause_per_piece = std::chrono::hours(1);
        site->serve_video(target, held);
        DownloadJob job;
        job.url = site->url(target);
        job.folder = workspace.filePath(QStringLiteral("数学"));
        job.file_name = file_name;
        job.validator = QString::fromLatin1(held.etag());
        job.total_length = size;
        job = queue.add(job);
        ASSERT_TRUE(QDir().mkpath(job.folder));
        QFile partial(job.partial_path());
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        ASSERT_EQ(partial.write(held.bytes.left(static_cast<int>(kept_bytes))), kept_bytes);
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

    // Beside the three jobs (done, failed, failed): one resumed and held there, one coming
    // slowly, one probing a server that gives no answer and one waiting for that server.
    Worker::Options add_jobs_in_every_state()
    {
        add_held_job("/media/held.mp4", QStringLiteral("第4课 冬.mp4"), qint64{64} * 1024,
                     qint64{16} * 1024);
        VideoFile slow;
        slow.bytes = QByteArray(1024 * 1024, 's');
        slow.piece_size = 1024;
        slow.pause_per_piece = 50ms;
        site->serve_video("/media/slow.mp4", slow);
        add_job("/media/slow.mp4", QStringLiteral("第5课 风.mp4"));
        // Started one after the other, since each takes the place that the one before leaves.
        for (const QString &name :
             {QStringLiteral("第6课 雨.mp4"), QStringLiteral("第7课 雪.mp4")}) {
            DownloadJob job = add_job("/media/gone.mp4", name);
            job.url = QStringLiteral("http://127.0.0.1:%1/media/gone.mp4").arg(gone.port());
            queue.save(job);
        }
        Worker::Options options = quick_options();
        options.parallel_transfers = 3;
        // The pause before a next try long enough to be read.
        options.retry_pauses = {std::chrono::hours(1)};
        return options;
    }

    static QString network_wait()
    {
        return QStringLiteral("等待：连不上服务器，网络恢复后自动接着下载");
    }

    static bool work_until_every_state_shows(const DownloaderWindow &window)
    {
        return work_until([&] {
            return state_of(window, 6) == network_wait()
                && !cell(window, 4, JobTableModel::TimeLeft).toString().isEmpty();
        });
    }

    // A click as the user makes it, taken by the window when the worker's events are.
    void click(QPushButton *button) const { input->click(button)(); }

    void click_row(const DownloaderWindow &window, int row) const
    {
        auto *table = window.findChild<QTableView *>("jobs");
        const QModelIndex index = table->model()->index(row, JobTableModel::Name);
        input->click_at(table->viewport(), table->visualRect(index).center())();
    }

    static int selected_row(const DownloaderWindow &window)
    {
        const QModelIndexList rows =
            window.findChild<QTableView *>("jobs")->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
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

    static QVariant cell(const DownloaderWindow &window, int row, int column,
                         int role = Qt::DisplayRole)
    {
        const QAbstractItemModel *model = window.findChild<QTableView *>("jobs")->model();
        return model->index(row, column).data(role);
    }

    static QString state_of(const DownloaderWindow &window, int row)
    {
        return cell(window, row, JobTableModel::State).toString();
    }

    static int rows_of(const DownloaderWindow &window)
    {
        return window.findChild<QTableView *>("jobs")->model()->rowCount();
    }

    QString label(const DownloaderWindow &window, const char *name) const
    {
        return window.findChild<QLabel *>(name)->text();
    }

    QTemporaryDir workspace;
    std::unique_ptr<UserInput> input = platform_user_input();
    std::unique_ptr<CourseSite> site = std::make_unique<CourseSite>();
    SilentPort gone;
    JobQueue queue{workspace.filePath(QStringLiteral("queue"))};
};

} // namespace

TEST_F(DownloaderWindowTest, ShowsEachJobAndTheTotalsAndRetriesFailedJobs)
{
    Worker::Options options = quick_options();
    // The worker settles when the test moves its clock on, so that the moment between the
    // last job's end and the settling is seen.
    const auto clock = std::make_shared<ManualClock>();
    options.clock = clock;
    Worker worker(queue, options);
    const auto settle = [&] {
        if (!work_until([&] { return worker.idle(); }))
            return false;
        clock->advance(options.settle_time);
        return work_until_settled(worker);
    };
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    auto *retry = window.findChild<QPushButton *>("retry");
    auto *retry_all = window.findChild<QPushButton *>("retry_all");
    ASSERT_EQ(rows_of(window), 3);
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("正在下载。关掉 Quorlen 不影响下载；关掉这个窗口会暂停，"
                             "下次打开自带下载器时接着下载。"));

    // Until no new job has come for a while, the run that hands them over may still be going.
    ASSERT_TRUE(work_until([&] { return worker.idle(); }));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("已收到的视频都处理完了，正在等 Quorlen 交来新的视频。"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(cell(window, 0, JobTableModel::Name).toString(), QStringLiteral("第1课 春.mp4"));
    EXPECT_EQ(state_of(window, 0), QStringLiteral("完成"));
    EXPECT_EQ(state_of(window, 1), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(state_of(window, 2), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 1，下载中 0，等待 0，失败 2"));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("队列处理完了，有 2 个失败：按“全部重试”，或者选中一个按“重试”。"
                             "也可以关闭这个窗口。"));
    EXPECT_TRUE(retry_all->isEnabled());

    click_row(window, 0);
    ASSERT_TRUE(work_until([&] { return selected_row(window) == 0; }));
    EXPECT_FALSE(retry->isEnabled());
    click_row(window, 1);
    ASSERT_TRUE(work_until([&] { return selected_row(window) == 1; }));
    ASSERT_TRUE(retry->isEnabled());

    // The video is there now: a retry fetches it, and only it.
    VideoFile late;
    late.bytes = QByteArray(3000, 'w');
    site->serve_video("/media/missing.mp4", late);
    click(retry);
    // Taken up (a file this small may be done before the window is looked at again).
    ASSERT_TRUE(work_until([&] { return !state_of(window, 1).startsWith("失败"); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(state_of(window, 1), QStringLiteral("完成"));
    EXPECT_EQ(state_of(window, 2), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 2，下载中 0，等待 0，失败 1"));

    site->serve_video("/media/missing2.mp4", late);
    click(retry_all);
    ASSERT_TRUE(work_until([&] { return !state_of(window, 2).startsWith("失败"); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(state_of(window, 2), QStringLiteral("完成"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 3，下载中 0，等待 0，失败 0"));
    EXPECT_EQ(label(window, "summary"), QStringLiteral("全部下载完成，可以关闭这个窗口。"));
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
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 0，下载中 1，等待 2，失败 0"));

    outage.reset();
    site = std::make_unique<CourseSite>(port);
    VideoFile video;
    video.bytes = QByteArray(4000, 'v');
    for (const char *target : {"/media/good.mp4", "/media/missing.mp4", "/media/missing2.mp4"})
        site->serve_video(target, video);
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_TRUE(worker.unreachable_servers().isEmpty());
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 3 个：完成 3，下载中 0，等待 0，失败 0"));
    EXPECT_EQ(label(window, "summary"), QStringLiteral("全部下载完成，可以关闭这个窗口。"));
}

TEST_F(DownloaderWindowTest, AQueueFileThatIsNoJobGetsOneLine)
{
    QFile junk(queue.folder() + QStringLiteral("/1700000000000-0000-0000000a.job"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    Worker worker(queue, quick_options());
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    ASSERT_TRUE(work_until_settled(worker));

    auto *set_aside = window.findChild<QLabel *>("set_aside");
    EXPECT_TRUE(set_aside->isVisible());
    EXPECT_EQ(
        set_aside->text(),
        QStringLiteral("队列里的 1700000000000-0000-0000000a.job 不是下载任务（内容不是下载任务），"
                       "已改名为 1700000000000-0000-0000000a.job.bad 放在一边。"));
    EXPECT_EQ(rows_of(window), 3);
}

// What the downloader's settings file holds that was not used, as the worker reads it at its
// start: a line each below the list; a file with nothing wrong, or none, shows nothing.
TEST_F(DownloaderWindowTest, ValuesOfTheSettingsFileThatWereNotUsedGetALineEach)
{
    const struct {
        QByteArray ini;
        QString shown;
    } cases[] = {
        {"videos_at_once=99\nconnections_per_video=abc\n",
         QStringLiteral("下载器设置 videos_at_once 应是 1 到 16 的整数，不是“99”："
                        "同时最多下载 4 个视频。\n"
                        "下载器设置 connections_per_video 应是 1 到 16 的整数，不是“abc”："
                        "每个视频最多用 8 个连接。")},
        {"videos_at_once=2\n", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        QFile file(downloader_settings_path(queue.folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.ini), c.ini.size());
        file.close();
        Worker::Options options = quick_options();
        const QStringList problems = read_downloader_settings(queue.folder(), options);
        Worker worker(queue, options);
        DownloaderWindow window(worker);
        window.show_settings_problems(problems);
        window.show();
        worker.start();
        ASSERT_TRUE(work_until_settled(worker));

        const auto *shown = window.findChild<QLabel *>("settings_problems");
        EXPECT_EQ(shown->isVisible(), !c.shown.isEmpty());
        EXPECT_EQ(shown->text(), c.shown);
    }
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

// Each row as a download manager shows it: the bar with the size done and the whole size,
// the speed and the time left while bytes come, and the state with its whole reason.
TEST_F(DownloaderWindowTest, EachRowShowsHowFarItsJobGotAndWhy)
{
    Worker worker(queue, add_jobs_in_every_state());
    DownloaderWindow window(worker);
    const QAbstractItemModel *model = window.findChild<QTableView *>("jobs")->model();
    // The rows as the views must be told of them; and each change tells only its own row.
    QAbstractItemModelTester tester(const_cast<QAbstractItemModel *>(model),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    window.show();
    worker.start();
    ASSERT_TRUE(work_until_every_state_shows(window));
    QSet<int> changed;
    for (const QList<QVariant> &change : changes) {
        const int row = change[0].toModelIndex().row();
        EXPECT_EQ(change[1].toModelIndex().row(), row);
        changed.insert(row);
    }
    EXPECT_EQ(changed, QSet<int>({0, 1, 2, 3, 4, 5, 6}));

    struct Expected {
        int row;
        QString progress;
        QVariant percent;
        QString speed;
        QString state;
    };
    const Expected rows[] = {
        {0, "4.88 KB / 4.88 KB", 100, "", "完成"},
        {1, "", {}, "", "失败：服务器上没有这个视频（HTTP 404）"},
        // Resumed from 16 KB, and held there.
        {3, "16.0 KB / 64.0 KB", 25, "0 字节/秒", "下载中"},
        // Another job probes the server that gives no answer; this one waits for it.
        {6, "", {}, "", network_wait()},
    };
    for (const Expected &expected : rows) {
        SCOPED_TRACE(expected.row);
        EXPECT_EQ(cell(window, expected.row, JobTableModel::Progress).toString(),
                  expected.progress);
        EXPECT_EQ(cell(window, expected.row, JobTableModel::Progress, JobTableModel::percent_role),
                  expected.percent);
        EXPECT_EQ(cell(window, expected.row, JobTableModel::Speed).toString(), expected.speed);
        EXPECT_EQ(cell(window, expected.row, JobTableModel::TimeLeft).toString(), QString());
        EXPECT_EQ(state_of(window, expected.row), expected.state);
    }
    // The probe waits for its next try, and says when that is.
    const QString probe = state_of(window, 5);
    EXPECT_TRUE(probe.startsWith(QStringLiteral("下载中："))
                && probe.endsWith(QStringLiteral("，60分钟后重试")))
        << probe.toStdString();
    EXPECT_EQ(cell(window, 5, JobTableModel::Speed).toString(), QString());
    EXPECT_EQ(cell(window, 5, JobTableModel::TimeLeft).toString(), QString());
    EXPECT_EQ(cell(window, 5, JobTableModel::Name).toString(), QStringLiteral("第6课 雨.mp4"));
    EXPECT_EQ(cell(window, 5, JobTableModel::Name, Qt::ToolTipRole).toString(),
              QDir::toNativeSeparators(workspace.filePath(QStringLiteral("数学/第6课 雨.mp4"))));
    EXPECT_EQ(cell(window, 5, JobTableModel::State, Qt::ToolTipRole).toString(), probe);

    // The slow one, while its bytes come: its rate, and the rest at that rate.
    const QString speed = cell(window, 4, JobTableModel::Speed).toString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[1-9][0-9.]* (字节|KB)/秒$")).match(speed).hasMatch())
        << speed.toStdString();
    const QString left = cell(window, 4, JobTableModel::TimeLeft).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9]+分)?[0-9]+秒$")).match(left).hasMatch())
        << left.toStdString();
    EXPECT_LT(cell(window, 4, JobTableModel::Progress, JobTableModel::percent_role).toInt(), 100);
    EXPECT_TRUE(cell(window, 4, JobTableModel::Progress).toString().endsWith(" / 1.00 MB"));
}

// The bar and counts of the whole queue follow each job, also a job handed over late, until
// everything is there.
TEST_F(DownloaderWindowTest, TheTotalsFollowEveryJobToTheEnd)
{
    add_held_job("/media/held.mp4", QStringLiteral("第4课 冬.mp4"), 15000, 5000);
    Worker::Options options = quick_options();
    options.parallel_transfers = 1;
    Worker worker(queue, options);
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    auto *bar = window.findChild<QProgressBar *>("total_progress");
    const auto totals = [&] { return label(window, "totals"); };
    EXPECT_EQ(totals(), QStringLiteral("共 4 个：完成 0，下载中 1，等待 3，失败 0"));
    // 5000 of 15000 bytes kept; the three others, of no length yet, taken as long.
    EXPECT_EQ(bar->value(), 8);

    ASSERT_TRUE(work_until([&] { return state_of(window, 3) == QStringLiteral("下载中"); }));
    EXPECT_EQ(totals(), QStringLiteral("共 4 个：完成 1，下载中 1，等待 0，失败 2"));
    // 5000 of 5000 and 5000 of 15000 bytes; the failed ones count for nothing.
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(label(window, "total_speed"), QStringLiteral("0 字节/秒"));

    // Handed over now, it waits for the one held, counted as long as the mean of the others.
    VideoFile late;
    late.bytes = QByteArray(10000, 'l');
    site->serve_video("/media/late.mp4", late);
    add_job("/media/late.mp4", QStringLiteral("第5课 雨.mp4"));
    ASSERT_TRUE(work_until([&] { return rows_of(window) == 5; }));
    EXPECT_EQ(totals(), QStringLiteral("共 5 个：完成 1，下载中 1，等待 1，失败 2"));
    EXPECT_EQ(bar->value(), 33);

    click(window.findChild<QPushButton *>("retry_all"));
    ASSERT_TRUE(work_until([&] { return !state_of(window, 1).startsWith("失败"); }));
    EXPECT_EQ(totals(), QStringLiteral("共 5 个：完成 1，下载中 1，等待 3，失败 0"));

    // The held answer breaks off with the server; back, it serves every file whole.
    const quint16 port = site->port();
    site.reset();
    site = std::make_unique<CourseSite>(port);
    VideoFile held;
    held.bytes = QByteArray(15000, 'h');
    site->serve_video("/media/held.mp4", held);
    for (const char *target : {"/media/missing.mp4", "/media/missing2.mp4", "/media/late.mp4"})
        site->serve_video(target, late);
    ASSERT_TRUE(work_until_settled(worker));
    EXPECT_EQ(totals(), QStringLiteral("共 5 个：完成 5，下载中 0，等待 0，失败 0"));
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(label(window, "total_speed"), QString());
}

// The row of a video that starts comes into view, also when it came after the rows filled
// the window.
TEST_F(DownloaderWindowTest, TheRowOfAVideoThatStartsIsScrolledIntoView)
{
    VideoFile small;
    small.bytes = QByteArray(1000, 'v');
    for (int lesson = 4; lesson <= 20; ++lesson) {
        const QString target = QStringLiteral("/media/%1.mp4").arg(lesson);
        site->serve_video(target, small);
        add_job(target, QStringLiteral("第%1课.mp4").arg(lesson));
    }
    Worker worker(queue, quick_options());
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    auto *table = window.findChild<QTableView *>("jobs");
    ASSERT_TRUE(work_until([&] { return worker.idle(); }));
    add_held_job("/media/last.mp4", QStringLiteral("第21课 最后一课.mp4"), 8000, 1000);
    ASSERT_TRUE(work_until(
        [&] { return rows_of(window) == 21 && state_of(window, 20) == QStringLiteral("下载中"); }));

    const QRect last = table->visualRect(table->model()->index(20, JobTableModel::State));
    EXPECT_TRUE(table->viewport()->rect().contains(last))
        << "row at " << last.y() << ", view " << table->viewport()->height() << " high";
    // The first rows had to make room for it.
    EXPECT_GT(table->rowAt(0), 0);
}

// At any display scaling (this test runs at 150 % too) every text of the window shows whole:
// the figures in their columns, the bars' texts, a state with its reason on its lines, the
// headers, the labels and the buttons. Only a long name may be cut; its tooltip holds it.
TEST_F(DownloaderWindowTest, EveryTextShowsWhole)
{
#ifdef Q_OS_WIN
    // As for the main window: the offscreen platform's fonts under Wine are not Windows'.
    GTEST_SKIP() << "offscreen fonts under Wine are not Windows' fonts";
#endif
    Worker worker(queue, add_jobs_in_every_state());
    DownloaderWindow window(worker);
    window.show();
    worker.start();
    ASSERT_TRUE(work_until_every_state_shows(window));

    auto *table = window.findChild<QTableView *>("jobs");
    const QAbstractItemModel *model = table->model();
    QStyle *style = table->style();
    const QFontMetrics metrics = table->fontMetrics();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    int cells = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (const int column : {JobTableModel::Progress, JobTableModel::Speed,
                                 JobTableModel::TimeLeft, JobTableModel::State}) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            ++cells;
            QStyleOptionViewItem option;
            option.initFrom(table->viewport());
            option.rect = table->visualRect(index);
            option.font = table->font();
            option.fontMetrics = metrics;
            option.text = text;
            option.features = QStyleOptionViewItem::HasDisplay;
            if (column == JobTableModel::State)
                option.features |= QStyleOptionViewItem::WrapText;
            // The view draws the text inside the item's text rectangle, less its margins.
            const QRect room = column == JobTableModel::Progress
                ? JobProgressDelegate::bar_rect(option).adjusted(margin, 0, -margin, 0)
                : style->subElementRect(QStyle::SE_ItemViewItemText, &option, table)
                      .adjusted(margin, 0, -margin, 0);
            // Wrapped onto the row's lines where the view wraps; the bar's text is one line.
            // From the room's top left corner.
            const int wrap = column != JobTableModel::Progress && table->wordWrap()
                ? Qt::TextWordWrap
                : Qt::TextSingleLine;
            const QRect needed = metrics.boundingRect(room, wrap, text);
            EXPECT_TRUE(room.contains(needed))
                << text.toStdString() << ": needs " << needed.width() << "x" << needed.height()
                << ", has " << room.width() << "x" << room.height();
            EXPECT_LE(option.rect.right(), table->viewport()->rect().right()) << text.toStdString();
        }
    }
    EXPECT_GE(cells, 12);
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const int header_margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 2 * header_margin,
                  header->sectionSize(column))
            << title.toStdString();
    }
    const int texts = expect_every_text_whole(window);
    // The counts, the total's speed, the summary and the three buttons.
    EXPECT_EQ(texts, 6);
}

TEST(DownloadTotalsTest, EachChangeOfARowReplacesWhatItCounted)
{
    using State = DownloadJob::State;
    const auto progress = [](State state, qint64 received, qint64 size, qint64 speed = 0) {
        JobProgress counted;
        counted.state = state;
        counted.received = received;
        counted.size = size;
        counted.transferring = state == State::Running;
        counted.speed = speed;
        return counted;
    };
    DownloadTotals totals;
    EXPECT_EQ(totals.percent(), std::nullopt);
    EXPECT_EQ(totals.count(0, progress(State::Waiting, 0, -1)), std::nullopt);
    EXPECT_EQ(totals.count(1, progress(State::Waiting, 0, -1)), std::nullopt);
    EXPECT_EQ(totals.percent(), std::nullopt);
    EXPECT_EQ(totals.seconds_left(), std::nullopt);

    struct Step {
        int row;
        JobProgress now;
        State before;
        int running, waiting, done, failed;
        std::optional<int> percent;
        qint64 speed;
        std::optional<qint64> seconds_left;
    };
    const Step steps[] = {
        // 1000 of 4000 at 500 a second; the other is taken as long: 1000 of 8000.
        {0, progress(State::Running, 1000, 4000, 500), State::Waiting, 1, 1, 0, 0, 12, 500, 14},
        {0, progress(State::Running, 3000, 4000, 1000), State::Running, 1, 1, 0, 0, 37, 1000, 5},
        {1, progress(State::Running, 0, 2000, 1000), State::Waiting, 2, 0, 0, 0, 50, 2000, 2},
        {0, progress(State::Done, 4000, 4000), State::Running, 1, 0, 1, 0, 66, 1000, 2},
        // A failed video counts in no byte total.
        {1, progress(State::Failed, 500, 2000), State::Running, 0, 0, 1, 1, 100, 0, std::nullopt},
        {1, progress(State::Waiting, 500, 2000), State::Failed, 0, 1, 1, 0, 75, 0, std::nullopt},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(&step - steps);
        EXPECT_EQ(totals.count(step.row, step.now), step.before);
        EXPECT_EQ(totals.videos(), 2);
        EXPECT_EQ(totals.videos(State::Running), step.running);
        EXPECT_EQ(totals.videos(State::Waiting), step.waiting);
        EXPECT_EQ(totals.videos(State::Done), step.done);
        EXPECT_EQ(totals.videos(State::Failed), step.failed);
        EXPECT_EQ(totals.percent(), step.percent);
        EXPECT_EQ(totals.speed(), step.speed);
        EXPECT_EQ(totals.seconds_left(), step.seconds_left);
    }
}

TEST(JobProgressTest, SaysHowFarAJobGotAndHowLongTheRestTakes)
{
    struct Case {
        DownloadJob::State state;
        qint64 received;
        qint64 expected;
        qint64 stored_length;
        double speed;
        QString note;
        std::optional<int> percent;
        std::optional<qint64> seconds_left;
        QString time_left;
    };
    using State = DownloadJob::State;
    const Case cases[] = {
        {State::Running, 1000, 4000, -1, 1000, {}, 25, 3, "3秒"},
        {State::Running, 0, qint64{600} * 1024 * 1024, -1, 100 * 1024, {}, 0, 6144, "1小时42分"},
        {State::Running, 1000, 66000, -1, 1000, {}, 1, 65, "1分05秒"},
        // A byte short still takes a second.
        {State::Running, 3999, 4000, -1, 1000, {}, 99, 1, "1秒"},
        // No rate, no length, or a next try awaited: nobody can tell.
        {State::Running, 1000, 4000, -1, 0, {}, 25, std::nullopt, ""},
        {State::Running, 1000, -1, -1, 1000, {}, std::nullopt, std::nullopt, ""},
        {State::Running, 1000, 4000, -1, 1000, "网络中断：x，3秒后重试", 25, std::nullopt, ""},
        // Taken up again: the length the job kept, before the next answer says it.
        {State::Waiting, 2000, -1, 8000, 0, {}, 25, std::nullopt, ""},
        {State::Done, 8000, -1, 8000, 0, {}, 100, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        Worker::Row row;
        row.job.state = c.state;
        row.received = c.received;
        row.expected = c.expected;
        row.job.total_length = c.stored_length;
        row.speed = c.speed;
        row.retry_note = c.note;
        const JobProgress progress = JobProgress::of(row);
        EXPECT_EQ(progress.percent(), c.percent);
        EXPECT_EQ(progress.seconds_left(), c.seconds_left);
        EXPECT_EQ(progress.seconds_left() ? time_left_text(*progress.seconds_left()) : QString(),
                  c.time_left);
    }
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
    const Case cases[] = {
        // How far it got and how fast have columns of their own.
        {qint64{512} * 1024, qint64{1024} * 1024, 1.5 * 1024 * 1024, {}, "下载中"},
        {300, -1, 100, {}, "下载中"},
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
    renamed.job.saved_as = QStringLiteral("春 (2).mp4");
    EXPECT_EQ(job_state_text(renamed), QStringLiteral("完成，另存为 春 (2).mp4"));
}
