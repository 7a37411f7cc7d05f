#include "Worker.h"

#include "CrashSafeFile.h"
#include "DiskTrouble.h"
#include "DurationText.h"
#include "FreeName.h"
#include "FullSize.h"
#include "Mp4Boxes.h"
#include "PiecePlan.h"
#include "StartOverReason.h"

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

// How soon the queue folder is read after it changed while a new job could start: at once,
// the few changes of one job's file taken together.
constexpr std::chrono::milliseconds rescan_when_free{10};

QString network_note()
{
    return QStringLiteral("连不上服务器，网络恢复后自动接着下载");
}

// The name a finished file is to take could not be stored in its job: the rename must not
// happen, or a worker after a crash would not know the file is the job's video.
struct NameNotStored {
    QString problem;
};

} // namespace

Worker::Worker(JobQueue queue, Options options, QObject *parent)
    : QObject(parent), queue_(std::move(queue)), options_(std::move(options)),
      clock_(*options_.clock),
      store_timer_(clock_, ClockTimer::Kind::SingleShot, [this] { store_again(); }),
      scan_timer_(clock_, ClockTimer::Kind::Repeating, [this] { scan(); }),
      rescan_timer_(clock_, ClockTimer::Kind::SingleShot, [this] { scan(); }),
      progress_timer_(clock_, ClockTimer::Kind::Repeating, [this] { sample_progress(); }),
      settle_timer_(clock_, ClockTimer::Kind::SingleShot, [this] {
          quiet_ = true;
          emit outlook_changed();
      })
{
    if (options_.retry_pauses.empty())
        throw std::invalid_argument("a worker needs at least one retry pause");
    connect(&folder_watcher_, &QFileSystemWatcher::directoryChanged, this,
            &Worker::queue_folder_changed);
    connect(this, &Worker::row_changed, this, &Worker::follow);
}

// Stopping mid-transfer keeps the partial files; the next worker goes on from them.
Worker::~Worker()
{
    for (auto &[id, active] : active_) {
        if (active.transfer)
            multi_.remove(active.transfer->handle());
        stop_pieces(active);
    }
}

void Worker::start()
{
    for (const QString &id : queue_.job_ids()) {
        const std::optional<DownloadJob> job = queue_.load(id);
        if (job && job->state == DownloadJob::State::Done)
            queue_.remove(id);
    }
    const JobQueue finished = queue_.finished();
    for (const QString &id : finished.job_ids())
        finished.remove(id);
    settle_timer_.start(options_.settle_time);
    // Watched before it is read, so that no job written meanwhile goes unseen.
    if (options_.watch_queue_folder)
        folder_watcher_.addPath(queue_.folder());
    scan();
    scan_timer_.start(options_.scan_interval);
    progress_timer_.start(options_.progress_interval);
    sampled_at_ = clock_.now();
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
    return unstored_.isEmpty() && awaiting_name_.isEmpty() && !index_.any_unfinished();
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
        row.server = server_of(job.url);
        row.received =
            job.pieces.isEmpty() ? QFile(job.partial_path()).size() : bytes_done(job.pieces);
        rows_.append(row);
        index_.add(row.job, row.server);
        if (row.job.state == DownloadJob::State::Done)
            queue_.retire(row.job.id);
        note_if_waiting_for_network(rows_.last());
        quiet_ = false;
        settle_timer_.start(options_.settle_time);
        emit row_added(rows_.size() - 1);
        emit outlook_changed();
    }
    schedule();
}

bool Worker::merge_into_listed(const DownloadJob &job)
{
    if (job.state == DownloadJob::State::Done)
        return true;
    const int listed = index_.unfinished_row_of(job);
    if (listed < 0)
        return true;
    // One job for one video: the listed one keeps its partial file and its place, and a
    // failed one is tried again.
    queue_.remove(job.id);
    retry(listed);
    return false;
}

void Worker::queue_folder_changed()
{
    const bool transfer_free = transfers_running() < options_.parallel_transfers;
    const std::chrono::milliseconds delay = transfer_free ? rescan_when_free : options_.busy_rescan;
    if (!rescan_timer_.active() || rescan_timer_.remaining() > delay)
        rescan_timer_.start(delay);
}

void Worker::follow(int row)
{
    // Its state says done once stored: the job is no more read with the queue.
    if (index_.update(row, rows_[row].job) && rows_[row].job.state == DownloadJob::State::Done)
        queue_.retire(rows_[row].job.id);
    note_if_waiting_for_network(rows_[row]);
}

void Worker::note_if_waiting_for_network(Row &row) const
{
    if (row.job.state != DownloadJob::State::Waiting || !row.retry_note.isEmpty()
        || noted_servers_.count(row.server) == 0)
        return;
    const auto probe = probes_.find(row.server);
    if (probe != probes_.end() && probe->second != row.job.id)
        row.retry_note = network_note();
}

void Worker::note_waits_for_network()
{
    for (auto noted = noted_servers_.begin(); noted != noted_servers_.end();)
        noted = probes_.count(*noted) == 0 ? noted_servers_.erase(noted) : std::next(noted);
    for (const auto &[server, probe] : probes_) {
        if (!noted_servers_.insert(server).second)
            continue;
        const auto waiting = index_.waiting().find(server);
        if (waiting == index_.waiting().end())
            continue;
        for (const int index : waiting->second) {
            Row &row = rows_[index];
            if (row.job.id != probe && row.retry_note.isEmpty()) {
                row.retry_note = network_note();
                emit row_changed(index);
            }
        }
    }
}

int Worker::next_to_start() const
{
    int next = -1;
    for (const auto &[server, waiting] : index_.waiting()) {
        if (waiting.empty())
            continue;
        int candidate = *waiting.begin();
        // While its server cannot be reached, only the job that probes it may go.
        const auto probe = probes_.find(server);
        if (probe != probes_.end()) {
            candidate = index_.row_of(probe->second);
            if (waiting.count(candidate) == 0)
                continue;
        }
        if (next < 0 || candidate < next)
            next = candidate;
    }
    return next;
}

int Worker::transfers_running() const
{
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const auto &entry) {
        return entry.second.transfer != nullptr || entry.second.in_pieces;
    }));
}

void Worker::schedule()
{
    note_waits_for_network();
    while (transfers_running() < options_.parallel_transfers) {
        const int next = next_to_start();
        if (next < 0)
            break;
        begin(rows_[next].job.id);
    }
    if (transfers_running() < options_.parallel_transfers && rescan_timer_.active()
        && rescan_timer_.remaining() > rescan_when_free)
        rescan_timer_.start(rescan_when_free);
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
    if (!row.job.pieces.isEmpty()) {
        begin_pieces(row, active);
        emit row_changed(index);
        return;
    }
    try {
        active.transfer =
            std::make_unique<Transfer>(row.job, active.written, options_.deadlines,
                                       active.whole_only ? -1 : options_.pieces_from,
                                       [this, id](const QString &validator, qint64 total_length) {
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
    Transfer::Outcome outcome = active.transfer->finish(end);
    const bool server_answered = active.transfer->got_answer();
    const bool server_unreachable = active.transfer->server_unreachable();
    row.received = active.transfer->received();
    row.expected = active.transfer->expected();
    active.written = row.received;
    // A server that makes the file start over again and again gets no further, and uses up
    // the tries.
    if (row.received > active.furthest) {
        active.failed_tries = 0;
        active.short_answers = 0;
        active.furthest = row.received;
    } else if (outcome.cut_short && outcome.kind != Transfer::Outcome::Kind::Complete
               && ++active.short_answers >= options_.short_answer_tries) {
        outcome = {
            Transfer::Outcome::Kind::Failed,
            QStringLiteral("服务器说视频有 %1 字节，却一连 %2 次都没有发完（服务器可能出了问题）；"
                           "已下载的部分已保留，可稍后重试")
                .arg(row.job.total_length)
                .arg(active.short_answers)};
    }
    active.transfer.reset();
    row.speed = 0;
    if (server_answered)
        set_reachable(row.server);

    switch (outcome.kind) {
    case Transfer::Outcome::Kind::Complete:
        active_.erase(id);
        complete(row);
        break;
    case Transfer::Outcome::Kind::Continue:
        // Goes on at once, in its place in the queue.
        row.job.state = DownloadJob::State::Waiting;
        break;
    case Transfer::Outcome::Kind::Pieces:
        begin_pieces(row, active);
        break;
    case Transfer::Outcome::Kind::TryAgain:
        try_again(row, active, outcome, server_unreachable);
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

void Worker::try_again(Row &row, Active &active, const Transfer::Outcome &outcome,
                       bool server_unreachable)
{
    const QString id = row.job.id;
    const QString &server = row.server;
    if (server_unreachable) {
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
    // The server's own word on when to ask again goes before the schedule.
    const std::chrono::milliseconds pause = outcome.retry_after.value_or(
        pauses[std::min(static_cast<size_t>(active.failed_tries), pauses.size() - 1)]);
    ++active.failed_tries;
    row.retry_note = QStringLiteral("%1，%2后重试").arg(outcome.reason, duration_text(pause));
    clock_.call_after(pause, this, [this, id] {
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
    const auto waiting = index_.waiting().find(server);
    if (waiting != index_.waiting().end()) {
        // A copy: each row's change reaches the index, which may rearrange the set.
        const std::set<int> rows = waiting->second;
        for (const int index : rows) {
            Row &row = rows_[index];
            if (!row.retry_note.isEmpty()) {
                row.retry_note.clear();
                emit row_changed(index);
            }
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
    if (!store_timer_.active()) {
        const auto &pauses = options_.retry_pauses;
        store_timer_.start(
            pauses[std::min(static_cast<size_t>(failed_stores_), pauses.size() - 1)]);
        ++failed_stores_;
    }
    row.retry_note = QStringLiteral("%1（%2），%3后再试")
                         .arg(what, problem, duration_text(store_timer_.interval()));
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
    if (!store_timer_.active())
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

void Worker::sample_progress()
{
    const Clock::TimePoint now = clock_.now();
    const double seconds = std::chrono::duration<double>(now - sampled_at_).count();
    sampled_at_ = now;
    for (auto &[id, active] : active_) {
        if (!active.transfer && !active.in_pieces)
            continue;
        const int index = row_of(id);
        Row &row = rows_[index];
        if (active.in_pieces) {
            // What came is stored, so that a worker after this one goes on from there.
            note_pieces(row, active);
            if (row.received != active.sampled)
                store(row);
        } else {
            row.received = active.transfer->received();
            row.expected = active.transfer->expected();
        }
        row.speed = seconds > 0 ? static_cast<double>(row.received - active.sampled) / seconds : 0;
        active.sampled = row.received;
        emit row_changed(index);
    }
}

int Worker::row_of(const QString &id) const
{
    const int index = index_.row_of(id);
    if (index < 0)
        throw std::logic_error("no such job");
    return index;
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

int Worker::connections_to(const QString &server) const
{
    int connections = 0;
    for (const auto &[id, active] : active_) {
        if (rows_[row_of(id)].server == server)
            connections += static_cast<int>(active.pieces.size()) + (active.transfer ? 1 : 0);
    }
    return connections;
}

void Worker::begin_pieces(Row &row, Active &active)
{
    DownloadJob &job = row.job;
    const qint64 total = job.total_length;
    if (job.pieces.isEmpty()) {
        job.pieces = first_pieces(total, options_.connections_per_video, options_.smallest_piece);
        active.connections = options_.connections_per_video;
    } else if (active.connections == 0) {
        active.connections = options_.connections_per_video;
    }
    QFile partial(job.partial_path());
    if (!QDir().mkpath(job.folder) || !partial.open(QIODevice::ReadWrite)) {
        active_.erase(job.id);
        fail(row,
             QStringLiteral("无法在文件夹 %1 里写入文件：%2")
                 .arg(job.folder, partial.errorString()));
        return;
    }
    const qint64 size = partial.size();
    if (size > total) {
        partial.close();
        start_pieces_over(row, active, partial_file_changed_reason());
        return;
    }
    // A file shorter than the video (one the worker had not yet given its length, or one cut
    // by another program) holds no piece's bytes past its end.
    for (FilePiece &piece : job.pieces)
        piece.done = std::max<qint64>(0, std::min(piece.done, size - piece.start));
    // What the pieces claim is stored before the file takes its length, whose new bytes are
    // no piece's.
    if (!store(row)) {
        // Not a byte before the claims are stored: the video waits its pause, and the store
        // is tried again meanwhile.
        try_again(row, active,
                  Transfer::Outcome{Transfer::Outcome::Kind::TryAgain,
                                    QStringLiteral("无法保存任务的状态")},
                  false);
        return;
    }
    const QString problem = give_full_size(partial, total);
    if (!problem.isEmpty()) {
        partial.close();
        active_.erase(job.id);
        fail(row,
             QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1")
                 .arg(disk_trouble_text(QFileInfo(partial).absolutePath(), total - size, problem)));
        return;
    }
    partial.close();
    active.in_pieces = true;
    row.received = bytes_done(job.pieces);
    row.expected = total;
    if (all_done(job.pieces)) {
        complete_pieces(row, active);
        return;
    }
    top_up(row.server);
}

bool Worker::add_piece(Row &row, Active &active)
{
    QVector<FilePiece> &pieces = row.job.pieces;
    const auto running = [&active](qint64 start) {
        return std::any_of(active.pieces.begin(), active.pieces.end(),
                           [start](const auto &piece) { return piece->start() == start; });
    };
    int next = -1;
    for (int index = 0; index < pieces.size() && next < 0; ++index) {
        if (pieces[index].left() > 0 && !running(pieces[index].start))
            next = index;
    }
    if (next < 0) {
        note_pieces(row, active);
        next = split_largest(pieces, running, options_.smallest_piece);
        if (next < 0)
            return false;
        for (const auto &piece : active.pieces) {
            if (piece->start() == pieces[next - 1].start)
                piece->shorten_to(pieces[next - 1].end);
        }
    }
    const QString id = row.job.id;
    auto piece = std::make_unique<PieceTransfer>(row.job, pieces[next], options_.deadlines);
    PieceTransfer *started = piece.get();
    active.pieces.push_back(std::move(piece));
    multi_.add(started->handle(),
               [this, id, started](const TransferEnd &end) { piece_finished(id, started, end); });
    return true;
}

void Worker::top_up(const QString &server)
{
    std::set<QString> full;
    while (connections_to(server) < options_.connections_per_server) {
        Active *fewest = nullptr;
        Row *fewest_row = nullptr;
        for (auto &[id, active] : active_) {
            Row &row = rows_[row_of(id)];
            if (!active.in_pieces || row.server != server || full.count(id) > 0
                || static_cast<int>(active.pieces.size()) >= active.connections)
                continue;
            if (!fewest || active.pieces.size() < fewest->pieces.size()) {
                fewest = &active;
                fewest_row = &row;
            }
        }
        if (!fewest)
            return;
        try {
            if (!add_piece(*fewest_row, *fewest))
                full.insert(fewest_row->job.id);
        } catch (const std::runtime_error &error) {
            stop_pieces(*fewest);
            fewest->in_pieces = false;
            const QString id = fewest_row->job.id;
            fail(*fewest_row, QString::fromStdString(error.what()));
            active_.erase(id);
            emit row_changed(row_of(id));
        }
    }
}

void Worker::note_pieces(Row &row, const Active &active)
{
    for (const auto &running : active.pieces) {
        for (FilePiece &piece : row.job.pieces) {
            if (piece.start == running->start())
                piece.done = running->done();
        }
    }
    row.received = bytes_done(row.job.pieces);
}

void Worker::stop_pieces(Active &active)
{
    for (const auto &piece : active.pieces)
        multi_.remove(piece->handle());
    active.pieces.clear();
}

void Worker::piece_finished(const QString &id, PieceTransfer *piece, const TransferEnd &end)
{
    using Kind = PieceTransfer::Outcome::Kind;
    const int index = row_of(id);
    Row &row = rows_[index];
    Active &active = active_[id];
    const qint64 done_before = [&] {
        for (const FilePiece &stored : row.job.pieces) {
            if (stored.start == piece->start())
                return stored.done;
        }
        return qint64{0};
    }();
    const PieceTransfer::Outcome outcome = piece->finish(end);
    const bool answered = piece->got_answer();
    note_pieces(row, active);
    const bool progressed = piece->done() > done_before;
    active.pieces.erase(
        std::find_if(active.pieces.begin(), active.pieces.end(),
                     [piece](const auto &running) { return running.get() == piece; }));
    if (answered)
        set_reachable(row.server);
    const bool others_running = !active.pieces.empty();
    switch (outcome.kind) {
    case Kind::Done:
        store(row);
        if (all_done(row.job.pieces) && !others_running)
            complete_pieces(row, active);
        break;
    case Kind::Cut:
    case Kind::Refused:
        store(row);
        if (outcome.kind == Kind::Cut && progressed)
            break;
        if (others_running) {
            // Fewer connections, down to the ones the server still serves.
            active.connections = static_cast<int>(active.pieces.size());
            break;
        }
        if (outcome.whole_file) {
            // The server gives no ranges now: the video comes whole over one connection.
            active.whole_only = true;
            start_pieces_over(row, active, outcome.reason);
            break;
        }
        active.in_pieces = false;
        active.connections = 1;
        {
            Transfer::Outcome again{Transfer::Outcome::Kind::TryAgain, outcome.reason};
            again.retry_after = outcome.retry_after;
            try_again(row, active, again, !answered);
        }
        break;
    case Kind::Changed:
    case Kind::ChangedUnder:
        stop_pieces(active);
        start_pieces_over(row, active, outcome.reason);
        break;
    case Kind::Failed:
        stop_pieces(active);
        active_.erase(id);
        fail(row, outcome.reason);
        break;
    }
    emit row_changed(index);
    // A connection freed is the server's: this video or another of it takes it.
    top_up(rows_[index].server);
    schedule();
}

void Worker::complete_pieces(Row &row, Active &active)
{
    const QString id = row.job.id;
    active.in_pieces = false;
    QFile partial(row.job.partial_path());
    if (!partial.open(QIODevice::ReadWrite) || partial.size() != row.job.total_length) {
        start_pieces_over(row, active, partial_file_changed_reason());
        return;
    }
    if (mp4_shape(partial) == Mp4Shape::Broken) {
        active_.erase(id);
        fail(row, QStringLiteral("视频文件不完整（服务器上的文件可能已损坏），已保留，可重试"));
        return;
    }
    if (!sync_to_disk(partial)) {
        active_.erase(id);
        fail(row,
             QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1")
                 .arg(disk_trouble_text(QFileInfo(partial).absolutePath(), 0,
                                        partial.errorString())));
        return;
    }
    partial.close();
    active_.erase(id);
    complete(row);
}

void Worker::start_pieces_over(Row &row, Active &active, const QString &reason)
{
    active.in_pieces = false;
    // The bytes go before the plan that vouches for them: a stop between the two leaves an
    // empty file under pieces with nothing done, never old bytes under none.
    QFile partial(row.job.partial_path());
    if (partial.exists() && !partial.resize(0)) {
        active_.erase(row.job.id);
        fail(row,
             QStringLiteral("写入文件失败（磁盘满了，或文件夹不能写入）：%1")
                 .arg(disk_trouble_text(QFileInfo(partial).absolutePath(), 0,
                                        partial.errorString())));
        return;
    }
    row.job.pieces.clear();
    row.job.validator.clear();
    row.job.total_length = -1;
    row.received = 0;
    row.expected = -1;
    active.written = 0;
    active.furthest = 0;
    if (active.whole_only) {
        row.job.state = DownloadJob::State::Waiting;
        store(row);
        return;
    }
    store(row);
    try_again(row, active, Transfer::Outcome{Transfer::Outcome::Kind::TryAgain, reason}, false);
}
