/*
 * Compares the ids in the queue with those seen once the lock is free; one unseen id starts a
 * worker, an empty queue starts none.
 */
#include "QueueHandover.h"

#include "TakeJob.h"

#include <algorithm>

bool hand_over_queue(WorkerLock &lock, const JobQueue &queue, const QSet<QString> &seen_job_ids,
                     const QString &worker_program)
{
    lock.release();
    const QStringList ids = queue.job_ids();
    const bool unseen = std::any_of(ids.begin(), ids.end(),
                                    [&](const QString &id) { return !seen_job_ids.contains(id); });
    if (!unseen)
        return false;
    ensure_worker(queue.folder(), worker_program);
    return true;
}
