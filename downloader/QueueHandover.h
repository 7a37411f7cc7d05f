#pragma once

#include "JobQueue.h"
#include "WorkerLock.h"

#include <QSet>
#include <QString>

// A worker that ends lets go of its queue without a gap: it releases its lock, then looks
// for jobs it never saw. A caller that queued one while the lock was still held started no
// worker, so this starts the next one (with worker_program) for it. A caller always stores
// its job before it looks at the lock, so between the two of them the job is always seen.
// Jobs the worker saw and left waiting wait for the next start, as the user asked by closing.
// Returns whether a next worker was asked for.
bool hand_over_queue(WorkerLock &lock, const JobQueue &queue, const QSet<QString> &seen_job_ids,
                     const QString &worker_program);
