/*
 * Checks how Quorlen recognises its own downloader and how it words a refusal to queue a video.
 * Two tests run the real program against a queue that cannot take the job or a bad file name, then
 * pass its exit status, exit code and error output to own_downloader_refusal. The last test feeds
 * that function made-up endings instead.
 */
#include "OwnDownloader.h"
#include "FullFileSystem.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Ending {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray err;
};

// Runs the downloader's IDMan.exe as Quorlen does, with the queue in queue_home.
Ending run_downloader(const QStringList &arguments, const QString &queue_home)
{
    QProcess downloader;
    // Setting a process environment replaces the inherited one, so it starts as a copy. The
    // variable reaches the child alone and leaves the test process as it was.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), queue_home);
    downloader.setProcessEnvironment(environment);
    downloader.start(QStringLiteral(QUORLEN_DOWNLOADER), arguments);
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a timeout the test
    // goes on with whatever ending there is.
    EXPECT_TRUE(downloader.waitForFinished(60000)) << "the downloader did not end";
    return {downloader.exitStatus(), downloader.exitCode(), downloader.readAllStandardError()};
}

} // namespace

TEST(OwnDownloaderTest, TellsQuorlensOwnDownloaderByTheWorkerBesideIt)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // An empty file with the right name but nothing beside it: the name alone must not be enough.
    QFile lone(elsewhere.filePath(QStringLiteral("IDMan.exe")));
    ASSERT_TRUE(lone.open(QIODevice::WriteOnly));
    lone.close();

    EXPECT_TRUE(is_own_downloader(QStringLiteral(QUORLEN_DOWNLOADER)));
    EXPECT_FALSE(is_own_downloader(QStringLiteral(QUORLEN_IDM_STANDIN)));
    EXPECT_FALSE(is_own_downloader(lone.fileName()));
    EXPECT_FALSE(is_own_downloader(elsewhere.filePath(QStringLiteral("gone/IDMan.exe"))));
}

// What the downloader says when it cannot queue a video becomes the reason Quorlen shows.
TEST(OwnDownloaderTest, ARefusalOfTheDownloaderBecomesItsReason)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    // A file where the queue's folder would be: the queue cannot be written.
    const QString blocked = workspace.filePath(QStringLiteral("blocker"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString url = QStringLiteral("http://127.0.0.1:9/1.mp4");
    const QString folder = workspace.filePath(QStringLiteral("数学"));
    struct Case {
        QStringList arguments;
        QString queue_home;
        QString reason;
    };
    // The first row fails on the file name, with a usable queue folder; the second has a good
    // name, but its queue would lie below a plain file. An accepted job gives no reason at all,
    // which also differs from the text expected.
    const Case cases[] = {
        {{"/d", url, "/p", folder, "/f", "../a.mp4", "/n", "/a"},
         workspace.filePath("queue"),
         "自带下载器没有收下这个视频：文件名里不能有文件夹：../a.mp4"},
        {{"/d", url, "/p", folder, "/f", "a.mp4", "/n", "/a"},
         blocked + "/queue",
         QStringLiteral("自带下载器没有收下这个视频：无法建立下载队列的文件夹：%1/queue")
             .arg(blocked)},
    };
    for (const Case &c : cases) {
        const Ending ending = run_downloader(c.arguments, c.queue_home);
        EXPECT_EQ(own_downloader_refusal(ending.status, ending.code, ending.err), c.reason)
            << ending.err.toStdString();
    }
    // Only the row with the bad name pointed here, so that job was refused before any queue folder
    // was made.
    EXPECT_FALSE(QFile::exists(workspace.filePath("queue")));
}

#ifdef Q_OS_LINUX
// A queue on a full disk takes no job: the video is not handed over, and the reason names the
// drive and what is left on it.
TEST(OwnDownloaderTest, AQueueOnAFullDiskIsAVideoNotTakenWithTheDriveNamed)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    const QString queue = workspace.filePath(QStringLiteral("queue"));
    // Declared after workspace, so it is destroyed first, before the temporary folder around it is
    // removed.
    FullFileSystem disk(queue);
    if (!disk.usable())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    ASSERT_TRUE(disk.fill());

    const Ending ending =
        run_downloader({"/d", "http://127.0.0.1:9/1.mp4", "/p",
                        workspace.filePath(QStringLiteral("数学")), "/f", "a.mp4", "/n", "/a"},
                       queue);

    const std::optional<QString> reason =
        own_downloader_refusal(ending.status, ending.code, ending.err);
    ASSERT_TRUE(reason.has_value());
    // Only the beginning is compared, because the number of bytes still needed follows it. One
    // arg() fills both %1 markers with the queue's path.
    EXPECT_TRUE(
        reason->startsWith(QStringLiteral("自带下载器没有收下这个视频：无法写入下载队列：磁盘 %1 "
                                          "满了（%1 在这个磁盘上）：只剩 0 字节，至少还要 ")
                               .arg(queue)))
        << reason->toStdString();
    // The failed write must leave no partial file behind, not even a hidden one.
    EXPECT_EQ(QDir(queue).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}
#endif

TEST(OwnDownloaderTest, AnEndingWithoutWordsStillGivesAReason)
{
    struct Case {
        QProcess::ExitStatus status;
        int code;
        QByteArray err;
        std::optional<QString> reason;
    };
    // No reason means the video was taken. The crash row has code 0 and half a sentence: the
    // status must win over both. In the last row, 2000 characters are cut to 400 and an ellipsis.
    const Case cases[] = {
        {QProcess::NormalExit, 0, {}, std::nullopt},
        {QProcess::NormalExit, 3, {}, QStringLiteral("自带下载器没有收下这个视频（退出代码 3）")},
        {QProcess::CrashExit, 0, "自带下载器：半句",
         QStringLiteral("自带下载器意外退出，没有收下这个视频")},
        {QProcess::NormalExit, 1, QByteArray(2000, 'x'),
         QStringLiteral("自带下载器没有收下这个视频：") + QString(400, 'x') + QStringLiteral("…")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(own_downloader_refusal(c.status, c.code, c.err), c.reason);
}
