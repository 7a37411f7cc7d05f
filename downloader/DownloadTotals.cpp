/*
 * Keeps running sums over the queue and derives per cent and time left from them. Each record in
 * counted_ has to equal what the sums hold for its row, since the next count subtracts it.
 */
#include "DownloadTotals.h"

#include <algorithm>
#include <cmath>

std::optional<DownloadJob::State> DownloadTotals::count(int row, const JobProgress &progress)
{
    std::optional<DownloadJob::State> before;
    if (row < videos()) {
        before = counted_[static_cast<size_t>(row)].state;
        // Taken back before the record is overwritten, as add can only undo what it is given.
        add(counted_[static_cast<size_t>(row)], -1);
        counted_[static_cast<size_t>(row)] = progress;
    } else {
        counted_.push_back(progress);
    }
    add(progress, 1);
    return before;
}

void DownloadTotals::add(const JobProgress &progress, int sign)
{
    by_state_[index_of(progress.state)] += sign;
    speed_ += sign * progress.speed;
    if (progress.state == DownloadJob::State::Failed)
        return;
    if (progress.size >= 0) {
        sized_ += sign;
        sized_bytes_ += sign * progress.size;
        sized_received_ += sign * progress.received;
    } else {
        unsized_ += sign;
    }
}

double DownloadTotals::estimated_bytes() const
{
    // Both callers rule out sized_ == 0 first. With lengths of 100 and 300 bytes and one unknown,
    // the mean is 200 and the estimate 600.
    const double mean = static_cast<double>(sized_bytes_) / sized_;
    return static_cast<double>(sized_bytes_) + unsized_ * mean;
}

std::optional<int> DownloadTotals::percent() const
{
    // Lengths that sum to zero would make the divisor below zero.
    if (sized_ == 0 || sized_bytes_ == 0)
        return std::nullopt;
    return static_cast<int>(static_cast<double>(sized_received_) * 100 / estimated_bytes());
}

std::optional<qint64> DownloadTotals::seconds_left() const
{
    if (sized_ == 0 || speed_ <= 0)
        return std::nullopt;
    const double left = estimated_bytes() - static_cast<double>(sized_received_);
    return static_cast<qint64>(std::ceil(std::max(left, 0.0) / static_cast<double>(speed_)));
}
