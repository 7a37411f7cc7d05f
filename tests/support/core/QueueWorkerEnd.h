#pragma once

#include <QString>

// Waits for the worker of the downloader's queue in queue_folder (the process that holds the
// queue's worker lock) to end by itself; when it does not, kills it, so that no test leaves
// a worker and its lock behind. Answers whether it ended by itself.
bool worker_of_queue_ended(const QString &queue_folder);
