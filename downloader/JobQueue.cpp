#include "JobQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <stdexcept>

namespace {

const QString job_suffix = QStringLiteral(".job");

// Milliseconds since the epoch, zero-padded, and a count of this process's jobs sort the ids
// in the order the jobs came; the random part keeps two callers in the same millisecond
// apart.
QString new_job_id()
{
    static std::atomic<int> count{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
        .arg(count++ % 10000, 4, 10, QLatin1Char('0'))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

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
    do
        job.id = new_job_id();
    while (QFile::exists(job_path(job.id)));
    job.state = DownloadJob::State::Waiting;
    save(job);
    return job;
}

void JobQueue::save(const DownloadJob &job) const
{
    QSaveFile file(job_path(job.id));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(job.to_json()).toJson(QJsonDocument::Compact)) < 0
        || !file.commit())
        throw std::runtime_error(QStringLiteral("无法写入下载队列（%1）：%2")
                                     .arg(folder_, file.errorString())
                                     .toStdString());
}

void JobQueue::remove(const QString &id) const
{
    QFile::remove(job_path(id));
}

QStringList JobQueue::job_ids() const
{
    QStringList ids;
    const QStringList files =
        QDir(folder_).entryList({QLatin1Char('*') + job_suffix}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        ids.append(file.chopped(job_suffix.size()));
    return ids;
}

std::optional<DownloadJob> JobQueue::load(const QString &id) const
{
    QFile file(job_path(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    try {
        return DownloadJob::from_json(id, document.object());
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}
