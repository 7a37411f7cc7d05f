/*
 * Keeps the lookups in step by comparing a row's stored state with its new one, so a state change
 * has to come through update, with the number add gave the row. Rows count up from 0 and are never
 * removed, which keeps those numbers valid.
 */
#include "RowIndex.h"

void RowIndex::add(const DownloadJob &job, const QString &server)
{
    const int row = static_cast<int>(entries_.size());
    entries_.push_back({server, job.state});
    by_id_.insert(job.id, row);
    // Wider than unfinished_, which counts only waiting and running rows. A later row of the same
    // video replaces the earlier one.
    if (job.state != DownloadJob::State::Done)
        unfinished_by_video_[video_of(job)] = row;
    if (unfinished(job.state))
        ++unfinished_;
    if (job.state == DownloadJob::State::Waiting)
        waiting_[server].insert(row);
}

bool RowIndex::update(int row, const DownloadJob &job)
{
    Entry &entry = entries_.at(static_cast<size_t>(row));
    const DownloadJob::State before = entry.state;
    if (before == job.state)
        return false;
    entry.state = job.state;
    // Waiting to Running adds 1 - 1 = 0; Running to Done adds 0 - 1 = -1.
    unfinished_ += (unfinished(job.state) ? 1 : 0) - (unfinished(before) ? 1 : 0);
    if (before == DownloadJob::State::Waiting)
        waiting_[entry.server].erase(row);
    if (job.state == DownloadJob::State::Waiting)
        waiting_[entry.server].insert(row);
    if (job.state == DownloadJob::State::Done) {
        const auto listed = unfinished_by_video_.find(video_of(job));
        // A later row may hold the video's place by now, and an earlier one finishing must not
        // remove it.
        if (listed != unfinished_by_video_.end() && listed->second == row)
            unfinished_by_video_.erase(listed);
    }
    return true;
}

int RowIndex::row_of(const QString &id) const
{
    return by_id_.value(id, -1);
}

int RowIndex::unfinished_row_of(const DownloadJob &job) const
{
    const auto listed = unfinished_by_video_.find(video_of(job));
    return listed == unfinished_by_video_.end() ? -1 : listed->second;
}

RowIndex::Video RowIndex::video_of(const DownloadJob &job)
{
    return {job.url, job.folder, job.file_name};
}

bool RowIndex::unfinished(DownloadJob::State state)
{
    return state == DownloadJob::State::Waiting || state == DownloadJob::State::Running;
}
