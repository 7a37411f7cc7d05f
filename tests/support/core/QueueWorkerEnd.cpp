/*
 * Uses the worker's lock file as the sign of life: a free lock means that the worker has ended. If
 * the lock stays held for the first wait, the process id stored in it tells whom to kill.
 */
#include "QueueWorkerEnd.h"

#include "Eventually.h"

#include <QLockFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// The worker lock's file, as the downloader's queue names it.
QString lock_path(const QString &queue_folder)
{
    return queue_folder + QStringLiteral("/worker.lock");
}

bool lock_free(const QString &queue_folder)
{
    QLockFile probe(lock_path(queue_folder));
    // With 0, age alone never makes a lock stale, so a long-running worker still counts as alive.
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0))
        return false;
    probe.unlock();
    return true;
}

void kill_process(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}

} // namespace

bool worker_of_queue_ended(const QString &queue_folder)
{
    if (eventually([&] { return lock_free(queue_folder); }))
        return true;
    QLockFile lock(lock_path(queue_folder));
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) && pid > 0)
        kill_process(pid);
    // Gives the killed process time to go; the answer stays false either way.
    eventually([&] { return lock_free(queue_folder); });
    return false;
}
