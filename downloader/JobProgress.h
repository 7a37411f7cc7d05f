#pragma once

#include "Worker.h"

#include <optional>

// How far a job got and how fast it goes, as its row and the totals count it.
struct JobProgress {
    DownloadJob::State state = DownloadJob::State::Waiting;
    qint64 received = 0;
    // The whole file's length; -1 while the server has not said it.
    qint64 size = -1;
    // Bytes are coming: the job runs, and waits for no next try.
    bool transferring = false;
    // Bytes per second, while transferring; 0 otherwise.
    qint64 speed = 0;

    static JobProgress of(const Worker::Row &row);

    // Per cent done; nothing while the size is unknown.
    std::optional<int> percent() const;
    // How long the rest takes at the present speed; nothing when that cannot be told.
    std::optional<qint64> seconds_left() const;
};
