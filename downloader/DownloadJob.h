#pragma once

#include <QJsonObject>
#include <QString>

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
    QString saved_as;

    // The file being written, beside the target; one of its own per job, so that two jobs
    // with one name never share it.
    QString partial_path() const;
    QString target_path() const;

    QJsonObject to_json() const;
    // Checks what it reads as the command line is checked: a queue file is input too. Throws
    // std::invalid_argument with a message for the user when the object is not a job.
    static DownloadJob from_json(const QString &id, const QJsonObject &json);
};
