#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// A stretch [start, end) of a video fetched over a connection of its own; its first done
// bytes are in the partial file at their own offsets.
struct FilePiece {
    qint64 start = 0;
    qint64 end = 0;
    qint64 done = 0;

    qint64 left() const { return end - start - done; }
    bool operator==(const FilePiece &other) const
    {
        return start == other.start && end == other.end && done == other.done;
    }
};

// One video to download, as the queue keeps it: what Quorlen asked for, and how far it got.
struct DownloadJob {
    enum class State { Waiting, Running, Done, Failed };

    // The name of the job's file in the queue folder; sorts in the order the jobs came.
    QString id;
    QString url;
    // Absolute: the worker does not share the caller's working folder.
    QString folder;
    QString file_name;
    State state = State::Waiting;
    // Why a failed job failed, for the user.
    QString reason;
    // The name the finished file got: file_name, or a free name beside a file already there.
    // Stored before the partial file is renamed to it, so that a worker stopped right after
    // the rename finds the video there.
    QString saved_as;
    // What the server's first answer said of the file, so that a resume continues only the
    // same file: its strong ETag, or else its Last-Modified date (empty when it gave neither),
    // and its whole length (-1 while unknown).
    QString validator;
    qint64 total_length = -1;
    // A video fetched in pieces: the partial file has the whole length, and each piece's done
    // bytes, never more than were written when it was stored, are the file's. Empty for a
    // video fetched over one connection, whose partial file holds its bytes from the start.
    QVector<FilePiece> pieces;

    // The file being written, in the target's folder (a rename away from it); its name is the
    // job's own, short whatever the target's name, so that it always fits the file system.
    QString partial_path() const;
    // Where the worker kept the partial file before it had a name of the job's own: the
    // target's name, the job's id and ".part". A job from then stored no validator, so its
    // partial file cannot be resumed and is removed when the job is taken up.
    QString earlier_partial_path() const;
    QString target_path() const;

    QJsonObject to_json() const;
    // Checks what it reads as the command line is checked: a queue file is input too. Throws
    // std::invalid_argument with a message for the user when the object is not a job.
    static DownloadJob from_json(const QString &id, const QJsonObject &json);
};
