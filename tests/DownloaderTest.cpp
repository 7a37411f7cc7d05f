#include "ByteSizeText.h"
#include "CourseSite.h"
#include "Eventually.h"
#include "FullFileSystem.h"
#include "JobQueue.h"
#include "QStringPrinter.h"
#include "QueueWorkerEnd.h"
#include "RandomBytes.h"
#include "SilentPort.h"
#include "StopSignal.h"
#include "TextMode.h"
#include "Worker.h"
#include "WorkerLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace site_double;
using namespace std::chrono_literals;

namespace {

// Upper limit in milliseconds for one process to end, not a delay: waitForFinished returns as soon
// as the process has ended.
constexpr int process_wait_ms = 90000;

// Fields not set here keep the defaults of VideoFile. With ranges false the server sends the whole
// file again even when a resume is attempted.
VideoFile video_file(const QByteArray &bytes, bool ranges = true)
{
    VideoFile file;
    file.bytes = bytes;
    file.ranges = ranges;
    return file;
}

// A file sent in pieces of piece bytes, each after a pause.
VideoFile slow_video_file(const QByteArray &bytes, std::chrono::milliseconds pause, qint64 piece)
{
    // Ranges stay on, so a slow transfer that is interrupted can still be resumed. The whole takes
    // about size / piece * pause: 768 KiB in pieces of 16 KiB are 48 pieces, at 50 ms each 2.4
    // seconds.
    VideoFile file = video_file(bytes);
    file.pause_per_piece = pause;
    file.piece_size = piece;
    return file;
}

// The byte ranges "a-b" the worker asked for, each the piece of one connection.
QStringList piece_ranges(const QVector<LoggedRequest> &requests)
{
    QStringList ranges;
    for (const LoggedRequest &request : requests) {
        const QByteArray range = request.header("Range");
        if (range.startsWith("bytes=") && !range.endsWith('-'))
            ranges.append(QString::fromLatin1(range.mid(6)));
    }
    return ranges;
}

// The downloader's own settings file in the queue's folder, holding ini.
void write_downloader_settings(const QString &queue_folder, const QByteArray &ini)
{
    ASSERT_TRUE(QDir().mkpath(queue_folder));
    QFile file(QDir(queue_folder).filePath(QStringLiteral("downloader.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(ini), ini.size());
}

// A file that cannot be opened gives "<missing>" instead of empty bytes, so a comparison shows the
// difference between an absent file and an empty one. It also means that isEmpty() on the result
// does not detect an absent file.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

#ifdef Q_OS_UNIX
// A worker whose files may grow to limit bytes at most: the disk is full for it there.
class SizeLimitedProcess : public QProcess {
public:
    explicit SizeLimitedProcess(rlim_t limit) : limit_(limit) {}

protected:
    // QProcess calls this in the child, after the fork and before the worker program is loaded, so
    // the limit holds for the worker and not for the test process.
    void setupChildProcess() override
    {
        // Soft and hard limit are equal, so an unprivileged worker cannot raise it again. The
        // limit counts for each file by itself: a small video still fits after a large one has met
        // it. Crossing it also raises SIGXFSZ, which by default ends the process.
        const rlimit size{limit_, limit_};
        setrlimit(RLIMIT_FSIZE, &size);
    }

private:
    rlim_t limit_;
};
#endif

class DownloaderTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. Only the target folder is created;
    // home is just a path at this point, and the folder comes into being when the first job is
    // added.
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        home = workspace.filePath(QStringLiteral("queue"));
        folder = workspace.filePath(QStringLiteral("三年级/数学"));
        ASSERT_TRUE(QDir().mkpath(folder));
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), home);
        // The environment starts as a copy of the system's, so a value set outside is taken out.
        // Tests in which the caller starts the worker set it again themselves.
        environment.remove(QStringLiteral("QUORLEN_DOWNLOADER_HEADLESS"));
    }

    // Runs before the members are destroyed, and also after a test body that ended early on a
    // failed ASSERT, so the queue folder still exists when the worker is looked for.
    void TearDown() override
    {
        // A detached worker must be gone before its queue folder is.
        EXPECT_TRUE(worker_of_queue_ended(home)) << "a worker outlived its test";
    }

    // Puts the file on the server under /media/ and returns the address a job needs. The address
    // belongs to the current server, so after site is replaced the videos must be registered
    // again.
    QString video(const QString &name, const VideoFile &file)
    {
        const QString target = QStringLiteral("/media/") + name;
        site->serve_video(target, file);
        return site->url(target);
    }

    // The pauses of the worker's retries, short enough for a test.
    void retry_pauses(const QString &milliseconds)
    {
        // A comma-separated list: the first wait takes the first value, the next wait the second,
        // and the last value repeats. Call it before the worker starts.
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_RETRY_PAUSES_MS"), milliseconds);
    }

    // How long a transfer may get nowhere before the worker cuts it.
    void stall_seconds(int seconds)
    {
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_STALL_SECONDS"),
                           QString::number(seconds));
    }

    // A job put in the queue without a caller starting a worker.
    DownloadJob add_job(const QString &url, const QString &file_name,
                        const QString &into = QString())
    {
        // An empty into means the fixture's folder. Tests that lay down a partial file by hand go
        // on with the returned job, because its paths and the later save() have to belong to the
        // entry in the queue.
        DownloadJob job;
        job.url = url;
        job.folder = into.isEmpty() ? folder : into;
        job.file_name = file_name;
        return JobQueue(home).add(job);
    }

    // Starts the worker program directly, with headless given as an argument; a worker started by
    // the caller learns it from the environment instead. A failed ASSERT leaves only this
    // function, not the test that called it.
    void start_worker(QProcess &worker)
    {
        worker.setProcessEnvironment(environment);
        worker.start(QStringLiteral(QUORLEN_DOWNLOADER_WORKER), {QStringLiteral("--headless")});
        ASSERT_TRUE(worker.waitForStarted()) << worker.errorString().toStdString();
    }

    // Runs a headless worker until the queue is done.
    void run_worker(QProcess &worker)
    {
        // The exit code is 0 even when jobs have failed, because a failed job is told by its state
        // in the queue. A code other than 0 therefore means trouble with the worker itself.
        start_worker(worker);
        ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();
    }

    // For tests that need nothing special from the process. The other overload takes one prepared
    // beforehand, such as a SizeLimitedProcess.
    void run_worker()
    {
        QProcess worker;
        run_worker(worker);
    }

    // An exit_code of -1 stands for a caller that crashed or did not end normally, so it cannot
    // pass for success.
    struct Call {
        int exit_code = -1;
        QString err;
    };

    // Goes the whole way a user of the command line goes: the caller checks the arguments, queues
    // the job and sees to a worker. It blocks until the caller has ended, not until the video has
    // arrived.
    Call call_as_idm(const QStringList &arguments)
    {
        QProcess caller;
        caller.setProcessEnvironment(environment);
        caller.start(QStringLiteral(QUORLEN_DOWNLOADER), arguments);
        EXPECT_TRUE(caller.waitForFinished(process_wait_ms)) << "the caller did not end";
        return {caller.exitStatus() == QProcess::NormalExit ? caller.exitCode() : -1,
                QString::fromUtf8(caller.readAllStandardError())};
    }

    // The queue's jobs, the finished ones among them.
    std::vector<DownloadJob> jobs_in_order() const
    {
        std::vector<DownloadJob> found;
        const JobQueue queue(home);
        for (const JobQueue &part : {queue, queue.finished()}) {
            for (const QString &id : part.job_ids()) {
                if (const auto job = part.load(id))
                    found.push_back(*job);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const DownloadJob &a, const DownloadJob &b) { return a.id < b.id; });
        return found;
    }

    // Hidden files are listed too, so comparing this with the expected names also proves that no
    // partial file stayed behind. The list is sorted by name, which is why expected lists are
    // sorted before they are compared.
    QStringList saved_files() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The log holds targets, not full addresses, so each target is turned into an address before
    // comparing. A replaced server starts with a log of its own.
    QVector<LoggedRequest> requests_for(const QString &url) const
    {
        QVector<LoggedRequest> found;
        for (const LoggedRequest &request : site->requests()) {
            if (site->url(request.target) == url)
                found.append(request);
        }
        return found;
    }

    // Waits until every piece that the queue's first job stored is asked for at url, as a
    // worker stores its pieces before it asks for any; false when that does not come.
    bool first_jobs_pieces_all_asked(const QString &url) const
    {
        return eventually([&] {
            const std::vector<DownloadJob> jobs = jobs_in_order();
            return !jobs.empty() && !jobs[0].pieces.isEmpty()
                && piece_ranges(requests_for(url)).size() >= jobs[0].pieces.size();
        });
    }

    // One entry per request, in order of arrival, with an empty string for a request without a
    // Range header. A list of "" and "bytes=102400-" thus reads: first the whole file, then the
    // rest from byte 102400.
    QStringList range_requests(const QString &url) const
    {
        QStringList ranges;
        for (const LoggedRequest &request : requests_for(url))
            ranges.append(QString::fromLatin1(request.header("Range")));
        return ranges;
    }

    // Declared first and so destroyed last: the folders outlive the server and the other members.
    QTemporaryDir workspace;
    QString home;
    QString folder;
    // Held by pointer so that a test can take the server down and put another in its place while a
    // worker is running.
    std::unique_ptr<CourseSite> site = std::make_unique<CourseSite>();
    // A change here reaches processes started afterwards, not one that is already running.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(DownloaderTest, TakesTheJobReturnsAtOnceAndADetachedWorkerDownloadsIt)
{
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HEADLESS"), QStringLiteral("1"));
    // The server holds the first video's answer until both callers have ended, so a caller
    // that waited for its download would still be waiting; it lets go by itself after twenty
    // seconds, too late for such a caller not to be caught.
    const auto callers_ended = std::make_shared<StopSignal>();
    const VideoFile held = video_file(random_bytes(40 * 16 * 1024, 1));
    const QByteArray small = random_bytes(5000, 2);
    const QStringList names = {QStringLiteral("第1课 春.mp4"), QStringLiteral("第2课 夏.mp4")};
    const QStringList urls = {video("1.mp4", held), video("2.mp4", video_file(small))};
    site->on_request("/media/1.mp4",
                     [callers_ended] { callers_ended->wait_for(std::chrono::seconds(20)); });

    for (int i = 0; i < 2; ++i) {
        const Call call = call_as_idm({"/d", urls[i], "/p", folder, "/f", names[i], "/n", "/a"});
        EXPECT_EQ(call.exit_code, 0) << call.err.toStdString();
        EXPECT_TRUE(call.err.isEmpty()) << call.err.toStdString();
    }
    // The caller has ended while the held video is still on its way.
    EXPECT_FALSE(QFile::exists(folder + '/' + names[0]));
    callers_ended->raise();

    ASSERT_TRUE(eventually([this] {
        const auto queued = jobs_in_order();
        return queued.size() == 2
            && std::all_of(queued.begin(), queued.end(), [](const DownloadJob &job) {
                   return job.state == DownloadJob::State::Done;
               });
    })) << "the worker did not download the queue";
    EXPECT_EQ(file_bytes(folder + '/' + names[0]), held.bytes);
    EXPECT_EQ(file_bytes(folder + '/' + names[1]), small);
    EXPECT_EQ(saved_files(), QStringList({names[0], names[1]}));
}

TEST_F(DownloaderTest, RefusesArgumentsItCannotUseAndQueuesNothing)
{
    // A command line and a part of the message it must bring on standard error.
    struct Case {
        QStringList arguments;
        QString message;
    };
    const QString url = site->url("/media/1.mp4");
    // Each line has one thing wrong, so its message can come from that alone. Switches are
    // compared without regard to case, which makes /d and /D a repetition. Backslashes count as
    // folder separators on every platform, though Unix would allow them in a name.
    const Case cases[] = {
        {{"/d", url, "/p", folder, "/f", "a.mp4", "/x"}, "不认识的参数“/x”"},
        {{"/p", folder, "/f", "a.mp4", "/d"}, "参数 /d 后面缺少内容"},
        {{"/d", url, "/p", folder}, "缺少 /f 文件名"},
        {{"/d", url, "/f", "a.mp4"}, "缺少 /p 文件夹"},
        {{"/d", url, "/D", url, "/p", folder, "/f", "a.mp4"}, "参数 /D 出现了两次"},
        {{"/d", "ftp://127.0.0.1/a.mp4", "/p", folder, "/f", "a.mp4"}, "不是 http 或 https 网址"},
        {{"/d", url, "/p", folder, "/f", "../a.mp4"}, "文件名里不能有文件夹"},
        {{"/d", url, "/p", folder, "/f", ".."}, "文件名里不能有文件夹"},
        {{"/d", url, "/p", folder, "/f", "."}, "文件名里不能有文件夹"},
        {{"/d", url, "/p", folder, "/f", "a\\b.mp4"}, "文件名里不能有文件夹"},
        {{"/d", url, "/p", folder, "/f", "..\\a.mp4"}, "文件名里不能有文件夹"},
    };
    for (const Case &c : cases) {
        const Call call = call_as_idm(c.arguments);
        // A crashed caller gives -1 and would pass this check, so the message is checked as well.
        EXPECT_NE(call.exit_code, 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(call.err.contains(c.message)) << call.err.toStdString();
    }
    // Refusing must happen before anything is stored: no job is in the queue, and no worker was
    // started for it.
    EXPECT_TRUE(jobs_in_order().empty());
    EXPECT_FALSE(worker_is_running(home));
}

TEST_F(DownloaderTest, ADroppedConnectionResumesWithARangeAndTheFileIsWhole)
{
    VideoFile file = video_file(random_bytes(600 * 1024, 3));
    // The first answer stops after 256000 of 614400 bytes; the resume has to fetch the other
    // 358400.
    file.drop_at = 250 * 1024;
    const QString url = video("1.mp4", file);
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    const QStringList ranges = range_requests(url);
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0], QString());
    EXPECT_EQ(ranges[1], QStringLiteral("bytes=%1-").arg(250 * 1024));
}

TEST_F(DownloaderTest, AServerWithoutRangesIsDownloadedAgainFromTheStart)
{
    // The false switches ranges off, so the server cannot continue from byte 256000.
    VideoFile file = video_file(random_bytes(600 * 1024, 4), false);
    file.drop_at = 250 * 1024;
    const QString url = video("1.mp4", file);
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    // The second answer is the whole file again, and only it is kept.
    EXPECT_EQ(range_requests(url).size(), 2);
    // Had the second answer been appended to what was kept, the file would hold 256000 + 614400 =
    // 870400 bytes instead of 614400.
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
}

// Queues six jobs, five of which cannot succeed, and expects each failure to stay with its own
// job. The good one is queued last, so the worker has to get past the others first.
TEST_F(DownloaderTest, AnAnswerThatIsNoVideoFailsOnlyItsJob)
{
    site->set_answer("/media/page.mp4", CannedAnswer::html("<html><body>登录</body></html>"));
    const QByteArray good = random_bytes(70000, 5);
    // Nothing is registered under this target, so the server answers 404.
    add_job(site->url("/media/missing.mp4"), QStringLiteral("丢失.mp4"));
    add_job(site->url("/media/page.mp4"), QStringLiteral("网页.mp4"));
    // Empty answers, told by their length, by the chunked encoding, and by the connection's
    // close.
    for (const auto framing :
         {VideoFile::Framing::Length, VideoFile::Framing::Chunked, VideoFile::Framing::Closed}) {
        // The bytes are left unset, so the video has length zero in each of the three framings.
        VideoFile empty;
        empty.framing = framing;
        add_job(video(QStringLiteral("empty-%1.mp4").arg(static_cast<int>(framing)), empty),
                QStringLiteral("空%1.mp4").arg(static_cast<int>(framing)));
    }
    add_job(video("good.mp4", video_file(good)), QStringLiteral("好的.mp4"));

    run_worker();

    // The positions follow the order of adding: 0 is the missing video, 1 the web page, 2 to 4 the
    // empty ones, 5 the good one.
    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 6u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_EQ(queued[0].reason, QStringLiteral("服务器上没有这个视频（HTTP 404）"));
    EXPECT_EQ(queued[1].state, DownloadJob::State::Failed);
    EXPECT_EQ(queued[1].reason, QStringLiteral("服务器给的是一个网页，不是视频"));
    for (size_t empty = 2; empty < 5; ++empty) {
        EXPECT_EQ(queued[empty].state, DownloadJob::State::Failed) << empty;
        EXPECT_EQ(queued[empty].reason, QStringLiteral("服务器给的视频是空的（0 字节）")) << empty;
    }
    EXPECT_EQ(queued[5].state, DownloadJob::State::Done);
    // The failed jobs leave nothing in the folder, neither an empty video nor a partial file.
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("好的.mp4")});
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/好的.mp4")), good);
    // Asking again would only get the same answer.
    const QStringList asked = site->requested_targets();
    EXPECT_EQ(asked.count("/media/missing.mp4"), 1);
    EXPECT_EQ(asked.count("/media/page.mp4"), 1);
}

TEST_F(DownloaderTest, ANetworkThatKeepsFailingNeverFailsTheJobAndEachTryWaitsItsPause)
{
    // A server without ranges that drops the first four answers at the same byte: no try
    // gets further, so the pauses grow, the last one repeating.
    VideoFile cut = video_file(random_bytes(100000, 14), false);
    cut.drop_at = 30000;
    cut.drop_times = 4;
    const QByteArray good = random_bytes(20000, 13);
    add_job(video("cut.mp4", cut), QStringLiteral("断开.mp4"));
    add_job(video("good.mp4", video_file(good)), QStringLiteral("好的.mp4"));
    retry_pauses("100,200,400");

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Done);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/断开.mp4")), cut.bytes);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/好的.mp4")), good);
    std::vector<std::chrono::steady_clock::time_point> tries;
    for (const LoggedRequest &request : site->requests()) {
        if (request.target == "/media/cut.mp4")
            tries.push_back(request.arrived);
    }
    ASSERT_EQ(tries.size(), 5u);
    const std::chrono::milliseconds pauses[] = {100ms, 200ms, 400ms, 400ms};
    for (size_t i = 0; i + 1 < tries.size(); ++i)
        EXPECT_GE(tries[i + 1] - tries[i], pauses[i]) << "before try " << i + 2;
}

TEST_F(DownloaderTest, AnOutageIsRiddenOutWithOneJobProbingAndEveryVideoArrives)
{
    // Two videos on their way when the network goes, and one waiting; the network comes back
    // once the worker has probed after its longest pause.
    const QStringList names = {QStringLiteral("第1课.mp4"), QStringLiteral("第2课.mp4"),
                               QStringLiteral("第3课.mp4")};
    const std::vector<VideoFile> files = {
        slow_video_file(random_bytes(40 * 16 * 1024, 21), 100ms, qint64{16} * 1024),
        slow_video_file(random_bytes(40 * 16 * 1024, 22), 100ms, qint64{16} * 1024),
        video_file(random_bytes(50000, 23))};
    for (int i = 0; i < 3; ++i)
        add_job(video(QStringLiteral("%1.mp4").arg(i + 1), files[static_cast<size_t>(i)]),
                names[i]);
    retry_pauses("50,150,300");
    QProcess worker;
    start_worker(worker);
    const auto partial_size = [this] {
        qint64 total = 0;
        for (const QString &name : saved_files())
            total += name.endsWith(".part") ? QFile(folder + '/' + name).size() : 0;
        return total;
    };
    ASSERT_TRUE(eventually([&] { return partial_size() > qint64{64} * 1024; }));

    // The server goes: connections are taken and closed without a byte of answer.
    const quint16 port = site->port();
    site.reset();
    auto outage = std::make_unique<SilentPort>(port);
    // Both transfers try once after the first pause, then one probes after each longer one.
    ASSERT_TRUE(eventually([&] { return outage->connections().size() >= 4; }));
    const auto tries = outage->connections();
    for (const DownloadJob &job : jobs_in_order())
        EXPECT_NE(job.state, DownloadJob::State::Failed) << job.file_name.toStdString();
    outage.reset();
    // The same files as before, without the pauses that held them on their way.
    site = std::make_unique<CourseSite>(port);
    for (int i = 0; i < 3; ++i)
        video(QStringLiteral("%1.mp4").arg(i + 1), video_file(files[static_cast<size_t>(i)].bytes));
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file_bytes(folder + '/' + names[i]), files[static_cast<size_t>(i)].bytes);
    EXPECT_EQ(saved_files(), names);
    // The two transfers under way each tried once more after the first pause and found no
    // server; from then on one of them alone probed, each time after a longer pause.
    ASSERT_GE(tries.size(), 4u);
    ASSERT_LE(tries.size(), 7u);
    EXPECT_GE(tries[2] - tries[0], 150ms);
    for (size_t i = 2; i + 1 < tries.size(); ++i)
        EXPECT_GE(tries[i + 1] - tries[i], 300ms) << "before probe " << i + 1;
}

TEST_F(DownloaderTest, AWorkerKilledMidFileIsFollowedByOneThatFinishesEveryJob)
{
    // 48 pieces 50 ms apart: the worker is caught in the middle.
    const VideoFile first = slow_video_file(random_bytes(48 * 16 * 1024, 6),
                                            std::chrono::milliseconds(50), qint64{16} * 1024);
    // Copies the pace of the first video and then gets bytes of its own, so that mixed-up files
    // would be noticed.
    VideoFile second = first;
    second.bytes = random_bytes(48 * 16 * 1024, 7);
    const QString first_url = video("1.mp4", first);
    const QString second_url = video("2.mp4", second);
    add_job(first_url, QStringLiteral("第1课.mp4"));
    add_job(second_url, QStringLiteral("第2课.mp4"));

    QProcess killed;
    start_worker(killed);
    // Both videos part-way: each partial file holds a few pieces.
    const auto both_under_way = [this] {
        // Over 32 KiB means more than two pieces of 16 KiB, so each job has something worth
        // resuming. Both are needed, or one would start from nothing and send no range.
        int under_way = 0;
        for (const QString &name : saved_files()) {
            if (name.endsWith(".part") && QFile(folder + '/' + name).size() > qint64{32} * 1024)
                ++under_way;
        }
        return under_way == 2;
    };
    ASSERT_TRUE(eventually(both_under_way));
    killed.kill(); // SIGKILL: nothing is tidied up
    // The killed process has to be gone before another worker is started on the same queue.
    ASSERT_TRUE(killed.waitForFinished(process_wait_ms));
    // Had the first video been finished already, nothing would be left to resume and the rest
    // would prove little.
    ASSERT_FALSE(QFile::exists(folder + QStringLiteral("/第1课.mp4")));

    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), first.bytes);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第2课.mp4")), second.bytes);
    EXPECT_EQ(saved_files(),
              QStringList({QStringLiteral("第1课.mp4"), QStringLiteral("第2课.mp4")}));
    // The second worker asked only for what the first had not kept.
    for (const QString &url : {first_url, second_url}) {
        const QStringList ranges = range_requests(url);
        // One request from each worker. Where the second begins depends on the moment of the kill,
        // so only the form of the range is checked, not its number.
        ASSERT_EQ(ranges.size(), 2) << url.toStdString();
        EXPECT_TRUE(ranges[1].startsWith("bytes=")) << ranges[1].toStdString();
    }
}

TEST_F(DownloaderTest, JobsOfOneNameNeverOverwriteAFileAlreadyThere)
{
    const QString name = QStringLiteral("第1课 春.mp4");
    // Takes the plain name before the worker runs, so both jobs have to move to numbered names.
    // The number goes before the extension.
    QFile existing(folder + '/' + name);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("another course's video");
    existing.close();
    const QByteArray first = random_bytes(90000, 8);
    const QByteArray second = random_bytes(80000, 9);
    add_job(video("1.mp4", video_file(first)), name);
    add_job(video("2.mp4", video_file(second)), name);

    run_worker();

    QStringList expected_files = {name, QStringLiteral("第1课 春 (2).mp4"),
                                  QStringLiteral("第1课 春 (3).mp4")};
    // The order by which the folder is listed need not be the order written above, so both sides
    // are sorted.
    expected_files.sort();
    EXPECT_EQ(saved_files(), expected_files);
    EXPECT_EQ(file_bytes(folder + '/' + name), QByteArray("another course's video"));
    // The two transfers run side by side: either may finish first.
    const QByteArray two = file_bytes(folder + QStringLiteral("/第1课 春 (2).mp4"));
    const QByteArray three = file_bytes(folder + QStringLiteral("/第1课 春 (3).mp4"));
    EXPECT_TRUE((two == first && three == second) || (two == second && three == first));
    // saved_as holds the name a job really got, which can differ from file_name. Following it ties
    // each video to its own job, whichever finished first.
    for (const DownloadJob &job : jobs_in_order())
        EXPECT_EQ(file_bytes(folder + '/' + job.saved_as),
                  job.url.endsWith("1.mp4") ? first : second);
}

TEST_F(DownloaderTest, AFolderThatCannotBeMadeFailsItsJobClearly)
{
    // A plain file stands where a parent folder would be. This stops the folder from being made
    // whatever rights the user has, which read-only permissions would not do for an administrator.
    QFile blocker(workspace.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray good = random_bytes(30000, 10);
    add_job(video("1.mp4", video_file(good)), QStringLiteral("a.mp4"),
            workspace.filePath("blocker/数学"));
    add_job(video("2.mp4", video_file(good)), QStringLiteral("b.mp4"));

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_TRUE(queued[0].reason.startsWith(QStringLiteral("无法建立文件夹")))
        << queued[0].reason.toStdString();
    // The failure stays with the job whose folder it was; the next one, with the usual folder, is
    // downloaded.
    EXPECT_EQ(queued[1].state, DownloadJob::State::Done);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/b.mp4")), good);
}

#ifdef Q_OS_UNIX
TEST_F(DownloaderTest, AFullDiskFailsTheJobThatMeetsItAndNoOther)
{
    // Sized around the limit of 128 KiB below: 400 KiB cannot fit, 20 KiB can.
    const QByteArray large = random_bytes(400 * 1024, 11);
    const QByteArray small = random_bytes(20 * 1024, 12);
    const QString name = QStringLiteral("大.mp4");
    // Another course's file of the same name is there already.
    QFile existing(folder + '/' + name);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    add_job(video("large.mp4", video_file(large)), name);
    add_job(video("small.mp4", video_file(small)), QStringLiteral("小.mp4"));

    // Must be in place when the process starts, hence a process of this class instead of the plain
    // run_worker().
    SizeLimitedProcess worker(rlim_t{128} * 1024);
    run_worker(worker);

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_TRUE(
        queued[0].reason.startsWith(QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）")))
        << queued[0].reason.toStdString();
    EXPECT_EQ(queued[1].state, DownloadJob::State::Done);
    // What the full disk let through stays for a retry once there is room.
    QStringList expected_files = {name, QFileInfo(queued[0].partial_path()).fileName(),
                                  QStringLiteral("小.mp4")};
    expected_files.sort();
    EXPECT_EQ(saved_files(), expected_files);
    // An absent file would read as "<missing>", which is not empty; that the video starts with
    // these bytes is what proves a real beginning of it was kept, at most 131072 of its 409600
    // bytes.
    const QByteArray partial = file_bytes(queued[0].partial_path());
    EXPECT_FALSE(partial.isEmpty());
    EXPECT_TRUE(large.startsWith(partial));
    // The failed job kept to its own partial file and did not touch the file that has its target
    // name.
    EXPECT_EQ(file_bytes(folder + '/' + name), QByteArray("kept"));
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/小.mp4")), small);
}
#endif

TEST_F(DownloaderTest, QueueFilesThatAreNoJobsAreSetAsideAndTheRestIsDownloaded)
{
    const QByteArray good = random_bytes(20000, 30);
    // Added before the files below are written, because the queue folder has to exist for them.
    add_job(video("good.mp4", video_file(good)), QStringLiteral("好的.mp4"));
    // A video the server really offers, so a bad job that was accepted would show up in the
    // request log and the folder instead of failing for another reason.
    const QString url = video("bad.mp4", video_file(random_bytes(1000, 31)));
    // Builds a complete, well-formed job, so a case is refused for the one value it spoils and not
    // for a field left out.
    const auto job_text = [&](const QString &name, const QString &address, const QString &into,
                              const QString &state) {
        return QJsonDocument(
                   QJsonObject{
                       {"url", address}, {"folder", into}, {"file_name", name}, {"state", state}})
            .toJson();
    };
    struct Case {
        QString file;
        QByteArray text;
    };
    // In order: names that lead out of the folder or contain a separator, an address that is not
    // http, a relative folder, an unknown state, text that is not JSON, a file that is too large,
    // and a good job under a file name the queue does not give.
    const Case cases[] = {
        {"1700000000000-0000-00000001.job", job_text("../上面.mp4", url, folder, "waiting")},
        {"1700000000000-0000-00000002.job", job_text("a\\b.mp4", url, folder, "waiting")},
        {"1700000000000-0000-00000003.job", job_text("..", url, folder, "waiting")},
        {"1700000000000-0000-00000004.job",
         job_text("a.mp4", "file:///etc/passwd", folder, "waiting")},
        {"1700000000000-0000-00000005.job", job_text("b.mp4", url, "相对/路径", "waiting")},
        {"1700000000000-0000-00000006.job", job_text("c.mp4", url, folder, "whatever")},
        {"1700000000000-0000-00000007.job", "not json at all"},
        // Valid, but larger than any job: never read whole.
        {"1700000000000-0000-00000008.job",
         job_text("d.mp4", url, folder, "waiting") + QByteArray(200 * 1024, ' ')},
        {"hand-written.job", job_text("e.mp4", url, folder, "waiting")},
    };
    for (const Case &c : cases) {
        // The file object ends with each round of the loop, which closes it, so the whole text is
        // on disk before the worker starts.
        QFile file(home + '/' + c.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
    }

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Done);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("好的.mp4")});
    // From the target folder, "../" leads to its parent 三年级, so this is where the first case would
    // have put its video.
    EXPECT_FALSE(QFile::exists(workspace.filePath(QStringLiteral("三年级/上面.mp4"))));
    for (const Case &c : cases) {
        EXPECT_FALSE(QFile::exists(home + '/' + c.file)) << c.file.toStdString();
        // Set aside means renamed with .bad and otherwise unchanged, so the contents can still be
        // looked at.
        EXPECT_EQ(file_bytes(home + '/' + c.file + ".bad"), c.text) << c.file.toStdString();
    }
    EXPECT_FALSE(site->requested_targets().contains("/media/bad.mp4"));
}

TEST_F(DownloaderTest, AFailedVideoHandedOverAgainGoesOnFromItsPartialFile)
{
    const VideoFile file = [] {
        VideoFile cut = video_file(random_bytes(200000, 32));
        cut.drop_at = 70000;
        return cut;
    }();
    const QString url = video("1.mp4", file);
    // After the connection drops, the server refuses the video for a while.
    site->on_request("/media/1.mp4", [this] {
        site->set_answer("/media/1.mp4", CannedAnswer::html("<html>忙</html>", 403));
    });
    const QStringList arguments = {"/d", url, "/p", folder, "/f", "第1课.mp4", "/n", "/a"};
    add_job(url, QStringLiteral("第1课.mp4"));
    retry_pauses("50");
    run_worker();
    std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_EQ(file_bytes(queued[0].partial_path()), file.bytes.left(70000));

    site->on_request("/media/1.mp4", [] {});
    site->clear_target("/media/1.mp4");
    video("1.mp4", video_file(file.bytes));
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HEADLESS"), QStringLiteral("1"));
    const Call call = call_as_idm(arguments);
    ASSERT_EQ(call.exit_code, 0) << call.err.toStdString();
    ASSERT_TRUE(eventually([this] { return saved_files().contains(QStringLiteral("第1课.mp4")); }))
        << "the video did not arrive";
    ASSERT_TRUE(worker_of_queue_ended(home));

    queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Done);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(range_requests(url).last(), QStringLiteral("bytes=70000-"));
}

TEST_F(DownloaderTest, AResumeContinuesOnlyTheSameFile)
{
    using Validator = VideoFile::Validator;
    // The first answer is cut here, and the file is replaced on the server before the resume.
    constexpr int kept = 100 * 1024;
    const QString resume = QStringLiteral("bytes=%1-").arg(kept);
    struct Case {
        const char *name;
        Validator validator;
        int new_size;
        bool honours_if_range;
        // What the tries after the cut asked for: the rest, or the whole file.
        QStringList ranges_after_cut;
        // The server's ETag stays the same although the bytes change.
        bool same_etag = false;
        VideoFile::Framing framing = VideoFile::Framing::Length;
    };
    const Case cases[] = {
        {"same length, ETag", Validator::ETag, 300 * 1024, true, {resume}},
        {"longer, ETag", Validator::ETag, 400 * 1024, true, {resume}},
        {"shorter, ETag", Validator::ETag, 200 * 1024, true, {resume}},
        {"shorter than what was kept, ETag", Validator::ETag, 50 * 1024, true, {resume}},
        {"same length, Last-Modified", Validator::LastModified, 300 * 1024, true, {resume}},
        {"same length, no validator", Validator::None, 300 * 1024, true, {""}},
        {"longer, no validator", Validator::None, 400 * 1024, true, {""}},
        {"shorter, no validator", Validator::None, 200 * 1024, true, {""}},
        // A server that answers the range whatever If-Range says: the answer itself shows the
        // change (another ETag, another total, nothing past the end), and the file starts over.
        {"same length, ETag, If-Range ignored", Validator::ETag, 300 * 1024, false, {resume, ""}},
        {"longer, Last-Modified, If-Range ignored",
         Validator::LastModified,
         400 * 1024,
         false,
         {resume, ""}},
        {"shorter than what was kept, ETag, If-Range ignored",
         Validator::ETag,
         50 * 1024,
         false,
         {resume, ""}},
        // A weak ETag may stay while the bytes change: the date tells the versions apart.
        {"same length, weak ETag and Last-Modified",
         Validator::WeakETag,
         300 * 1024,
         true,
         {resume}},
        // The tag says the same file, the length says otherwise.
        {"longer, the same ETag", Validator::ETag, 400 * 1024, true, {resume, ""}, true},
        {"shorter, the same ETag", Validator::ETag, 200 * 1024, true, {resume, ""}, true},
        // Without a length, a 416 to the resume says only how long the new file is: shorter
        // than what was kept, so none of it is that file.
        {"no length, shorter than what was kept, no validator",
         Validator::None,
         50 * 1024,
         true,
         {resume, "", QStringLiteral("bytes=%1-").arg(50 * 1024)},
         false,
         VideoFile::Framing::Closed},
    };
    QVector<VideoFile> replaced;
    QVector<VideoFile> olds;
    QStringList names;
    for (const Case &c : cases) {
        const auto seed = static_cast<quint32>(100 + names.size());
        VideoFile old = video_file(random_bytes(300 * 1024, seed));
        old.validator = c.validator;
        old.honours_if_range = c.honours_if_range;
        old.drop_at = kept;
        if (c.same_etag)
            old.fixed_etag = R"("same")";
        old.framing = c.framing;
        VideoFile changed = old;
        changed.bytes = random_bytes(c.new_size, seed + 100);
        changed.drop_at.reset();
        const QString target = QStringLiteral("/media/changed-%1.mp4").arg(names.size());
        site->serve_changing_video(target, {old, changed});
        replaced.append(changed);
        olds.append(old);
        names.append(QStringLiteral("第%1课.mp4").arg(names.size() + 1));
        add_job(site->url(target), names.back());
    }

    retry_pauses("50");
    run_worker();

    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(file_bytes(folder + '/' + names[i]), replaced[i].bytes);
        const QString url = site->url(QStringLiteral("/media/changed-%1.mp4").arg(i));
        EXPECT_EQ(range_requests(url), QStringList{""} + cases[i].ranges_after_cut);
        for (const LoggedRequest &request : requests_for(url)) {
            if (request.has_header("Range") && cases[i].validator == Validator::ETag) {
                EXPECT_EQ(request.header("If-Range"), olds[i].etag());
            }
            if (request.has_header("Range") && cases[i].validator == Validator::WeakETag) {
                EXPECT_EQ(request.header("If-Range"), olds[i].last_modified());
            }
        }
    }
    names.sort();
    EXPECT_EQ(saved_files(), names);
}

TEST_F(DownloaderTest, AFileIsCompleteOnlyWhenProvenWhole)
{
    const QByteArray bytes = random_bytes(300 * 1024, 30);
    static constexpr qint64 cut = qint64{100} * 1024;
    struct Case {
        const char *name;
        std::function<void(VideoFile &)> misbehave;
        QStringList ranges;
    };
    const Case cases[] = {
        {"a 206 that ends early",
         [](VideoFile &file) {
             file.drop_at = cut;
             file.longest_range = 96 * 1024;
         },
         {"", "bytes=102400-", "bytes=200704-", "bytes=299008-"}},
        {"a 206 to a request without a range",
         [](VideoFile &file) {
             file.partial_without_range = true;
             file.longest_range = 128 * 1024;
         },
         {"", "bytes=131072-", "bytes=262144-"}},
        // The cut looks like the end: a range past it tells there is more.
        {"no length, cut off",
         [](VideoFile &file) {
             file.framing = VideoFile::Framing::Closed;
             file.drop_at = cut;
         },
         {"", "bytes=102400-"}},
        {"no length, whole",
         [](VideoFile &file) { file.framing = VideoFile::Framing::Closed; },
         {"", "bytes=307200-"}},
        {"chunked, cut off",
         [](VideoFile &file) {
             file.framing = VideoFile::Framing::Chunked;
             file.drop_at = cut;
         },
         {"", "bytes=102400-"}},
        {"chunked, whole",
         [](VideoFile &file) { file.framing = VideoFile::Framing::Chunked; },
         {""}},
        // The bytes kept stay, and the next try asks again.
        {"a 206 starting later than asked",
         [](VideoFile &file) {
             file.drop_at = cut;
             file.later_start = 4096;
         },
         {"", "bytes=102400-", "bytes=102400-"}},
    };
    retry_pauses("50");
    QStringList names;
    for (const Case &c : cases) {
        VideoFile file = video_file(bytes);
        c.misbehave(file);
        names.append(QStringLiteral("第%1课.mp4").arg(names.size() + 1));
        add_job(video(QStringLiteral("%1.mp4").arg(names.size()), file), names.back());
    }

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), static_cast<size_t>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(queued[static_cast<size_t>(i)].state, DownloadJob::State::Done);
        EXPECT_EQ(file_bytes(folder + '/' + names[i]), bytes);
        EXPECT_EQ(range_requests(site->url(QStringLiteral("/media/%1.mp4").arg(i + 1))),
                  cases[i].ranges);
    }
    names.sort();
    EXPECT_EQ(saved_files(), names);
}

TEST_F(DownloaderTest, APartialFileThatIsAlreadyWholeIsCheckedNotFetchedAgain)
{
    const VideoFile file = video_file(random_bytes(200 * 1024, 40));
    const QString url = video("whole.mp4", file);
    // What a worker stopped between the last byte and the rename leaves behind.
    DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"));
    // The stored job has to look as a worker leaves it in mid-transfer: running, with the
    // validator and length from the first answer. Without these the kept bytes could not be
    // matched to the file on the server.
    job.state = DownloadJob::State::Running;
    job.validator = QString::fromLatin1(file.etag());
    job.total_length = file.bytes.size();
    JobQueue(home).save(job);
    QFile partial(job.partial_path());
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(file.bytes);
    // Closed before the worker starts, so that it finds the full length on disk.
    partial.close();

    run_worker();

    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    const QVector<LoggedRequest> asked = requests_for(url);
    ASSERT_EQ(asked.size(), 1);
    // 200 * 1024 = 204800 is one past the last byte, 204799. The request can bring no data for an
    // unchanged file and only confirms that nothing is lacking.
    EXPECT_EQ(asked[0].header("Range"), QByteArray("bytes=204800-"));
    // If the video had changed in the meantime, this would bring the new one whole instead of a
    // confirmation.
    EXPECT_EQ(asked[0].header("If-Range"), file.etag());
}

TEST_F(DownloaderTest, APartialFileOfTheEarlierNameIsNotKeptAndTheVideoStartsOver)
{
    const VideoFile file = video_file(random_bytes(120 * 1024, 45));
    const QString url = video("earlier.mp4", file);
    // A job as the worker stored it before partial files had the job's name: no validator,
    // half the video beside the target under the target's name.
    DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"));
    // The validator and the length stay unset, so nothing ties the old bytes to the file now on
    // the server.
    job.state = DownloadJob::State::Running;
    JobQueue(home).save(job);
    QFile partial(job.earlier_partial_path());
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(file.bytes.left(60 * 1024));
    partial.close();

    run_worker();

    // The old partial file is gone as well, not just left unused.
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    // A single request without a range: the 61440 bytes already there were not built upon.
    EXPECT_EQ(range_requests(url), QStringList{QString()});
}

TEST_F(DownloaderTest, AWorkerStoppedRightAfterTheRenameLeavesOneWholeFile)
{
    const QString name = QStringLiteral("第1课 春.mp4");
    QFile existing(folder + '/' + name);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("another course's video");
    existing.close();
    const VideoFile file = video_file(random_bytes(150 * 1024, 50));
    const QString url = video("1.mp4", file);
    add_job(url, name);

    QProcess halted;
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HALT_AFTER_RENAME"), QStringLiteral("1"));
    start_worker(halted);
    ASSERT_TRUE(halted.waitForFinished(process_wait_ms));
    // This status comes only from the halt, so it proves that the worker stopped at that point and
    // did not simply finish or crash.
    ASSERT_EQ(halted.exitCode(), Worker::halted_after_rename_status);
    // The next worker gets the same environment and would halt there too if this stayed.
    environment.remove(QStringLiteral("QUORLEN_DOWNLOADER_HALT_AFTER_RENAME"));
    const QString saved_as = QStringLiteral("第1课 春 (2).mp4");
    ASSERT_EQ(jobs_in_order().at(0).state, DownloadJob::State::Running);
    // The chosen name is already stored while the job still counts as running. The next worker
    // needs it to know the file as its own; the plain name belongs to another course.
    ASSERT_EQ(jobs_in_order().at(0).saved_as, saved_as);

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Done);
    EXPECT_EQ(queued[0].saved_as, saved_as);
    QStringList expected_files = {name, saved_as};
    expected_files.sort();
    // There is no third file: the second worker did not take its own video for a stranger's and
    // pick another number.
    EXPECT_EQ(saved_files(), expected_files);
    EXPECT_EQ(file_bytes(folder + '/' + saved_as), file.bytes);
    EXPECT_EQ(file_bytes(folder + '/' + name), QByteArray("another course's video"));
    // The one request is the first worker's; the second finished the job from what was on disk.
    EXPECT_EQ(requests_for(url).size(), 1);
}

// File systems on Unix commonly limit a name to 255 bytes, not characters, so the name used while
// downloading must not be the target's name with something added.
TEST_F(DownloaderTest, NamesOfTheLongestKindArrive)
{
    // 78 Chinese characters and ".mp4", 238 bytes; and the longest name the program makes,
    // 255 bytes.
    const QString chinese = QString(78, QChar(0x8bfe)) + QStringLiteral(".mp4");
    const QString longest = QString(83, QChar(0x8bfe)) + QStringLiteral("xx.mp4");
    // The character takes three bytes in UTF-8: 78 * 3 + 4 = 238 and 83 * 3 + 6 = 255. These
    // checks keep the lengths right if the names are edited.
    ASSERT_EQ(chinese.toUtf8().size(), 238);
    ASSERT_EQ(longest.toUtf8().size(), 255);
    const QByteArray first = random_bytes(40000, 60);
    const QByteArray second = random_bytes(50000, 61);
    add_job(video("1.mp4", video_file(first)), chinese);
    add_job(video("2.mp4", video_file(second)), longest);

    run_worker();

    for (const DownloadJob &job : jobs_in_order())
        EXPECT_EQ(job.state, DownloadJob::State::Done) << job.reason.toStdString();
    EXPECT_EQ(file_bytes(folder + '/' + chinese), first);
    EXPECT_EQ(file_bytes(folder + '/' + longest), second);
}

TEST_F(DownloaderTest, AServerThatTakesTheRequestAndSaysNothingHoldsUpOnlyItsOwnVideos)
{
    // Two addresses of the server hang twice each, holding both transfers of the two the
    // worker is given, before they answer; two more videos of the same server are served at
    // once.
    VideoFile silent = video_file(random_bytes(30000, 70));
    silent.silent_for = 30s;
    silent.silent_times = 2;
    const QStringList silent_urls = {video("silent-1.mp4", silent), video("silent-2.mp4", silent)};
    const QByteArray first = random_bytes(40000, 71);
    const QByteArray second = random_bytes(50000, 72);
    const QStringList served_urls = {video("1.mp4", video_file(first)),
                                     video("2.mp4", video_file(second))};
    add_job(silent_urls[0], QStringLiteral("挂起1.mp4"));
    add_job(silent_urls[1], QStringLiteral("挂起2.mp4"));
    add_job(served_urls[0], QStringLiteral("第1课.mp4"));
    add_job(served_urls[1], QStringLiteral("第2课.mp4"));
    write_downloader_settings(home, "videos_at_once=2\n");
    stall_seconds(1);
    retry_pauses("100");

    run_worker();

    for (const DownloadJob &job : jobs_in_order())
        EXPECT_EQ(job.state, DownloadJob::State::Done) << job.file_name.toStdString();
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/挂起1.mp4")), silent.bytes);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), first);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第2课.mp4")), second);
    // Each hanging try was cut and tried again on its own; the served videos were fetched
    // while the hanging ones were still being tried, not after they answered.
    const QVector<LoggedRequest> log = site->requests();
    const auto position = [&log, this](const QString &url, int nth) {
        int seen = 0;
        for (int i = 0; i < log.size(); ++i) {
            if (site->url(log[i].target) == url && ++seen == nth)
                return i;
        }
        return -1;
    };
    for (const QString &url : silent_urls) {
        EXPECT_EQ(requests_for(url).size(), 3) << url.toStdString();
        for (const QString &served : served_urls)
            EXPECT_LT(position(served, 1), position(url, 3)) << served.toStdString();
    }
}

TEST_F(DownloaderTest, ATrickleIsCutAtItsDeadlineAndFreesItsTransferForTheNextVideo)
{
    // Twenty bytes a second on both transfers, and a third video waiting behind them.
    const VideoFile trickle = slow_video_file(random_bytes(5000, 73), 100ms, 2);
    const QStringList slow_names = {QStringLiteral("慢1.mp4"), QStringLiteral("慢2.mp4")};
    const QStringList slow_urls = {video("slow-1.mp4", trickle), video("slow-2.mp4", trickle)};
    add_job(slow_urls[0], slow_names[0]);
    add_job(slow_urls[1], slow_names[1]);
    const QByteArray waiting = random_bytes(30000, 74);
    add_job(video("3.mp4", video_file(waiting)), QStringLiteral("第3课.mp4"));
    stall_seconds(1);
    retry_pauses("100");
    QProcess worker;
    start_worker(worker);

    ASSERT_TRUE(eventually([this] { return saved_files().contains(QStringLiteral("第3课.mp4")); }))
        << "the video behind the trickles never started";
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第3课.mp4")), waiting);
    // The server mends: the cut videos go on from what they kept.
    for (const QString &url : slow_urls)
        site->serve_video(QUrl(url).path(), video_file(trickle.bytes));
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(file_bytes(folder + '/' + slow_names[i]), trickle.bytes);
        EXPECT_GE(requests_for(slow_urls[i]).size(), 2);
    }
}

TEST_F(DownloaderTest, ALengthThatIsNeverSentIsTriedABoundedNumberOfTimes)
{
    VideoFile lying = video_file(random_bytes(60000, 75));
    lying.stated_extra = 1000;
    const QString url = video("lying.mp4", lying);
    add_job(url, QStringLiteral("第1课.mp4"));
    const QByteArray good = random_bytes(20000, 76);
    add_job(video("good.mp4", video_file(good)), QStringLiteral("第2课.mp4"));
    retry_pauses("50");

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_EQ(
        queued[0].reason,
        QStringLiteral("服务器说视频有 61000 字节，却一连 5 次都没有发完（服务器可能出了问题）；"
                       "已下载的部分已保留，可稍后重试"));
    // The first answer, and five that brought nothing more.
    EXPECT_EQ(requests_for(url).size(), 6);
    EXPECT_EQ(file_bytes(queued[0].partial_path()), lying.bytes);
    EXPECT_EQ(queued[1].state, DownloadJob::State::Done);
    QStringList expected_files = {QStringLiteral("第2课.mp4"),
                                  QFileInfo(queued[0].partial_path()).fileName()};
    expected_files.sort();
    EXPECT_EQ(saved_files(), expected_files);
}

TEST_F(DownloaderTest, AServerThatIsBusyIsAskedAgainWhenItSays)
{
    struct Case {
        const char *name;
        QByteArray retry_after;
        bool as_date;
        // The least time between two tries.
        std::chrono::milliseconds waited;
    };
    const Case cases[] = {
        {"503 with Retry-After in seconds", "1", false, 1000ms},
        // A second past the answer's Date field.
        {"503 with Retry-After as a date", "1", true, 1000ms},
        {"503 without Retry-After", "", false, 50ms},
    };
    QStringList urls;
    QVector<QByteArray> contents;
    for (const Case &c : cases) {
        VideoFile busy = video_file(random_bytes(30000, static_cast<quint32>(80 + urls.size())));
        busy.busy_times = 2;
        busy.retry_after = c.retry_after;
        busy.retry_after_as_date = c.as_date;
        contents.append(busy.bytes);
        urls.append(video(QStringLiteral("busy-%1.mp4").arg(urls.size()), busy));
        add_job(urls.back(), QStringLiteral("第%1课.mp4").arg(urls.size()));
    }
    retry_pauses("50");

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    for (int i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(queued[static_cast<size_t>(i)].state, DownloadJob::State::Done);
        EXPECT_EQ(file_bytes(folder + QStringLiteral("/第%1课.mp4").arg(i + 1)), contents[i]);
        const QVector<LoggedRequest> tries = requests_for(urls[i]);
        ASSERT_EQ(tries.size(), 3);
        for (int t = 0; t + 1 < tries.size(); ++t)
            EXPECT_GE(tries[t + 1].arrived - tries[t].arrived, cases[i].waited);
    }
}

TEST_F(DownloaderTest, AVideoSentCompressedIsNotKeptAsItCame)
{
    VideoFile compressed = video_file(random_bytes(40000, 77));
    compressed.gzip_encoded = true;
    const QString url = video("gzip.mp4", compressed);
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_EQ(queued[0].reason,
              QStringLiteral("服务器把视频压缩（gzip）后才发来，这样的视频不能保存；"
                             "请告诉学校的网站管理员"));
    EXPECT_TRUE(saved_files().isEmpty()) << saved_files().join(' ').toStdString();
    const QVector<LoggedRequest> asked = requests_for(url);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("Accept-Encoding"), QByteArray("identity"));
}

TEST_F(DownloaderTest, AnMp4WhoseBoxesDoNotAddUpIsKeptButNotCompleted)
{
    const QByteArray whole = mp4_bytes(random_bytes(80000, 78));
    // Served as it is on the server: its stated length is the bytes there.
    const QByteArray cut = whole.left(whole.size() - 1000);
    add_job(video("cut.mp4", video_file(cut)), QStringLiteral("第1课.mp4"));
    add_job(video("whole.mp4", video_file(whole)), QStringLiteral("第2课.mp4"));

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_EQ(queued[0].reason,
              QStringLiteral("视频文件不完整（服务器上的文件可能已损坏），已保留，可重试"));
    EXPECT_EQ(file_bytes(queued[0].partial_path()), cut);
    EXPECT_EQ(queued[1].state, DownloadJob::State::Done);
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第2课.mp4")), whole);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/第1课.mp4")));
}

#ifdef Q_OS_UNIX
TEST_F(DownloaderTest, APartialFileChangedByAnotherProgramMakesTheVideoStartOver)
{
    // Unix lets another program change a file that is open for writing; Windows refuses it.
    struct Case {
        const char *name;
        std::function<void(const QString &)> change;
    };
    const Case cases[] = {
        {"shortened to nothing", [](const QString &path) { QFile::resize(path, 0); }},
        {"shortened", [](const QString &path) { QFile::resize(path, 1000); }},
        {"removed", [](const QString &path) { QFile::remove(path); }},
        {"replaced",
         [](const QString &path) {
             QFile::remove(path);
             QFile other(path);
             other.open(QIODevice::WriteOnly);
             other.write(QByteArray(5000, 'x'));
         }},
    };
    retry_pauses("50");
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        // The server holds the file at its first 128 KiB until the partial file is changed.
        const auto changed = std::make_shared<StopSignal>();
        VideoFile file = video_file(random_bytes(40 * 16 * 1024, static_cast<quint32>(90 + index)));
        file.hold_at = qint64{128} * 1024;
        file.held_until = changed;
        const QString name = QStringLiteral("第%1课.mp4").arg(index);
        const DownloadJob job = add_job(video(QStringLiteral("%1.mp4").arg(index), file), name);
        QProcess worker;
        start_worker(worker);
        ASSERT_TRUE(
            eventually([&job] { return QFile(job.partial_path()).size() >= qint64{128} * 1024; }));
        c.change(job.partial_path());
        changed->raise();
        ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";

        EXPECT_EQ(jobs_in_order().back().state, DownloadJob::State::Done);
        EXPECT_TRUE(file_bytes(folder + '/' + name) == file.bytes)
            << "not the server's file: " << QFile(folder + '/' + name).size() << " bytes";
        EXPECT_FALSE(QFile::exists(job.partial_path()));
    }
}
#endif

TEST_F(DownloaderTest, AStoredNameHoldingAFileOfAnotherSizeIsNotTakenAsDone)
{
    // A job left running with its name stored, its partial file gone, and under that name a
    // file that is not its video: another course's, or one cut short.
    const VideoFile file = video_file(random_bytes(60000, 79));
    const QString url = video("1.mp4", file);
    const QString name = QStringLiteral("第1课.mp4");
    DownloadJob job = add_job(url, name);
    job.state = DownloadJob::State::Running;
    job.saved_as = name;
    job.validator = QString::fromLatin1(file.etag());
    job.total_length = file.bytes.size();
    JobQueue(home).save(job);
    QFile other(folder + '/' + name);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(file.bytes.left(59999));
    other.close();

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Done);
    EXPECT_EQ(requests_for(url).size(), 1);
    EXPECT_EQ(file_bytes(folder + '/' + queued[0].saved_as), file.bytes);
    EXPECT_EQ(file_bytes(folder + '/' + name), file.bytes.left(59999));
}

TEST_F(DownloaderTest, AddressesThatLeadNowhereFailWithReasonsInChinese)
{
    struct Case {
        const char *name;
        CannedAnswer answer;
        QString reason;
    };
    const Case cases[] = {
        {"a redirect loop", CannedAnswer::redirect("/media/loop.mp4"),
         QStringLiteral(
             "视频地址转来转去，始终没有到达视频（服务器设置有误），请告诉学校的网站管理员")},
        {"a redirect to a file", CannedAnswer::redirect("file:///etc/passwd"),
         QStringLiteral("视频地址被转到了下载器不能打开的地址（不是 http 或 https），"
                        "请告诉学校的网站管理员")},
        {"a refusal", CannedAnswer::html("<html>teapot</html>", 418),
         QStringLiteral("服务器拒绝了下载（HTTP 418），请稍后点“重试”")},
    };
    const QStringList targets = {"/media/loop.mp4", "/media/elsewhere.mp4", "/media/teapot.mp4"};
    for (int i = 0; i < targets.size(); ++i) {
        site->set_answer(targets[i], cases[i].answer);
        add_job(site->url(targets[i]), QStringLiteral("第%1课.mp4").arg(i + 1));
    }
    // A refusal whose page never comes is judged by its status alone.
    site->set_fault("/media/forbidden.mp4", Fault::drip("<html>forbidden</html>", 1h, 403));
    add_job(site->url("/media/forbidden.mp4"), QStringLiteral("第4课.mp4"));

    run_worker();

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 4u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(queued[i].state, DownloadJob::State::Failed);
        EXPECT_EQ(queued[i].reason, cases[i].reason);
    }
    EXPECT_EQ(queued[3].state, DownloadJob::State::Failed);
    EXPECT_EQ(queued[3].reason, QStringLiteral("服务器不允许下载这个视频（HTTP 403）"));
    EXPECT_TRUE(saved_files().isEmpty());
}

TEST_F(DownloaderTest, APartialFileReplacedBetweenTwoTriesIsNotResumed)
{
    VideoFile file = video_file(random_bytes(300 * 1024, 95));
    file.drop_at = 100 * 1024;
    const QString url = video("1.mp4", file);
    const DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"));
    // Long enough a pause after the drop for another program to step in.
    retry_pauses("2000");
    QProcess worker;
    start_worker(worker);
    ASSERT_TRUE(eventually([&] {
        return requests_for(url).size() == 1
            && QFile(job.partial_path()).size() == qint64{100} * 1024;
    }));
    // Windows removes no file that is open: the worker closes it once it has seen the drop.
    ASSERT_TRUE(eventually([&] { return QFile::remove(job.partial_path()); }));
    QFile other(job.partial_path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(5000, 'x'));
    other.close();
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";

    EXPECT_EQ(jobs_in_order().at(0).state, DownloadJob::State::Done);
    EXPECT_TRUE(file_bytes(folder + QStringLiteral("/第1课.mp4")) == file.bytes);
    EXPECT_EQ(range_requests(url), QStringList({QString(), QString()}));
}

TEST_F(DownloaderTest, APartialFileShortenedJustBeforeItsRenameIsNotTakenAsTheVideo)
{
    // Without a length the file is proven whole by a range past its end; while that range is
    // asked for, another program shortens the partial file.
    VideoFile file = video_file(random_bytes(200 * 1024, 96));
    file.framing = VideoFile::Framing::Closed;
    const QString url = video("1.mp4", file);
    const DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"));
    auto asked = std::make_shared<std::atomic<int>>(0);
    site->on_request("/media/1.mp4", [asked, path = job.partial_path()] {
        if (++*asked == 2)
            QFile::resize(path, 1000);
    });
    retry_pauses("50");

    run_worker();

    EXPECT_EQ(jobs_in_order().at(0).state, DownloadJob::State::Done);
    EXPECT_TRUE(file_bytes(folder + QStringLiteral("/第1课.mp4")) == file.bytes);
    const QString past_end = QStringLiteral("bytes=%1-").arg(200 * 1024);
    EXPECT_EQ(range_requests(url), QStringList({QString(), past_end, QString(), past_end}));
}

// A lock's file that no live worker holds, as a crash or a power cut may leave it, never keeps
// the downloader from starting: IDMan.exe starts a worker that takes it over and downloads.
// One a live worker holds is never taken.
TEST_F(DownloaderTest, ALockNoWorkerHoldsIsTakenOverWhateverItHolds)
{
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HEADLESS"), QStringLiteral("1"));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray test_pid = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray test_program = QCoreApplication::applicationFilePath().toUtf8();
    struct Case {
        const char *what;
        QByteArray lock;
        // Made a minute before: what a power cut leaves of a lock that was being written.
        bool old = false;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"300 random bytes", random_bytes(300, 70)},
        {"another computer's worker", "4242\nQuorlenDownloader\nanother-pc\n"},
        {"a live process that is not the downloader",
         test_pid + "\nQuorlenDownloader\n" + host + '\n'},
        {"a live process under its own name", test_pid + '\n' + test_program + '\n' + host + '\n'},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString queue = workspace.filePath(QStringLiteral("queue-%1").arg(++number));
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), queue);
        ASSERT_TRUE(QDir().mkpath(queue));
        QFile lock(JobQueue(queue).worker_lock_path());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        ASSERT_EQ(lock.write(c.lock), c.lock.size());
        if (c.old) {
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                         QFileDevice::FileModificationTime));
        }
        lock.close();
        const QString name = QStringLiteral("第%1课.mp4").arg(number);
        const QByteArray bytes = random_bytes(20000, 70 + number);

        const Call call =
            call_as_idm({"/d", video(QStringLiteral("%1.mp4").arg(number), video_file(bytes)), "/p",
                         folder, "/f", name, "/n", "/a"});

        EXPECT_EQ(call.exit_code, 0) << call.err.toStdString();
        EXPECT_TRUE(eventually([&] { return QFile::exists(folder + '/' + name); }))
            << "no worker took the queue";
        EXPECT_TRUE(worker_of_queue_ended(queue));
        EXPECT_EQ(file_bytes(folder + '/' + name), bytes);
    }

    // A worker at work keeps its lock against every other.
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), home);
    const DownloadJob slow =
        add_job(video("slow.mp4",
                      slow_video_file(random_bytes(20 * 16 * 1024, 79),
                                      std::chrono::milliseconds(50), qint64{16} * 1024)),
                QStringLiteral("慢.mp4"));
    QProcess working;
    start_worker(working);
    // Its video under way: it holds the lock. (A probe of the lock itself could take it from a
    // worker just starting.)
    ASSERT_TRUE(eventually([&] { return QFileInfo(slow.partial_path()).size() > 0; }));
    WorkerLock second(home);
    EXPECT_FALSE(second.try_take());
    QProcess another;
    run_worker(another);
    ASSERT_TRUE(working.waitForFinished(process_wait_ms));
    EXPECT_EQ(requests_for(site->url("/media/slow.mp4")).size(), 1);
}

#ifdef Q_OS_LINUX
// The queue on a full disk: IDMan.exe says so and ends with a non-zero status, and leaves
// neither a job nor an empty file behind; with room again, the same call queues the video.
TEST_F(DownloaderTest, AJobTheQueueCannotHoldWholeIsRefusedAndLeavesNothing)
{
    FullFileSystem disk(home);
    if (!disk.usable())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HEADLESS"), QStringLiteral("1"));
    const QByteArray bytes = random_bytes(20000, 80);
    const QStringList arguments = {"/d", video("1.mp4", video_file(bytes)), "/p", folder,
                                   "/f", QStringLiteral("第1课.mp4"),       "/n", "/a"};
    ASSERT_TRUE(disk.fill());

    const Call refused = call_as_idm(arguments);

    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(
        refused.err.startsWith(QStringLiteral("自带下载器：无法写入下载队列：磁盘 %1 满了（%1 "
                                              "在这个磁盘上）：只剩 0 字节，至少还要 ")
                                   .arg(home)))
        << refused.err.toStdString();
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});

    disk.make_room();
    const Call taken = call_as_idm(arguments);

    EXPECT_EQ(taken.exit_code, 0) << taken.err.toStdString();
    EXPECT_TRUE(
        eventually([this] { return QFile::exists(folder + QStringLiteral("/第1课.mp4")); }));
    EXPECT_TRUE(worker_of_queue_ended(home));
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), bytes);
}

// The save folder's disk full in the middle of a video: the job fails saying which disk is
// full and how much more the video needs, and keeps what it got for a retry.
TEST_F(DownloaderTest, AFullSaveDiskNamesTheDiskAndTheRoomTheVideoNeeds)
{
    const QString full_folder = workspace.filePath(QStringLiteral("满的盘"));
    FullFileSystem disk(full_folder);
    if (!disk.usable())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QByteArray bytes = random_bytes(400 * 1024, 85);
    const DownloadJob job =
        add_job(video("1.mp4", video_file(bytes)), QStringLiteral("第1课.mp4"), full_folder);

    run_worker();

    const DownloadJob stored = JobQueue(home).read(job.id);
    EXPECT_EQ(stored.state, DownloadJob::State::Failed);
    const QString full =
        QStringLiteral(
            "写入文件失败（磁盘满了，或文件夹不能写入）：磁盘 %1 满了（%1 在这个磁盘上）：只剩 ")
            .arg(full_folder);
    EXPECT_TRUE(stored.reason.startsWith(full)) << stored.reason.toStdString();
    const qint64 kept = QFileInfo(job.partial_path()).size();
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(
        stored.reason.contains(QStringLiteral("，至少还要 %1。请删掉一些不要的文件")
                                   .arg(byte_size_text(static_cast<double>(bytes.size() - kept)))))
        << stored.reason.toStdString();
    EXPECT_TRUE(bytes.startsWith(file_bytes(job.partial_path())));
}

// A worker that cannot write its lock into a full queue folder says why and ends, instead of
// ending without a word as if another worker had the queue; with room, the next one works.
TEST_F(DownloaderTest, AWorkerThatCannotWriteItsLockSaysWhyAndEnds)
{
    FullFileSystem disk(home);
    if (!disk.usable())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QByteArray bytes = random_bytes(20000, 86);
    add_job(video("1.mp4", video_file(bytes)), QStringLiteral("第1课.mp4"));
    ASSERT_TRUE(disk.fill());

    QProcess refused;
    start_worker(refused);
    ASSERT_TRUE(refused.waitForFinished(process_wait_ms));

    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(refused.readAllStandardError()),
              QStringLiteral(
                  "自带下载器：下载器没能开始下载：它在下载队列的文件夹里写不进文件。磁盘 %1 "
                  "满了（%1 在这个磁盘上）：只剩 0 字节。请删掉一些不要的文件，腾出空间后再试\n")
                  .arg(home));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/第1课.mp4")));

    disk.make_room();
    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), bytes);
}

// A worker whose queue fills up while a video comes: the finished file takes no name before
// the job has it stored, the worker waits and says why instead of ending or starting over,
// and the video arrives once, under its own name, as soon as there is room, also after the
// worker was killed while it waited.
TEST_F(DownloaderTest, AFinishedVideoWhoseNameCannotBeStoredWaitsAndArrivesOnce)
{
    retry_pauses(QStringLiteral("100"));
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed while it waits" : "room while it waits");
        const QString queue = killed ? home + QStringLiteral("-killed") : home;
        environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_HOME"), queue);
        FullFileSystem disk(queue);
        if (!disk.usable())
            GTEST_SKIP() << "a small file system cannot be mounted here";
        const QString name = killed ? QStringLiteral("第9课.mp4") : QStringLiteral("第8课.mp4");
        // The server holds the file at its first 64 KiB until the queue's disk is full.
        const auto disk_full = std::make_shared<StopSignal>();
        VideoFile file = video_file(random_bytes(40 * 16 * 1024, killed ? 81 : 82));
        file.hold_at = qint64{64} * 1024;
        file.held_until = disk_full;
        const QString url = video(killed ? "9.mp4" : "8.mp4", file);
        DownloadJob job;
        job.url = url;
        job.folder = folder;
        job.file_name = name;
        job = JobQueue(queue).add(job);

        QProcess worker;
        start_worker(worker);
        ASSERT_TRUE(eventually([&] { return QFileInfo(job.partial_path()).size() > 0; }));
        ASSERT_TRUE(disk.fill());
        disk_full->raise();
        QString said;
        ASSERT_TRUE(eventually([&] {
            worker.waitForReadyRead(10);
            said += QString::fromUtf8(worker.readAllStandardError());
            return said.contains(
                QStringLiteral("已下载完，等着记下文件名（无法写入下载队列：磁盘"));
        })) << said.toStdString();
        // Not renamed, and the job as it was stored before, whole.
        EXPECT_FALSE(QFile::exists(folder + '/' + name));
        EXPECT_EQ(file_bytes(job.partial_path()), file.bytes);
        const DownloadJob stored = JobQueue(queue).read(job.id);
        EXPECT_EQ(stored.state, DownloadJob::State::Running);
        EXPECT_TRUE(stored.saved_as.isEmpty());
        EXPECT_EQ(worker.state(), QProcess::Running);

        if (killed) {
            worker.kill();
            ASSERT_TRUE(worker.waitForFinished(process_wait_ms));
            disk.make_room();
            run_worker();
        } else {
            disk.make_room();
            ASSERT_TRUE(worker.waitForFinished(process_wait_ms));
            EXPECT_EQ(worker.exitCode(), 0);
        }

        EXPECT_EQ(file_bytes(folder + '/' + name), file.bytes);
        EXPECT_FALSE(QFile::exists(job.partial_path()));
        // A finished job leaves the queue for its finished folder.
        const DownloadJob done = JobQueue(queue).finished().read(job.id);
        EXPECT_EQ(done.state, DownloadJob::State::Done);
        EXPECT_EQ(done.saved_as, name);
        // The first worker fetched it; the next one at most checked that it was whole.
        for (const QString &range : range_requests(url).mid(1))
            EXPECT_EQ(range, QStringLiteral("bytes=%1-").arg(file.bytes.size()));
    }
    EXPECT_EQ(saved_files(),
              QStringList({QStringLiteral("第8课.mp4"), QStringLiteral("第9课.mp4")}));
}

// A failed job whose failure cannot be stored: the worker waits, says so, and asks the
// server nothing more, instead of ending and starting again on a job still waiting on disk.
TEST_F(DownloaderTest, AFailureThatCannotBeStoredIsWaitedForNotRestartedInALoop)
{
    retry_pauses(QStringLiteral("100"));
    FullFileSystem disk(home);
    if (!disk.usable())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString url = site->url("/media/missing.mp4");
    const DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"));
    // Room for the worker's lock, and for nothing after it.
    ASSERT_TRUE(disk.fill(4096));

    QProcess worker;
    start_worker(worker);
    QString said;
    ASSERT_TRUE(eventually([&] {
        worker.waitForReadyRead(10);
        said += QString::fromUtf8(worker.readAllStandardError());
        return said.contains(QStringLiteral("无法保存任务的状态（无法写入下载队列：磁盘"));
    })) << said.toStdString();
    EXPECT_EQ(worker.state(), QProcess::Running);
    disk.make_room();
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms));

    EXPECT_EQ(worker.exitCode(), 0);
    const DownloadJob stored = JobQueue(home).read(job.id);
    EXPECT_EQ(stored.state, DownloadJob::State::Failed);
    EXPECT_TRUE(stored.reason.contains("404")) << stored.reason.toStdString();
    EXPECT_EQ(requests_for(url).size(), 1);
}
#endif

// The save folder removed while its video comes: it is made again and the video comes again,
// whole, instead of a failed rename.
TEST_F(DownloaderTest, ASaveFolderRemovedMidDownloadIsMadeAgainAndTheVideoArrives)
{
    // The server holds the file at its first 64 KiB until the folder is gone.
    const auto removed_signal = std::make_shared<StopSignal>();
    VideoFile file = video_file(random_bytes(40 * 16 * 1024, 90));
    file.hold_at = qint64{64} * 1024;
    file.held_until = removed_signal;
    const QString url = video("1.mp4", file);
    const QString removed = workspace.filePath(QStringLiteral("三年级/语文"));
    const DownloadJob job = add_job(url, QStringLiteral("第1课.mp4"), removed);

    retry_pauses("50");
    QProcess worker;
    start_worker(worker);
    ASSERT_TRUE(eventually([&] { return QFileInfo(job.partial_path()).size() > 0; }));
    // Windows keeps a folder with an open file in it; elsewhere it goes at once.
    if (!QDir(removed).removeRecursively())
        GTEST_SKIP() << "the system keeps a folder with an open file in it";
    removed_signal->raise();
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms));

    EXPECT_EQ(worker.exitCode(), 0);
    const DownloadJob stored = JobQueue(home).finished().read(job.id);
    EXPECT_EQ(stored.state, DownloadJob::State::Done) << stored.reason.toStdString();
    EXPECT_EQ(file_bytes(removed + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(QDir(removed).entryList(QDir::Files), QStringList{QStringLiteral("第1课.mp4")});
    EXPECT_EQ(range_requests(url).size(), 2);
    EXPECT_TRUE(range_requests(url).last().isEmpty()) << "not fetched again from the start";
}

#ifdef QUORLEN_SYNC_LOG_LIBRARY
// A finished video's bytes are on the disk before it takes its name, and so is its job's file
// with the name, before that: a power cut right after the rename leaves the whole video, never
// a file of its name with a hole, nor a video the job does not know.
TEST_F(DownloaderTest, AVideoIsSyncedBeforeItTakesItsName)
{
    const QString log = workspace.filePath(QStringLiteral("sync.log"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORLEN_SYNC_LOG_LIBRARY));
    environment.insert(QStringLiteral("QUORLEN_SYNC_LOG"), log);
    // The sanitizers' runtime would refuse to come after the preloaded library.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
    const QByteArray bytes = random_bytes(100 * 1024, 95);
    const DownloadJob job = add_job(video("1.mp4", video_file(bytes)), QStringLiteral("第1课.mp4"));

    run_worker();

    ASSERT_EQ(file_bytes(job.target_path()), bytes);
    const QStringList calls =
        QString::fromUtf8(file_bytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int rename =
        calls.indexOf(QStringLiteral("rename %1 %2").arg(job.partial_path(), job.target_path()));
    ASSERT_GE(rename, 0) << calls.join('\n').toStdString();
    EXPECT_GE(calls.lastIndexOf(QStringLiteral("sync ") + job.partial_path(), rename), 0)
        << calls.join('\n').toStdString();
    // The job's file with the name: its new bytes synced (under a temporary name, or none at
    // all: Qt may write them to an unnamed file) since the queue's last rename, then given the
    // job's file name.
    const QString job_file = home + '/' + job.id + QStringLiteral(".job");
    int stored = rename - 1;
    while (stored >= 0 && !calls[stored].endsWith(' ' + job_file))
        --stored;
    ASSERT_GE(stored, 0) << calls.join('\n').toStdString();
    bool synced = false;
    for (int call = stored - 1; call >= 0 && !calls[call].startsWith("rename "); --call)
        synced = synced
            || (calls[call].startsWith("sync " + home + '/')
                && !calls[call].endsWith(QStringLiteral("/worker.lock")));
    EXPECT_TRUE(synced) << calls.join('\n').toStdString();
}
#endif

namespace {

constexpr qint64 mebibyte = qint64{1024} * 1024;

} // namespace

TEST_F(DownloaderTest, ALargeVideoComesInPiecesJoinedInOrderWhateverTheTimingOfTheAnswers)
{
    using Validator = VideoFile::Validator;
    struct Case {
        const char *name;
        QByteArray bytes;
        std::chrono::milliseconds pause;
        qint64 piece;
        // The bytes before this come at once, the rest paced: the first connections run out
        // of work early, and the pieces still running are cut again.
        qint64 pause_from;
        Validator validator;
    };
    const std::vector<Case> cases = {
        {"even pace", random_bytes(static_cast<int>(4 * mebibyte + 12345), 91),
         std::chrono::milliseconds(2), qint64{32} * 1024, 0, Validator::ETag},
        {"the start at once, the rest slow", random_bytes(static_cast<int>(5 * mebibyte), 92),
         std::chrono::milliseconds(6), qint64{32} * 1024, 2 * mebibyte, Validator::LastModified},
        {"an MP4 in small parts", mp4_bytes(random_bytes(static_cast<int>(9 * mebibyte / 2), 93)),
         std::chrono::milliseconds(1), qint64{8} * 1024, 0, Validator::ETag},
        {"unpaced", random_bytes(static_cast<int>(6 * mebibyte), 94), std::chrono::milliseconds(0),
         qint64{64} * 1024, 0, Validator::ETag},
    };
    // Where the start comes at once, the seventh of the eight pieces is held 32 KiB in until a
    // running piece has been cut again: the pieces before it end while it still has more than
    // two smallest pieces to come, however fast or slow the machine.
    const auto cut_again = std::make_shared<StopSignal>();
    std::vector<VideoFile> files;
    QStringList urls;
    for (size_t i = 0; i < cases.size(); ++i) {
        VideoFile file = slow_video_file(cases[i].bytes, cases[i].pause, cases[i].piece);
        file.pause_from = cases[i].pause_from;
        file.validator = cases[i].validator;
        if (cases[i].pause_from > 0) {
            file.hold_at = file.bytes.size() * 6 / 8 + qint64{32} * 1024;
            file.held_until = cut_again;
        }
        files.push_back(file);
        urls.append(video(QStringLiteral("p%1.mp4").arg(i), file));
        add_job(urls.last(), QStringLiteral("第%1课.mp4").arg(i));
    }

    QProcess worker;
    start_worker(worker);
    eventually([&] {
        for (size_t i = 0; i < cases.size(); ++i) {
            if (cases[i].pause_from > 0
                && piece_ranges(requests_for(urls[static_cast<int>(i)])).size() <= 8)
                return worker.waitForFinished(0);
        }
        return true;
    });
    cut_again->raise();
    ASSERT_TRUE(worker.state() == QProcess::NotRunning || worker.waitForFinished(process_wait_ms))
        << "the worker did not end";
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(file_bytes(folder + QStringLiteral("/第%1课.mp4").arg(i)), cases[i].bytes);
        const QVector<LoggedRequest> requests = requests_for(urls[static_cast<int>(i)]);
        const QStringList pieces = piece_ranges(requests);
        EXPECT_GE(pieces.size(), 8) << pieces.join(' ').toStdString();
        const QByteArray validator =
            cases[i].validator == Validator::ETag ? files[i].etag() : files[i].last_modified();
        for (const LoggedRequest &request : requests) {
            if (request.has_header("Range")) {
                EXPECT_EQ(request.header("If-Range"), validator);
            }
        }
        if (cases[i].pause_from > 0) {
            EXPECT_GT(pieces.size(), 8) << "no running piece was cut again";
        }
    }
    EXPECT_EQ(saved_files().size(), static_cast<int>(cases.size()));
}

TEST_F(DownloaderTest, APieceCutOffGoesOnFromItsLastByteWhileTheOthersRun)
{
    VideoFile file = slow_video_file(random_bytes(static_cast<int>(4 * mebibyte), 95),
                                     std::chrono::milliseconds(1), qint64{32} * 1024);
    // The fourth of the eight pieces breaks off 100 KiB in, whichever piece asks first; the
    // others run on.
    const qint64 fourth = 3 * mebibyte / 2;
    const qint64 cut_at = fourth + qint64{100} * 1024;
    file.drop_at = cut_at;
    file.drop_only_through = true;
    const QString url = video("1.mp4", file);
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    const QStringList pieces = piece_ranges(requests_for(url));
    // It goes on once from the byte it lost, and none of the bytes it had is asked for again.
    int from_the_start = 0;
    int from_the_cut = 0;
    for (const QString &piece : pieces) {
        const qint64 start = piece.section('-', 0, 0).toLongLong();
        from_the_start += start == fourth ? 1 : 0;
        from_the_cut += start == cut_at ? 1 : 0;
        EXPECT_FALSE(start > fourth && start < cut_at) << pieces.join(' ').toStdString();
    }
    EXPECT_EQ(from_the_start, 1) << pieces.join(' ').toStdString();
    EXPECT_EQ(from_the_cut, 1) << range_requests(url).join(' ').toStdString();
}

TEST_F(DownloaderTest, AServerThatRefusesExtraConnectionsIsMetWithFewerNeverAFailure)
{
    struct Case {
        const char *name;
        std::function<void(VideoFile &)> refuse;
    };
    const std::vector<Case> cases = {
        {"busy",
         [](VideoFile &file) {
             file.refused_extra = 6;
             file.retry_after = "0";
         }},
        {"the whole file",
         [](VideoFile &file) {
             file.refused_extra = 6;
             file.refuse_with_whole_file = true;
         }},
        // Bytes of the same file, but not the ones asked for: never written where they are
        // not.
        {"another range",
         [](VideoFile &file) {
             file.later_start = 4096;
             file.later_start_times = 3;
         }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        VideoFile file = slow_video_file(random_bytes(static_cast<int>(4 * mebibyte), 96),
                                         std::chrono::milliseconds(1), qint64{32} * 1024);
        cases[i].refuse(file);
        const QString name = QStringLiteral("第%1课.mp4").arg(i + 1);
        add_job(video(QStringLiteral("r%1.mp4").arg(i), file), name);

        run_worker();

        EXPECT_EQ(file_bytes(folder + '/' + name), file.bytes);
        EXPECT_EQ(jobs_in_order().back().state, DownloadJob::State::Done);
    }
}

TEST_F(DownloaderTest, AServerThatStopsTakingRangesHalfWayStillGivesTheWholeVideo)
{
    VideoFile file = slow_video_file(random_bytes(static_cast<int>(4 * mebibyte), 97),
                                     std::chrono::milliseconds(2), qint64{32} * 1024);
    file.ranged_answers = 4;
    const QString url = video("1.mp4", file);
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    // What the pieces held went with the ranges: the video came whole at the end.
    EXPECT_FALSE(requests_for(url).last().has_header("Range"));
}

TEST_F(DownloaderTest, AFileChangedWhilePiecesAreInFlightIsFetchedAgainAsTheNewFile)
{
    VideoFile old_file = slow_video_file(random_bytes(static_cast<int>(4 * mebibyte), 98),
                                         std::chrono::milliseconds(2), qint64{32} * 1024);
    old_file.answers_before_replaced = 5;
    VideoFile new_file = old_file;
    new_file.bytes = random_bytes(static_cast<int>(4 * mebibyte), 99);
    new_file.answers_before_replaced.reset();
    site->serve_changing_video(QStringLiteral("/media/1.mp4"), {old_file, new_file});
    const QString url = site->url(QStringLiteral("/media/1.mp4"));
    add_job(url, QStringLiteral("第1课.mp4"));

    run_worker();

    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), new_file.bytes);
    EXPECT_EQ(saved_files(), QStringList{QStringLiteral("第1课.mp4")});
    const std::vector<DownloadJob> jobs = jobs_in_order();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].validator, QString::fromLatin1(new_file.etag()));
}

TEST_F(DownloaderTest, WorkersKilledAgainAndAgainWithPiecesInFlightLeaveEachVideoWholeOnce)
{
    std::vector<VideoFile> files;
    QStringList names;
    // The pieces' progress stored every 100 ms, and each connection held to 100 KiB/s
    // (1.6 MiB/s for both videos' 16) until the last worker: the three rounds leave a good
    // part of the videos to it, however slowly the kills come.
    environment.insert(QStringLiteral("QUORLEN_DOWNLOADER_PROGRESS_MS"), QStringLiteral("100"));
    for (int i = 0; i < 2; ++i) {
        files.push_back(slow_video_file(random_bytes(static_cast<int>(4 * mebibyte), 100 + i),
                                        std::chrono::milliseconds(160), qint64{16} * 1024));
        names.append(QStringLiteral("第%1课.mp4").arg(i + 1));
        add_job(video(QStringLiteral("k%1.mp4").arg(i), files.back()), names.last());
    }
    qint64 stored_before = 0;
    std::vector<DownloadJob> left;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess killed;
        start_worker(killed);
        // Killed once the queue shows more of the videos than before the round.
        const auto further = [this, stored_before] {
            qint64 stored = 0;
            for (const DownloadJob &job : jobs_in_order()) {
                for (const FilePiece &piece : job.pieces)
                    stored += piece.done;
            }
            return stored > stored_before + qint64{256} * 1024;
        };
        ASSERT_TRUE(eventually(further));
        killed.kill(); // SIGKILL: nothing is tidied up
        ASSERT_TRUE(killed.waitForFinished(process_wait_ms));
        left = jobs_in_order();
        stored_before = 0;
        for (const DownloadJob &job : left) {
            for (const FilePiece &piece : job.pieces)
                stored_before += piece.done;
        }
    }
    for (int i = 0; i < 2; ++i)
        video(QStringLiteral("k%1.mp4").arg(i), video_file(files[static_cast<size_t>(i)].bytes));
    const int asked_before = site->requests().size();

    run_worker();

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(file_bytes(folder + '/' + names[i]), files[static_cast<size_t>(i)].bytes);
    EXPECT_EQ(saved_files(), names);
    // The last worker went on from each piece's stored bytes, not from the pieces' starts.
    const QStringList asked = piece_ranges(site->requests().mid(asked_before));
    for (const DownloadJob &job : left) {
        for (const FilePiece &piece : job.pieces) {
            if (piece.left() > 0 && piece.done > 0) {
                EXPECT_TRUE(asked.contains(
                    QStringLiteral("%1-%2").arg(piece.start + piece.done).arg(piece.end - 1)))
                    << piece.start << '+' << piece.done << " in " << asked.join(' ').toStdString();
            }
        }
    }
}

#ifdef Q_OS_UNIX
TEST_F(DownloaderTest, AVideoInPiecesMeetsAFullDiskBeforeItsFirstByte)
{
    const QByteArray large = random_bytes(static_cast<int>(5 * mebibyte), 102);
    const QString url = video("large.mp4", video_file(large));
    add_job(url, QStringLiteral("大.mp4"));

    SizeLimitedProcess worker(rlim_t{1} * 1024 * 1024);
    run_worker(worker);

    const std::vector<DownloadJob> queued = jobs_in_order();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].state, DownloadJob::State::Failed);
    EXPECT_TRUE(
        queued[0].reason.startsWith(QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）")))
        << queued[0].reason.toStdString();
    // Known before any piece was asked for.
    EXPECT_TRUE(piece_ranges(requests_for(url)).isEmpty());
}
#endif

namespace {

// A large video whose every answer stops 64 KiB in until let_go is raised: no connection
// ends meanwhile, so the ranges asked are the connections the worker keeps at once.
VideoFile held_video_file(const QByteArray &bytes, const std::shared_ptr<StopSignal> &let_go)
{
    VideoFile file = video_file(bytes);
    file.hold_at = qint64{64} * 1024;
    file.hold_in_each_answer = true;
    file.held_until = let_go;
    return file;
}

} // namespace

TEST_F(DownloaderTest, TheSettingsFileLimitsTheVideosAndConnectionsAtOnce)
{
    write_downloader_settings(home, "videos_at_once=1\nconnections_per_video=2\n");
    const auto let_go = std::make_shared<StopSignal>();
    std::vector<VideoFile> files;
    QStringList urls;
    for (int i = 0; i < 2; ++i) {
        files.push_back(
            held_video_file(random_bytes(static_cast<int>(4 * mebibyte), 110 + i), let_go));
        urls.append(video(QStringLiteral("s%1.mp4").arg(i), files.back()));
        add_job(urls.last(), QStringLiteral("第%1课.mp4").arg(i + 1));
    }

    QProcess worker;
    start_worker(worker);
    // Held once the first video's pieces, stored in its job before any is asked for, are all
    // asked for.
    const bool all_asked = first_jobs_pieces_all_asked(urls[0]);
    const QStringList first_pieces = piece_ranges(requests_for(urls[0]));
    const int second_asked = requests_for(urls[1]).size();
    let_go->raise();
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";
    EXPECT_EQ(worker.exitCode(), 0);
    EXPECT_TRUE(worker.readAllStandardError().isEmpty());

    ASSERT_TRUE(all_asked) << first_pieces.join(' ').toStdString();
    EXPECT_EQ(first_pieces.size(), 2) << first_pieces.join(' ').toStdString();
    EXPECT_EQ(second_asked, 0) << "the second video started beside the first";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(file_bytes(folder + QStringLiteral("/第%1课.mp4").arg(i + 1)),
                  files[static_cast<size_t>(i)].bytes);
    }
}

TEST_F(DownloaderTest, ValuesOfTheSettingsFileThatAreNoNumbersAreToldAndTheOwnNumbersUsed)
{
    write_downloader_settings(
        home, "videos_at_once=0\nconnections_per_video=abc\nconnections_per_server=65\n");
    const auto let_go = std::make_shared<StopSignal>();
    const VideoFile file =
        held_video_file(random_bytes(static_cast<int>(4 * mebibyte), 112), let_go);
    const QString url = video("s.mp4", file);
    add_job(url, QStringLiteral("第1课.mp4"));

    QProcess worker;
    start_worker(worker);
    const bool all_asked = first_jobs_pieces_all_asked(url);
    const QStringList pieces = piece_ranges(requests_for(url));
    let_go->raise();
    ASSERT_TRUE(worker.waitForFinished(process_wait_ms)) << "the worker did not end";
    EXPECT_EQ(worker.exitCode(), 0);

    EXPECT_EQ(
        QString::fromUtf8(from_text_mode(worker.readAllStandardError()))
            .split('\n', Qt::SkipEmptyParts),
        QStringList({QStringLiteral("自带下载器：下载器设置 videos_at_once 应是 1 到 16 "
                                    "的整数，不是“0”：同时最多下载 4 个视频。"),
                     QStringLiteral("自带下载器：下载器设置 connections_per_video 应是 1 到 "
                                    "16 的整数，不是“abc”：每个视频最多用 8 个连接。"),
                     QStringLiteral("自带下载器：下载器设置 connections_per_server 应是 1 "
                                    "到 64 的整数，不是“65”：每个服务器最多用 16 个连接。")}));
    ASSERT_TRUE(all_asked) << pieces.join(' ').toStdString();
    EXPECT_EQ(pieces.size(), 8) << pieces.join(' ').toStdString();
    EXPECT_EQ(file_bytes(folder + QStringLiteral("/第1课.mp4")), file.bytes);
}
