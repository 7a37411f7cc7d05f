#include "Worker.h"

#include "DurationText.h"
#include "FreeName.h"
#include "Transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>

#include <algorithm>
#include <stdexcept>

namespace {

// Jobs share a server when they share host and port: an outage is the server's, not the
// job's.
QString server_of(const QString &url)
{
    const QUrl parsed(url);
    return QStringLiteral("%1:%2").arg(
        parsed.host(), QString::number(parsed.port(parsed.scheme() == "https" ? 443 : 80)));
}

QString network_note()
{
    return QStringLiteral("连不上服务器，网络恢复后自动接着下载");
}

bool same_video(const DownloadJob &a, const DownloadJob &b)
{
    return a.url == b.url && a.folder == b.folder && a.file_name == b.file_name;
}

// The name a finished file is to take could not be stored in its job: the rename must not
// happen, or a worker after a crash would not know the file is the job's video.
struct NameNotStored {
    QString problem;
};

} // namespace

Worker::Worker(JobQueue queue, Options options, QObject *parent)
    : QObject(parent), queue_(std::move(queue)), options_(std::move(options))
{
    if (options_.retry_pauses.empty())
        throw std::invalid_argument("a worker needs at least one retry pause");
    scan_timer_.setInterval(static_cast<int>(options_.scan_interval.count()));
    connect(&scan_timer_, &QTimer::timeout, this, &Worker::scan);
    speed_timer_.setInterval(1000);
    connect(&speed_timer_, &QTimer::timeout, this, &Worker::sample_speed);
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(static_cast<int>(options_.settle_time.count()));
    connect(&settle_timer_, &QTimer::timeout, this, [this] {
        quiet_ = true;
        emit outlook_changed();
    });
    store_timer_.setSingleShot(true);
    connect(&store_timer_, &QTimer::timeout, this, &Worker::store_again);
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
    settle_timer_.start();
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

void Worker::retry_all()
{
    for (int row = 0; row < rows_.size(); ++row)
        retry(row);
}

bool Worker::idle() const
{
    return unstored_.isEmpty() && awaiting_name_.isEmpty()
        && std::none_of(rows_.begin(), rows_.end(), [](const Row &row) {
               return row.job.state == DownloadJob::State::Waiting
                   || row.job.state == DownloadJob::State::Running;
           });
}

QStringList Worker::unreachable_servers() const
{
    QStringList servers;
    for (const auto &[server, probe] : probes_)
        servers.append(server);
    return servers;
}

void Worker::scan()
{
    for (const QString &id : queue_.job_ids()) {
        if (known_.contains(id))
            continue;
        DownloadJob job;
        try {
            job = queue_.read(id);
        } catch (const std::invalid_argument &problem) {
            // Never read again: not by this worker, and, once moved, by no other.
            known_.insert(id);
            const QString file = id + QStringLiteral(".job");
            const QString aside = queue_.set_aside(id);
            const QString reason = QString::fromStdString(problem.what());
            set_aside_notes_.append(
                aside.isEmpty()
                    ? QStringLiteral("队列里的 %1 不是下载任务（%2），已跳过。").arg(file, reason)
                    : QStringLiteral("队列里的 %1 不是下载任务（%2），已改名为 %3 放在一边。")
                          .arg(file, reason, aside));
            emit job_file_set_aside(set_aside_notes_.last());
            continue;
        } catch (const std::runtime_error &) {
            // Not to be opened just now (another program may have it open): the next scan
            // tries again.
            continue;
        }
        known_.insert(id);
        QFile::remove(job.earlier_partial_path());
        // Left running by a worker that stopped: it goes on from its partial file, unless
        // that worker stopped right after giving the file its name.
        if (job.state == DownloadJob::State::Running) {
            job.state =
                finished_before(job) ? DownloadJob::State::Done : DownloadJob::State::Waiting;
            if (job.state == DownloadJob::State::Done)
                save(job);
        }
        if (!merge_into_listed(job))
            continue;
        Row row;
        row.job = job;
        row.received = QFile(job.partial_path()).size();
        rows_.append(row);
        quiet_ = false;
        settle_timer_.start();
        emit row_added(rows_.size() - 1);
        emit outlook_changed();
    }
    schedule();
}

bool Worker::merge_into_listed(const DownloadJob &job)
{
    if (job.state == DownloadJob::State::Done)
        return true;
    for (int index = 0; index < rows_.size(); ++index) {
        Row &listed = rows_[index];
        if (listed.job.state == DownloadJob::State::Done || !same_video(listed.job, job))
            continue;
        // One job for one video: the listed one keeps its partial file and its place, and
        // a failed one is tried again.
        queue_.remove(job.id);
        retry(index);
        return false;
    }
    return true;
}

int Worker::transfers_running() const
{
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const auto &entry) {
        return entry.second.transfer != nullptr;
    }));
}

bool Worker::waits_for_network(const Row &row) const
{
    const auto probe = probes_.find(server_of(row.job.url));
    return probe != probes_.end() && probe->second != row.job.id;
}

void Worker::schedule()
{
    for (int index = 0; index < rows_.size(); ++index) {
        Row &row = rows_[index];
        if (row.job.state != DownloadJob::State::Waiting)
            continue;
        if (waits_for_network(row)) {
            if (row.retry_note.isEmpty()) {
                row.retry_note = network_note();
                emit row_changed(index);
            }
        } else if (transfers_running() < options_.parallel_transfers) {
            begin(row.job.id);
        }
    }
    update_idle();
}

void Worker::begin(const QString &id)
{
    const int index = row_of(id);
    Row &row = rows_[index];
    Active &active = active_[id];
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
    const bool server_answered = active.transfer->got_answer();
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
    if (server_answered)
        set_reachable(server_of(row.job.url));

    switch (outcome.kind) {
    case Transfer::Outcome::Kind::Complete:
        active_.erase(id);
        complete(row);
        break;
    case Transfer::Outcome::Kind::Continue:
        // Goes on at once, in its place in the queue.
        row.job.state = DownloadJob::State::Waiting;
        break;
    case Transfer::Outcome::Kind::TryAgain:
        try_again(row, active, outcome.reason, server_answered);
        break;
    case Transfer::Outcome::Kind::Failed:
        active_.erase(id);
        // What it got stays for a retry, or for the same video handed over again; an empty
        // file is no help to either.
        if (QFile(row.job.partial_path()).size() == 0)
            QFile::remove(row.job.partial_path());
        fail(row, outcome.reason);
        break;
    }
    emit row_changed(index);
    schedule();
}

void Worker::try_again(Row &row, Active &active, const QString &reason, bool server_answered)
{
    const QString id = row.job.id;
    const QString server = server_of(row.job.url);
    if (!server_answered) {
        const auto probe = probes_.find(server);
        if (probe != probes_.end() && probe->second != id) {
            // Another job probes the server: this one waits its turn, without tries of its
            // own that could only fail the same way.
            active_.erase(id);
            row.job.state = DownloadJob::State::Waiting;
            row.retry_note = network_note();
            store(row);
            return;
        }
        if (probe == probes_.end()) {
            probes_.emplace(server, id);
            emit outlook_changed();
        }
    }
    const auto &pauses = options_.retry_pauses;
    const std::chrono::milliseconds pause =
        pauses[std::min(static_cast<size_t>(active.failed_tries), pauses.size() - 1)];
    ++active.failed_tries;
    row.retry_note = QStringLiteral("%1，%2后重试").arg(reason, duration_text(pause));
    QTimer::singleShot(pause, Qt::PreciseTimer, this, [this, id] {
        const auto waiting = active_.find(id);
        if (waiting == active_.end() || waiting->second.transfer)
            return;
        // Its turn comes in the queue's order, when a transfer is free.
        const int index = row_of(id);
        Row &due = rows_[index];
        due.job.state = DownloadJob::State::Waiting;
        due.retry_note.clear();
        emit row_changed(index);
        schedule();
    });
}

void Worker::set_reachable(const QString &server)
{
    if (probes_.erase(server) == 0)
        return;
    for (int index = 0; index < rows_.size(); ++index) {
        Row &row = rows_[index];
        if (row.job.state == DownloadJob::State::Waiting && !row.retry_note.isEmpty()
            && server_of(row.job.url) == server) {
            row.retry_note.clear();
            emit row_changed(index);
        }
    }
    emit outlook_changed();
}

void Worker::complete(Row &row)
{
    // A file proven whole without a stated length is as long as it is.
    if (row.job.total_length < 0)
        row.job.total_length = row.received;
    const QString id = row.job.id;
    if (!QFileInfo(row.job.folder).isDir() && !QFileInfo::exists(row.job.partial_path())) {
        // The folder was removed or moved away while the video came, and its bytes went with
        // it: the folder is made again and the video comes again.
        if (!QDir().mkpath(row.job.folder)) {
            fail(row,
                 QStringLiteral("保存文件夹不见了：%1（下载时被删掉或移走了），也无法重新建立")
                     .arg(QDir::toNativeSeparators(row.job.folder)));
            return;
        }
        row.job.state = DownloadJob::State::Waiting;
        store(row);
        return;
    }
    try {
        // The name goes into the job before the file takes it, so that whatever stops the
        // worker after the rename, the next one finds the video done.
        row.job.saved_as = move_to_free_name(row.job.partial_path(), row.job.folder,
                                             row.job.file_name, [this, &row](const QString &name) {
                                                 row.job.saved_as = name;
                                                 const QString problem = save(row.job);
                                                 if (!problem.isEmpty())
                                                     throw NameNotStored{problem};
                                             });
    } catch (const NameNotStored &trouble) {
        // The stored job still has no name: the partial file keeps it until the name is in.
        row.job.saved_as.clear();
        awaiting_name_.insert(id);
        wait_for_store(row, QStringLiteral("已下载完，等着记下文件名"), trouble.problem);
        return;
    } catch (const std::runtime_error &error) {
        awaiting_name_.remove(id);
        row.job.saved_as.clear();
        fail(row, QString::fromStdString(error.what()));
        return;
    }
    awaiting_name_.remove(id);
    if (options_.halt_after_rename)
        std::_Exit(halted_after_rename_status);
    row.retry_note.clear();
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

bool Worker::store(Row &row)
{
    const QString problem = save(row.job);
    if (problem.isEmpty()) {
        if (unstored_.remove(row.job.id))
            row.retry_note.clear();
        return true;
    }
    unstored_.insert(row.job.id);
    wait_for_store(row, QStringLiteral("无法保存任务的状态"), problem);
    return false;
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

void Worker::wait_for_store(Row &row, const QString &what, const QString &problem)
{
    if (!store_timer_.isActive()) {
        const auto &pauses = options_.retry_pauses;
        store_timer_.start(
            pauses[std::min(static_cast<size_t>(failed_stores_), pauses.size() - 1)]);
        ++failed_stores_;
    }
    row.retry_note =
        QStringLiteral("%1（%2），%3后再试")
            .arg(what, problem, duration_text(std::chrono::milliseconds(store_timer_.interval())));
    emit store_failed(QStringLiteral("%1：%2").arg(row.job.file_name, row.retry_note));
}

void Worker::store_again()
{
    for (const QString &id : QSet<QString>(unstored_)) {
        const int index = row_of(id);
        store(rows_[index]);
        emit row_changed(index);
    }
    for (const QString &id : QSet<QString>(awaiting_name_)) {
        const int index = row_of(id);
        complete(rows_[index]);
        emit row_changed(index);
    }
    if (!store_timer_.isActive())
        failed_stores_ = 0;
    schedule();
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
        emit outlook_changed();
    }
}
