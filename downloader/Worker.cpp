#include "Worker.h"

#include "DurationText.h"
#include "FreeName.h"
#include "Transfer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include <stdexcept>

Worker::Worker(JobQueue queue, Options options, QObject *parent)
    : QObject(parent), queue_(std::move(queue)), options_(std::move(options))
{
    scan_timer_.setInterval(static_cast<int>(options_.scan_interval.count()));
    connect(&scan_timer_, &QTimer::timeout, this, &Worker::scan);
    speed_timer_.setInterval(1000);
    connect(&speed_timer_, &QTimer::timeout, this, &Worker::sample_speed);
}

// Stopping mid-transfer keeps the partial files; the next worker goes on from them.
Worker::~Worker()
{
    for (const auto &[id, active] : active_) {
        if (active.transfer)
            multi_.remove(active.transfer->handle());
    }
}

void Worker::start()
{
    for (const QString &id : queue_.job_ids()) {
        const std::optional<DownloadJob> job = queue_.load(id);
        if (job && job->state == DownloadJob::State::Done)
            queue_.remove(id);
    }
    scan();
    scan_timer_.start();
    speed_timer_.start();
    since_sample_.start();
}

void Worker::retry(int row)
{
    Row &entry = rows_[row];
    if (entry.job.state != DownloadJob::State::Failed)
        return;
    entry.job.state = DownloadJob::State::Waiting;
    entry.job.reason.clear();
    store(entry);
    emit row_changed(row);
    schedule();
}

bool Worker::idle() const
{
    for (const Row &row : rows_) {
        if (row.job.state == DownloadJob::State::Waiting
            || row.job.state == DownloadJob::State::Running)
            return false;
    }
    return true;
}

void Worker::scan()
{
    for (const QString &id : queue_.job_ids()) {
        if (known_.contains(id))
            continue;
        std::optional<DownloadJob> job = queue_.load(id);
        if (!job)
            continue;
        known_.insert(id);
        // Left running by a worker that stopped: it goes on from its partial file, unless
        // that worker stopped right after giving the file its name.
        if (job->state == DownloadJob::State::Running) {
            job->state =
                finished_before(*job) ? DownloadJob::State::Done : DownloadJob::State::Waiting;
            if (job->state == DownloadJob::State::Done)
                save(*job);
        }
        Row row;
        row.job = *job;
        row.received = QFile(job->partial_path()).size();
        rows_.append(row);
        emit row_added(rows_.size() - 1);
    }
    schedule();
}

void Worker::schedule()
{
    for (const Row &row : qAsConst(rows_)) {
        if (static_cast<int>(active_.size()) >= options_.parallel_transfers)
            break;
        if (row.job.state == DownloadJob::State::Waiting)
            begin(row.job.id);
    }
    update_idle();
}

void Worker::begin(const QString &id)
{
    const int index = row_of(id);
    Row &row = rows_[index];
    Active &active = active_[id];
    active.waiting_to_retry = false;
    row.retry_note.clear();
    row.job.state = DownloadJob::State::Running;
    store(row);
    try {
        active.transfer = std::make_unique<Transfer>(
            row.job, [this, id](const QString &validator, qint64 total_length) {
                Row &identified = rows_[row_of(id)];
                identified.job.validator = validator;
                identified.job.total_length = total_length;
                identified.expected = total_length;
                return save(identified.job);
            });
        active.sampled = active.transfer->received();
        active.furthest = std::max(active.furthest, active.transfer->received());
        row.received = active.transfer->received();
        multi_.add(active.transfer->handle(),
                   [this, id](const TransferEnd &end) { finished(id, end); });
    } catch (const std::runtime_error &error) {
        active_.erase(id);
        fail(row, QString::fromStdString(error.what()));
    }
    emit row_changed(index);
}

void Worker::finished(const QString &id, const TransferEnd &end)
{
    const int index = row_of(id);
    Row &row = rows_[index];
    Active &active = active_[id];
    const Transfer::Outcome outcome = active.transfer->finish(end);
    row.received = active.transfer->received();
    row.expected = active.transfer->expected();
    // A server that makes the file start over again and again gets no further, and uses up
    // the tries.
    if (row.received > active.furthest) {
        active.failed_tries = 0;
        active.furthest = row.received;
    }
    active.transfer.reset();
    row.speed = 0;

    switch (outcome.kind) {
    case Transfer::Outcome::Kind::Complete:
        active_.erase(id);
        complete(row);
        break;
    case Transfer::Outcome::Kind::Continue:
        active.waiting_to_retry = true;
        QTimer::singleShot(0, this, [this, id] {
            if (const auto active = active_.find(id);
                active != active_.end() && active->second.waiting_to_retry)
                begin(id);
        });
        break;
    case Transfer::Outcome::Kind::TryAgain: {
        const auto &pauses = options_.retries.pauses;
        if (active.failed_tries >= static_cast<int>(pauses.size())) {
            active_.erase(id);
            fail(row, outcome.reason);
            break;
        }
        const std::chrono::milliseconds pause = pauses[static_cast<size_t>(active.failed_tries)];
        ++active.failed_tries;
        active.waiting_to_retry = true;
        row.retry_note = QStringLiteral("%1，%2后重试").arg(outcome.reason, duration_text(pause));
        QTimer::singleShot(pause, this, [this, id] {
            if (const auto active = active_.find(id);
                active != active_.end() && active->second.waiting_to_retry)
                begin(id);
        });
        break;
    }
    case Transfer::Outcome::Kind::Failed:
        active_.erase(id);
        // Another try would start over anyway, and on a full disk the space is wanted back.
        QFile::remove(row.job.partial_path());
        row.received = 0;
        fail(row, outcome.reason);
        break;
    }
    emit row_changed(index);
    schedule();
}

void Worker::complete(Row &row)
{
    // A file proven whole without a stated length is as long as it is.
    if (row.job.total_length < 0)
        row.job.total_length = row.received;
    try {
        // The name goes into the job before the file takes it, so that whatever stops the
        // worker after the rename, the next one finds the video done.
        row.job.saved_as = move_to_free_name(row.job.partial_path(), row.job.folder,
                                             row.job.file_name, [this, &row](const QString &name) {
                                                 row.job.saved_as = name;
                                                 store(row);
                                             });
    } catch (const std::runtime_error &error) {
        fail(row, QString::fromStdString(error.what()));
        return;
    }
    if (options_.halt_after_rename)
        std::_Exit(halted_after_rename_status);
    row.job.state = DownloadJob::State::Done;
    store(row);
}

void Worker::fail(Row &row, const QString &reason)
{
    row.job.state = DownloadJob::State::Failed;
    row.job.reason = reason;
    row.retry_note.clear();
    store(row);
}

void Worker::store(const Row &row)
{
    // When it fails, the job goes on in this worker; a later save, or the next worker,
    // catches up.
    save(row.job);
}

QString Worker::save(const DownloadJob &job)
{
    try {
        queue_.save(job);
        return {};
    } catch (const std::runtime_error &error) {
        return QString::fromStdString(error.what());
    }
}

bool Worker::finished_before(const DownloadJob &job)
{
    if (job.saved_as.isEmpty() || job.total_length <= 0 || QFileInfo::exists(job.partial_path()))
        return false;
    const QFileInfo saved(job.folder + '/' + job.saved_as);
    return saved.isFile() && saved.size() == job.total_length;
}

void Worker::sample_speed()
{
    const double seconds = static_cast<double>(since_sample_.restart()) / 1000.0;
    for (auto &[id, active] : active_) {
        if (!active.transfer)
            continue;
        const int index = row_of(id);
        Row &row = rows_[index];
        row.received = active.transfer->received();
        row.expected = active.transfer->expected();
        row.speed = seconds > 0 ? static_cast<double>(row.received - active.sampled) / seconds : 0;
        active.sampled = row.received;
        emit row_changed(index);
    }
}

int Worker::row_of(const QString &id) const
{
    for (int index = 0; index < rows_.size(); ++index) {
        if (rows_[index].job.id == id)
            return index;
    }
    throw std::logic_error("no such job");
}

void Worker::update_idle()
{
    const bool now_idle = idle();
    if (now_idle != idle_) {
        idle_ = now_idle;
        emit idle_changed(idle_);
    }
}
