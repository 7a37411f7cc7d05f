#include "WorkerLock.h"

#include "CrashSafeFile.h"
#include "JobQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A worker makes its lock's file and writes it a moment later: an empty file younger than
// this may be one just being taken.
constexpr qint64 empty_lock_grace_ms = 10000;

} // namespace

WorkerLock::WorkerLock(const QString &queue_folder)
    : folder_(queue_folder), lock_(JobQueue(queue_folder).worker_lock_path())
{
    QDir().mkpath(queue_folder);
    lock_.setStaleLockTime(0);
}

bool WorkerLock::try_take()
{
    if (!lock_.tryLock(0)) {
        // removeStaleLockFile() removes the file only when it gets the system's lock on it,
        // which no live holder lets go of.
        if (lock_.error() != QLockFile::LockFailedError || !left_behind()
            || !lock_.removeStaleLockFile() || !lock_.tryLock(0))
            return false;
    }
    // QLockFile syncs the file's bytes; its name in the folder must outlast a power cut too.
    sync_folder(folder_);
    return true;
}

bool WorkerLock::left_behind() const
{
    const QFileInfo file(JobQueue(folder_).worker_lock_path());
    if (file.size() > 0)
        return true;
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    return qAbs(age) > empty_lock_grace_ms;
}

bool WorkerLock::taken_by_another() const
{
    return lock_.error() == QLockFile::LockFailedError;
}

void WorkerLock::release()
{
    lock_.unlock();
}

bool worker_is_running(const QString &queue_folder)
{
    WorkerLock probe(queue_folder);
    if (!probe.try_take())
        return probe.taken_by_another();
    probe.release();
    return false;
}
