/*
 * Stores download jobs as one compact JSON file each in a folder, named by the job's id, so that
 * the name alone gives both the path and the place in the queue. add picks an id and hands over to
 * save, which repeats a failed write a fixed number of times. read checks name, size and shape
 * before DownloadJob::from_json sees the content, and load turns its exceptions into nothing.
 * Files leave the queue by renaming: bad ones get another ending, finished ones move to a
 * subfolder that is itself a JobQueue. An object holds nothing but the folder's path.
 */
#include "JobQueue.h"

#include "CrashSafeFile.h"
#include "DiskTrouble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <stdexcept>

namespace {

const QString job_suffix = QStringLiteral(".job");
// What new_job_id makes.
const QRegularExpression job_id_pattern(QStringLiteral("^[0-9]{13}-[0-9]{4}-[0-9a-f]{8}$"));

// Milliseconds since the epoch, zero-padded, and a count of this process's jobs sort the ids
// in the order the jobs came; the random part keeps two callers in the same millisecond
// apart.
QString new_job_id()
{
    // Atomic, so that threads adding jobs at once draw different numbers. Taken modulo 10000 to
    // fit the pattern's four digits: the first job gets 0000, the 10000th 9999, the next 0000
    // again.
    static std::atomic<int> count{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
        .arg(count++ % 10000, 4, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// On Windows a file that another program has open just then (a virus scanner, an indexer,
// anyone reading the queue) cannot be replaced: the job's new state waits for it a little
// before the save counts as failed. Elsewhere a replace never waits for readers.
#ifdef Q_OS_WIN
constexpr int save_attempts = 20;
#else
constexpr int save_attempts = 1;
#endif
constexpr unsigned long save_pause_ms = 25;

} // namespace

JobQueue::JobQueue(QString folder) : folder_(std::move(folder)) {}

QString JobQueue::default_folder()
{
    QString chosen = qEnvironmentVariable("QUORLEN_DOWNLOADER_HOME");
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quorlen/downloader");
}

QString JobQueue::worker_lock_path() const
{
    return folder_ + QStringLiteral("/worker.lock");
}

QString JobQueue::job_path(const QString &id) const
{
    return folder_ + '/' + id + job_suffix;
}

DownloadJob JobQueue::add(DownloadJob job) const
{
    if (!QDir().mkpath(folder_))
        throw std::runtime_error(
            QStringLiteral("无法建立下载队列的文件夹：%1").arg(folder_).toStdString());
    // Any id the caller left in job is overwritten. A name already taken in this folder draws a
    // new one, since save would replace the other job's file.
    do
        job.id = new_job_id();
    while (QFile::exists(job_path(job.id)));
    job.state = DownloadJob::State::Waiting;
    save(job);
    return job;
}

void JobQueue::save(const DownloadJob &job) const
{
    const QByteArray text = QJsonDocument(job.to_json()).toJson(QJsonDocument::Compact);
    QString problem;
    // The pause comes before every attempt but the first, so 20 attempts hold up the calling
    // thread for at most 19 × 25 = 475 ms of pauses. Any problem is tried again, whatever its
    // cause, and the last one goes into the message.
    for (int attempt = 0; attempt < save_attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(save_pause_ms);
        problem = write_whole_file(job_path(job.id), text);
        if (problem.isEmpty())
            return;
    }
    throw std::runtime_error(QStringLiteral("无法写入下载队列：%1")
                                 .arg(disk_trouble_text(folder_, text.size(), problem))
                                 .toStdString());
}

void JobQueue::remove(const QString &id) const
{
    QFile::remove(job_path(id));
}

QStringList JobQueue::job_ids() const
{
    // The names are not matched against job_id_pattern here, so read can still throw for an id
    // from this list. A folder that does not exist yet gives an empty list.
    QStringList ids;
    const QStringList files =
        QDir(folder_).entryList({QLatin1Char('*') + job_suffix}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        ids.append(file.chopped(job_suffix.size()));
    return ids;
}

DownloadJob JobQueue::read(const QString &id) const
{
    // Checked before the id becomes part of a path: a match holds no separator or dot, so the path
    // stays inside the folder.
    if (!job_id_pattern.match(id).hasMatch())
        throw std::invalid_argument(QStringLiteral("文件名不是下载器起的名字").toStdString());
    QFile file(job_path(id));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.size() > largest_job_file_bytes)
        throw std::invalid_argument(
            QStringLiteral("文件太大（%1 字节）").arg(file.size()).toStdString());
    // The read is capped as well, so a file that grows after the size check brings no more than
    // the limit into memory.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(largest_job_file_bytes));
    if (!document.isObject())
        throw std::invalid_argument(QStringLiteral("内容不是下载任务").toStdString());
    return DownloadJob::from_json(id, document.object());
}

std::optional<DownloadJob> JobQueue::load(const QString &id) const
{
    try {
        return read(id);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString JobQueue::set_aside(const QString &id) const
{
    // The added ending no longer matches the "*.job" that job_ids lists. QFile::rename replaces
    // nothing, so a file already set aside under this name makes the move fail.
    const QString aside = id + job_suffix + QStringLiteral(".bad");
    return QFile::rename(job_path(id), folder_ + '/' + aside) ? aside : QString();
}

JobQueue JobQueue::finished() const
{
    // Only names the subfolder; retire creates it when the first job moves there.
    return JobQueue(folder_ + QStringLiteral("/finished"));
}

bool JobQueue::retire(const QString &id) const
{
    const JobQueue done = finished();
    if (!QDir().mkpath(done.folder()))
        return false;
    // QFile::rename fails when the target exists, so an older file of this id has to go first.
    QFile::remove(done.job_path(id));
    return QFile::rename(job_path(id), done.job_path(id));
}
