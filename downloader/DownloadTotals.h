#pragma once

#include "JobProgress.h"

#include <array>
#include <optional>
#include <vector>

// The whole queue's progress, kept up to date one row at a time: each change takes back what
// the row counted before and counts it anew, so that no change walks the other rows.
//
// A failed video counts in no byte total (it gets no further until it is retried). A video
// whose length the server has not said yet counts as long as the mean of those it has said.
class DownloadTotals {
public:
    // Counts the row's present progress in place of what it counted before (nothing for a row
    // not counted yet; rows come in the worker's order). Returns the state counted before,
    // nothing for a new row.
    std::optional<DownloadJob::State> count(int row, const JobProgress &progress);

    int videos() const { return static_cast<int>(counted_.size()); }
    int videos(DownloadJob::State state) const { return by_state_[index_of(state)]; }
    // Bytes per second of every running video together.
    qint64 speed() const { return speed_; }
    // Nothing while no length is known.
    std::optional<int> percent() const;
    std::optional<qint64> seconds_left() const;

private:
    static size_t index_of(DownloadJob::State state) { return static_cast<size_t>(state); }
    void add(const JobProgress &progress, int sign);
    double estimated_bytes() const;

    std::vector<JobProgress> counted_;
    std::array<int, 4> by_state_{};
    int sized_ = 0;
    qint64 sized_bytes_ = 0;
    qint64 sized_received_ = 0;
    int unsized_ = 0;
    qint64 speed_ = 0;
};
