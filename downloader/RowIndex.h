#pragma once

#include "DownloadJob.h"

#include <QHash>
#include <QString>

#include <map>
#include <set>
#include <tuple>
#include <vector>

// What the worker finds its rows by, kept up to date one row at a time as the rows change, so
// that no event walks every row: a row by its job's id, the one unfinished row of each video,
// the waiting rows of each server in the queue's order, and how many rows are unfinished.
class RowIndex {
public:
    // The next row, holding job, whose server ("host:port") is server.
    void add(const DownloadJob &job, const QString &server);
    // The row's job as it is now; whether its state changed.
    bool update(int row, const DownloadJob &job);

    // The row of the job, -1 when no row holds it.
    int row_of(const QString &id) const;
    // The row of the same video (address, folder and name) that is not done, -1 when none.
    int unfinished_row_of(const DownloadJob &job) const;
    // Rows waiting or running.
    bool any_unfinished() const { return unfinished_ > 0; }
    // Each server's waiting rows, in the queue's order; a server with none may stay listed.
    const std::map<QString, std::set<int>> &waiting() const { return waiting_; }

private:
    using Video = std::tuple<QString, QString, QString>;
    struct Entry {
        QString server;
        DownloadJob::State state;
    };

    static Video video_of(const DownloadJob &job);
    static bool unfinished(DownloadJob::State state);

    std::vector<Entry> entries_;
    QHash<QString, int> by_id_;
    std::map<Video, int> unfinished_by_video_;
    std::map<QString, std::set<int>> waiting_;
    int unfinished_ = 0;
};
