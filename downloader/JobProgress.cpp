#include "JobProgress.h"

#include <algorithm>
#include <cmath>

JobProgress JobProgress::of(const Worker::Row &row)
{
    JobProgress progress;
    progress.state = row.job.state;
    // A job taken up again knows its length from its first answer before its next try does.
    progress.size = row.expected >= 0 ? row.expected : row.job.total_length;
    progress.received = progress.size >= 0 ? std::min(row.received, progress.size) : row.received;
    if (row.job.state == DownloadJob::State::Done && progress.size >= 0)
        progress.received = progress.size;
    progress.transferring =
        row.job.state == DownloadJob::State::Running && row.retry_note.isEmpty();
    if (progress.transferring)
        progress.speed = std::llround(std::max(row.speed, 0.0));
    return progress;
}

std::optional<int> JobProgress::percent() const
{
    if (size <= 0)
        return state == DownloadJob::State::Done ? std::optional<int>(100) : std::nullopt;
    return static_cast<int>(received * 100 / size);
}

std::optional<qint64> JobProgress::seconds_left() const
{
    if (!transferring || size < 0 || speed <= 0)
        return std::nullopt;
    // Rounded up: "0秒" only once nothing is left.
    return (size - received + speed - 1) / speed;
}
