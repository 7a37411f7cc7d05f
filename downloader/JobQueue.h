#pragma once

#include "DownloadJob.h"

#include <QString>
#include <QStringList>

#include <optional>

// The queue that outlives every process: a folder in the user's application data with one
// small file per job. A caller only ever creates new job files and the worker alone rewrites
// them, each write checked and synced, complete or not at all (write_whole_file), so callers
// at the same moment, a full disk, a crash or a power cut never leave a job half-written.
class JobQueue {
public:
    // A job's file holds a few hundred bytes; a larger one was not written by a caller.
    static constexpr qint64 largest_job_file_bytes = qint64{64} * 1024;

    explicit JobQueue(QString folder);

    // QUORLEN_DOWNLOADER_HOME when set (the tests keep their queues apart with it), else the
    // user's local application-data folder.
    static QString default_folder();

    const QString &folder() const { return folder_; }
    // Held by the one worker of this queue for as long as it runs.
    QString worker_lock_path() const;

    // Stores job as a new job, waiting, and returns it with its id, once its file is whole on
    // the disk. Throws std::runtime_error with a message for the user, and then no file of
    // the job is there.
    DownloadJob add(DownloadJob job) const;
    // Throws std::runtime_error with a message for the user; the job's file is then as it was.
    void save(const DownloadJob &job) const;
    void remove(const QString &id) const;

    // Every job id, oldest first; finished jobs are not listed here but in finished().
    QStringList job_ids() const;
    // Reads the job's file, checked as the command line is checked. Throws
    // std::invalid_argument with a message for the user when the file is no job (too large
    // to be one, or not what a caller writes), std::runtime_error when it cannot be opened.
    DownloadJob read(const QString &id) const;
    // The job, or nothing when its file cannot be read as one.
    std::optional<DownloadJob> load(const QString &id) const;
    // Moves a file that is no job out of the way, so that nobody reads it again, and returns
    // its new name; empty when it cannot be moved.
    QString set_aside(const QString &id) const;

    // Where finished jobs go: a queue of its own in a subfolder, so that reading this one
    // costs only the jobs still to do.
    JobQueue finished() const;
    // Moves a job that is done into finished(), replacing a file of its id there. False when
    // it stays where it is (another program may have it open).
    bool retire(const QString &id) const;

private:
    QString job_path(const QString &id) const;

    QString folder_;
};
