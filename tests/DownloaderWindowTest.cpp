#include "DownloaderWindow.h"
#include "CourseSite.h"
#include "JobQueue.h"
#include "JobStateText.h"
#include "QStringPrinter.h"
#include "Worker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace site_double;

namespace {

class DownloaderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        VideoFile good;
        good.bytes = QByteArray(5000, 'v');
        site.serve_video("/media/good.mp4", good);
        add_job("/media/good.mp4", QStringLiteral("第1课 春.mp4"));
        add_job("/media/missing.mp4", QStringLiteral("第2课 夏.mp4"));
    }

    void add_job(const QString &target, const QString &file_name)
    {
        DownloadJob job;
        job.url = site.url(target);
        job.folder = workspace.filePath(QStringLiteral("数学"));
        job.file_name = file_name;
        queue.add(job);
    }

    // Lets the worker work until the queue is done.
    bool work_until_idle(Worker &worker)
    {
        QElapsedTimer waited;
        waited.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (waited.elapsed() > 30000)
                return false;
        } while (!worker.idle());
        return true;
    }

    QString state_of(const DownloaderWindow &window, int row) const
    {
        return window.findChild<QTableWidget *>("jobs")->item(row, 1)->text();
    }

    QString label(const DownloaderWindow &window, const char *name) const
    {
        return window.findChild<QLabel *>(name)->text();
    }

    QTemporaryDir workspace;
    CourseSite site;
    JobQueue queue{workspace.filePath(QStringLiteral("queue"))};
};

} // namespace

TEST_F(DownloaderWindowTest, ShowsEachJobAndTheTotalsAndRetriesAFailedJob)
{
    Worker worker(queue, Worker::Options{});
    DownloaderWindow window(worker);
    worker.start();
    auto *table = window.findChild<QTableWidget *>("jobs");
    auto *retry = window.findChild<QPushButton *>("retry");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("正在下载。关掉 Quorlen 不影响下载；关掉这个窗口会暂停，"
                             "下次打开自带下载器时接着下载。"));

    ASSERT_TRUE(work_until_idle(worker));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("第1课 春.mp4"));
    EXPECT_EQ(state_of(window, 0), QStringLiteral("完成"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("第2课 夏.mp4"));
    EXPECT_EQ(state_of(window, 1), QStringLiteral("失败：服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 2 个：完成 1，失败 1，未完成 0"));
    EXPECT_EQ(label(window, "summary"),
              QStringLiteral("队列处理完了，有 1 个失败：选中它按“重试”。也可以关闭这个窗口。"));

    table->selectRow(0);
    EXPECT_FALSE(retry->isEnabled());
    table->selectRow(1);
    ASSERT_TRUE(retry->isEnabled());

    // The video is there now: a retry fetches it.
    VideoFile late;
    late.bytes = QByteArray(3000, 'w');
    site.serve_video("/media/missing.mp4", late);
    retry->click();
    EXPECT_EQ(state_of(window, 1).left(3), QStringLiteral("下载中"));
    ASSERT_TRUE(work_until_idle(worker));
    EXPECT_EQ(state_of(window, 1), QStringLiteral("完成"));
    EXPECT_EQ(label(window, "totals"), QStringLiteral("共 2 个：完成 2，失败 0，未完成 0"));
    EXPECT_EQ(label(window, "summary"), QStringLiteral("全部下载完成，可以关闭这个窗口。"));
    EXPECT_FALSE(retry->isEnabled());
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
    renamed.job.saved_as = QStringLiteral("春 (2).mp4");
    EXPECT_EQ(job_state_text(renamed), QStringLiteral("完成，另存为 春 (2).mp4"));
}
