#pragma once

#include "CurlMulti.h"
#include "DownloadJob.h"
#include "JobQueue.h"
#include "RetryPolicy.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <map>
#include <memory>

class Transfer;

// Works through the queue in order, a few transfers at a time, and keeps each job's file in
// the queue up to date, so that whatever stops the worker, the next one goes on from there.
class Worker : public QObject {
    Q_OBJECT
public:
    struct Options {
        int parallel_transfers = 2;
        // Pauses before the tries after a network failure; a try that got bytes starts the
        // count again.
        RetryPolicy retries;
        // How often the queue folder is read for new jobs.
        std::chrono::milliseconds scan_interval{300};
        // Ends the process (exit status halted_after_rename_status) the moment the first
        // finished file has its name, before its job says so: the worst moment for a crash,
        // where the tests stop a worker.
        bool halt_after_rename = false;
    };
    static constexpr int halted_after_rename_status = 86;

    // What the window shows of a job.
    struct Row {
        DownloadJob job;
        qint64 received = 0;
        qint64 expected = -1;
        // Bytes per second over the last second.
        double speed = 0;
        // Why a running job is waiting to try again, empty otherwise.
        QString retry_note;
    };

    Worker(JobQueue queue, Options options, QObject *parent = nullptr);
    ~Worker() override;

    // Takes the queue up: forgets the jobs finished under an earlier worker, takes the jobs
    // it left running as waiting, and starts downloading.
    void start();
    // Puts a failed job back in the queue.
    void retry(int row);

    const QVector<Row> &rows() const { return rows_; }
    // Nothing waiting and nothing running.
    bool idle() const;

signals:
    void row_added(int row);
    void row_changed(int row);
    // Emitted whenever idle() changes.
    void idle_changed(bool idle);

private:
    struct Active {
        std::unique_ptr<Transfer> transfer;
        int failed_tries = 0;
        bool waiting_to_retry = false;
        // The most the partial file has held: only bytes past it count as progress.
        qint64 furthest = 0;
        qint64 sampled = 0;
    };

    void scan();
    void schedule();
    void begin(const QString &id);
    void finished(const QString &id, const TransferEnd &end);
    void complete(Row &row);
    void fail(Row &row, const QString &reason);
    void store(const Row &row);
    // Why the job could not be saved, empty when it was.
    QString save(const DownloadJob &job);
    // A job left running whose partial file is gone and whose stored name holds the whole
    // file: the worker stopped right after the rename.
    static bool finished_before(const DownloadJob &job);
    void sample_speed();
    int row_of(const QString &id) const;
    void update_idle();

    JobQueue queue_;
    Options options_;
    CurlMulti multi_;
    QVector<Row> rows_;
    QSet<QString> known_;
    std::map<QString, Active> active_;
    QTimer scan_timer_;
    QTimer speed_timer_;
    QElapsedTimer since_sample_;
    bool idle_ = true;
};
