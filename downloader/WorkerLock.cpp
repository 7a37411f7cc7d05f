/*
 * Lets one worker at a time hold a queue folder's lock file, which the running check briefly takes
 * itself.
 */
#include "WorkerLock.h"

#include "JobQueue.h"

#include <QDir>

WorkerLock::WorkerLock(const QString &queue_folder)
    : lock_(JobQueue(queue_folder).worker_lock_path())
{
    // The lock file cannot be created in a missing folder.
    QDir().mkpath(queue_folder);
    lock_.setStaleLockTime(0);
}

bool WorkerLock::try_take()
{
    return lock_.tryLock(0);
}

void WorkerLock::release()
{
    lock_.unlock();
}

bool worker_is_running(const QString &queue_folder)
{
    WorkerLock probe(queue_folder);
    if (!probe.try_take())
        return true;
    probe.release();
    return false;
}
