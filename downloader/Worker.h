#pragma once

#include "ClockTimer.h"
#include "CurlMulti.h"
#include "DownloadJob.h"
#include "JobQueue.h"
#include "PieceTransfer.h"
#include "RetryPolicy.h"
#include "RowIndex.h"
#include "Transfer.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Works through the queue in order, a few transfers at a time, and keeps each job's file in
// the queue up to date, so that whatever stops the worker, the next one goes on from there.
//
// A network failure never fails a job: it is tried again after a pause that grows with each
// failure in a row. While a server cannot be reached at all, one job (the probe) tries it on
// that schedule and the other jobs for it wait; the first answer from the server, to any job,
// lets them all go on. A server that takes a job's request and then stays silent holds up
// only that job: it is cut at its deadline and tried again on its own.
class Worker : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Videos downloaded at once.
        int parallel_transfers = 4;
        // A video whose server takes ranges comes over up to this many connections at once,
        // and a server gets no more than connections_per_server from all its videos together.
        int connections_per_video = 8;
        int connections_per_server = 16;
        // Smaller videos come over one connection: a few more would save next to nothing.
        qint64 pieces_from = qint64{4} * 1024 * 1024;
        // No piece is cut smaller than this.
        qint64 smallest_piece = qint64{256} * 1024;
        // The pauses before the tries after network failures in a row; the last one repeats
        // for as long as the failures go on. A try that got bytes starts the count again.
        std::vector<std::chrono::milliseconds> retry_pauses{RetryPolicy().pauses};
        // The queue folder is read again when it changes, and, in case a change goes unseen
        // (as on some network drives), this often.
        std::chrono::milliseconds scan_interval{std::chrono::seconds(2)};
        // Whether the queue folder's changes are watched; without, only the poll finds jobs.
        bool watch_queue_folder = true;
        // How soon a change is read while every transfer is busy and no new job could start:
        // soon enough for the window to list it, and seldom enough that the worker's own
        // stores of its jobs cost no reading of the folder each.
        std::chrono::milliseconds busy_rescan{std::chrono::seconds(1)};
        Transfer::Deadlines deadlines;
        // A server whose answers end short of the length they state, again and again without
        // a byte more, fails the job after this many such tries in a row.
        int short_answer_tries = 5;
        // How long no new job may come before the downloads count as all done: Quorlen hands
        // its courses over one by one, with a page or two to read between two of them.
        std::chrono::milliseconds settle_time{std::chrono::seconds(5)};
        // How often the rows' speeds are measured and the pieces' progress is stored.
        std::chrono::milliseconds progress_interval{std::chrono::seconds(1)};
        // The time and the timers the worker waits by; the libcurl transfers keep their own
        // time-outs.
        std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
        // Ends the process (exit status halted_after_rename_status) the moment the first
        // finished file has its name, before its job says so: the worst moment for a crash,
        // where the tests stop a worker.
        bool halt_after_rename = false;
    };
    static constexpr int halted_after_rename_status = 86;

    // What the window shows of a job.
    struct Row {
        DownloadJob job;
        // "host:port": jobs share a server when they share host and port.
        QString server;
        qint64 received = 0;
        qint64 expected = -1;
        // Bytes per second since the last measure.
        double speed = 0;
        // Why the job waits: for its next try, or for its server to be reachable again;
        // empty otherwise.
        QString retry_note;
    };

    Worker(JobQueue queue, Options options, QObject *parent = nullptr);
    ~Worker() override;

    // Takes the queue up: forgets the jobs finished under an earlier worker, takes the jobs
    // it left running as waiting, and starts downloading.
    void start();
    // Puts a failed job back in the queue.
    void retry(int row);
    // Puts every failed job back in the queue.
    void retry_all();

    const QVector<Row> &rows() const { return rows_; }
    // Nothing waiting, nothing running, and every job's state stored.
    bool idle() const;
    // Idle, and no new job for the settle time: what Quorlen handed over is all there.
    bool settled() const { return idle_ && quiet_; }
    // The servers ("host:port") that cannot be reached now.
    QStringList unreachable_servers() const;
    // The queue's job files this worker has read, the ones it set aside included.
    const QSet<QString> &seen_job_ids() const { return known_; }
    // One line for each queue file that was not a job and was set aside.
    const QStringList &set_aside_notes() const { return set_aside_notes_; }

signals:
    void row_added(int row);
    void row_changed(int row);
    // Emitted whenever idle() changes.
    void idle_changed(bool idle);
    // Emitted whenever settled() or unreachable_servers() changes.
    void outlook_changed();
    void job_file_set_aside(const QString &note);
    // A job's state could not be stored: the worker waits and stores it again later.
    void store_failed(const QString &note);

private:
    struct Active {
        // Null while the job waits for its next try.
        std::unique_ptr<Transfer> transfer;
        int failed_tries = 0;
        // The most the partial file has held: only bytes past it count as progress.
        qint64 furthest = 0;
        qint64 sampled = 0;
        // What the last try left in the partial file.
        std::optional<qint64> written;
        // Tries in a row whose answer ended short of its length without a byte more.
        int short_answers = 0;
        // The video comes in pieces (the job's), over these connections, at most
        // connections of them at once; a server that refuses extra ones gets fewer.
        bool in_pieces = false;
        std::vector<std::unique_ptr<PieceTransfer>> pieces;
        int connections = 0;
        // The server gave the whole file for a piece: the video comes over one connection.
        bool whole_only = false;
    };

    void scan();
    // Reads the queue folder again soon after it changed: at once when a transfer is free
    // for a new job, else in a while, so that the worker's own writes into the folder cost
    // no read of it each.
    void queue_folder_changed();
    // Keeps the index up to date with a row that changed.
    void follow(int row);
    // Tells the waiting jobs of a server that cannot be reached why they wait, once for each
    // outage.
    void note_waits_for_network();
    void note_if_waiting_for_network(Row &row) const;
    // The first waiting row, in the queue's order, that may start now; -1 when none.
    int next_to_start() const;
    // A job handed over again for the same address and name as a job already listed:
    // false when the listed job takes it up.
    bool merge_into_listed(const DownloadJob &job);
    void schedule();
    int transfers_running() const;
    void begin(const QString &id);
    void finished(const QString &id, const TransferEnd &end);
    void try_again(Row &row, Active &active, const Transfer::Outcome &outcome,
                   bool server_unreachable);
    // Makes the partial file ready for the job's pieces (planned now for a new video) and
    // starts them.
    void begin_pieces(Row &row, Active &active);
    // Starts one more connection for the job, on a piece not running or on the second half of
    // the largest running one; false when the job has no bytes left for another connection.
    bool add_piece(Row &row, Active &active);
    // Gives free connections of the server to its videos in pieces, the one with the fewest
    // first.
    void top_up(const QString &server);
    void piece_finished(const QString &id, PieceTransfer *piece, const TransferEnd &end);
    // The running pieces' progress into the job.
    static void note_pieces(Row &row, const Active &active);
    void stop_pieces(Active &active);
    // Every piece is in: the file is proven whole and named.
    void complete_pieces(Row &row, Active &active);
    // The partial file is not the video the pieces hold: it is emptied and the video starts
    // over after a pause.
    void start_pieces_over(Row &row, Active &active, const QString &reason);
    int connections_to(const QString &server) const;
    // Gives the finished file its name, once the name is stored in the job.
    void complete(Row &row);
    void fail(Row &row, const QString &reason);
    // Stores the row's job; when it cannot, the row says so and its job waits to be stored
    // again. False then.
    bool store(Row &row);
    // Why the job could not be saved, empty when it was.
    QString save(const DownloadJob &job);
    // The row's job could not be stored (problem says why): what it waits for goes in its row
    // and comes again after the next pause of the store's schedule.
    void wait_for_store(Row &row, const QString &what, const QString &problem);
    // Stores again what could not be stored, and goes on with the finished files that wait
    // for their names.
    void store_again();
    // A job left running whose partial file is gone and whose stored name holds the whole
    // file: the worker stopped right after the rename.
    static bool finished_before(const DownloadJob &job);
    // Measures the speeds and stores the pieces' progress.
    void sample_progress();
    int row_of(const QString &id) const;
    void update_idle();
    void set_reachable(const QString &server);

    JobQueue queue_;
    Options options_;
    CurlMulti multi_;
    QVector<Row> rows_;
    RowIndex index_;
    QSet<QString> known_;
    std::map<QString, Active> active_;
    // Each unreachable server and the job that probes it.
    std::map<QString, QString> probes_;
    // The unreachable servers whose waiting jobs have been told so.
    std::set<QString> noted_servers_;
    QStringList set_aside_notes_;
    // Jobs whose latest state is not stored, and finished jobs whose file waits for its name
    // to be stored: until they are, the worker is not idle, and it tries them again on the
    // retry pauses' schedule.
    QSet<QString> unstored_;
    QSet<QString> awaiting_name_;
    int failed_stores_ = 0;
    Clock &clock_;
    ClockTimer store_timer_;
    ClockTimer scan_timer_;
    QFileSystemWatcher folder_watcher_;
    // The read of the queue folder after it changed.
    ClockTimer rescan_timer_;
    ClockTimer progress_timer_;
    ClockTimer settle_timer_;
    Clock::TimePoint sampled_at_{};
    bool idle_ = true;
    bool quiet_ = false;
};
