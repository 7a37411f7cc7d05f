#include "Eventually.h"
#include "JobQueue.h"
#include "QStringPrinter.h"
#include "QueueWorkerEnd.h"
#include "RandomBytes.h"
#include "RunFixture.h"
#include "StopSignal.h"
#include "WorkerLock.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using namespace site_guid;
using site_double::CoursePiece;
using site_double::VideoFile;

class DownloaderRunTest : public RunFixture {
protected:
    DownloaderRunTest()
    {
        window.idm = QStringLiteral(QUORLEN_DOWNLOADER);
        site.add_subject(
            grade3, maths,
            {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}}, {{"M3", "数学 第3课", {}}}});
    }

    ~DownloaderRunTest() override
    {
        // The detached worker must be gone before its queue folder is.
        EXPECT_TRUE(worker_of_queue_ended(queue_folder.path())) << "a worker outlived its test";
    }

    QTemporaryDir queue_folder;
    EnvironmentScope queue_home{"QUORLEN_DOWNLOADER_HOME", queue_folder.path().toUtf8()};
    EnvironmentScope headless{"QUORLEN_DOWNLOADER_HEADLESS", QByteArray("1")};
};

} // namespace

TEST_F(DownloaderRunTest, TheRunEndsBeforeTheDownloadsAndEveryVideoArrivesWhole)
{
    // The site holds every video after its first piece until the run has ended.
    const auto run_ended = std::make_shared<site_double::StopSignal>();
    const EnvironmentScope retry_pauses{"QUORLEN_DOWNLOADER_RETRY_PAUSES_MS", QByteArray("50")};
    QHash<QString, QByteArray> videos;
    for (const QString id : {"M1", "M2", "M3"}) {
        const QByteArray bytes = random_bytes(300 * 1024, id.at(1).unicode());
        VideoFile file;
        file.bytes = bytes;
        file.piece_size = qint64{10} * 1024;
        file.hold_at = file.piece_size;
        file.held_until = run_ended;
        if (id == "M2")
            file.drop_at = 100 * 1024;
        site.serve_video(site.target_of(id, CoursePiece::Media), file);
        videos.insert("数学 " + QStringLiteral("第%1课.mp4").arg(id.at(1)), bytes);
    }
    const QString folder = save_folder() + "/三年级/数学";

    choose(window.radio_3, {window.cb_sx});
    press_start();

    EXPECT_TRUE(answerer.boxes().isEmpty()) << answerer.box_texts().join('|').toStdString();
    EXPECT_EQ(console.lines().mid(console.lines().size() - 2),
              QStringList({"本次爬取：交给下载器 3 个，跳过已下载 0 个，失败 0 个", "爬取完成"}));
    // The run did not wait for a single video.
    EXPECT_TRUE(QDir(folder).entryList({"*.mp4"}, QDir::Files).isEmpty());
    run_ended->raise();

    ASSERT_TRUE(eventually([&] {
        return QDir(folder).entryList({"*.mp4"}, QDir::Files).size() == videos.size()
            && !worker_is_running(queue_folder.path());
    })) << "the videos did not arrive";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"数学 第1课.mp4", "数学 第2课.mp4", "数学 第3课.mp4"}));
    for (auto video = videos.cbegin(); video != videos.cend(); ++video) {
        QFile file(folder + '/' + video.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << video.key().toStdString();
        EXPECT_EQ(file.readAll(), video.value()) << video.key().toStdString();
    }
}

// Quorlen's own downloader tells whether it took a video, as IDM does not: one it did not
// take is no course handed off, and the record must not say it was.
TEST_F(DownloaderRunTest, AVideoTheDownloaderDidNotTakeIsNeitherRecordedNorCountedHandedOff)
{
    // Its queue folder cannot be made: a file stands where it would be.
    QFile blocker(queue_folder.filePath(QStringLiteral("queue")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EnvironmentScope blocked_home{"QUORLEN_DOWNLOADER_HOME", blocker.fileName().toUtf8()};

    choose(window.radio_3, {window.cb_sx});
    press_start();

    const QStringList boxes = answerer.box_texts();
    ASSERT_EQ(boxes.size(), 3) << boxes.join('|').toStdString();
    for (const QString &box : boxes)
        EXPECT_TRUE(box.startsWith(QStringLiteral("自带下载器没有收下这个视频：")))
            << box.toStdString();
    EXPECT_TRUE(record().isEmpty()) << record().toStdString();
    EXPECT_EQ(console.lines().mid(console.lines().size() - 2),
              QStringList({"本次爬取：交给下载器 0 个，跳过已下载 0 个，失败 3 个", "爬取完成"}));
}
