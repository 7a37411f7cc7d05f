#pragma once

#include <QLockFile>
#include <QString>

// The one worker of a queue holds this lock while it works. Whether a worker holds it is the
// system's own lock on the file (QLockFile takes one, and it ends with the process), never
// what the file says: a lock that no live worker holds is taken over, whatever it holds,
// whether it is empty, unreadable, or names another computer or another program, as a crash
// or a power cut may leave it. One held by a live worker never goes stale, however long it
// runs.
class WorkerLock {
public:
    explicit WorkerLock(const QString &queue_folder);
    bool try_take();
    // After try_take() failed: whether a live worker holds the lock; false when the lock could
    // not be written (a full disk, a folder that takes no writes).
    bool taken_by_another() const;
    void release();

private:
    // The file is left by no worker that is still writing it.
    bool left_behind() const;

    QString folder_;
    QLockFile lock_;
};

// Whether a live worker holds the queue's lock; false also when the lock cannot be written,
// so that a worker started then says why it cannot work.
bool worker_is_running(const QString &queue_folder);
