#pragma once

#include <QLockFile>
#include <QString>

// The one worker of a queue holds this lock while it works. A lock left by a worker that
// crashed counts as free; one held by a live worker never goes stale, however long it runs.
class WorkerLock {
public:
    explicit WorkerLock(const QString &queue_folder);
    bool try_take();
    void release();

private:
    QLockFile lock_;
};

bool worker_is_running(const QString &queue_folder);
