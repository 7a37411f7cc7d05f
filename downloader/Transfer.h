#pragma once

#include "AnswerFields.h"
#include "CurlMulti.h"
#include "DownloadJob.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One try at downloading a job's video into its partial file. The partial file is kept
// between tries, also across crashes, together with what the server said of the file (the
// job's validator and total length): a try asks for the rest with a Range request that holds
// only while the file is the same (If-Range), and keeps an answer only when it continues that
// file exactly; anything else starts the partial file over. A file is complete only when it
// holds the whole length the server stated, or, without a length, when the transfer ended as
// the protocol ends it (chunked encoding's last chunk) or a range past its end confirms that
// there is nothing more; and a file that starts as an MP4 only when its boxes add up to it.
// The partial file holds exactly what the tries wrote: one changed under them by another
// program starts over.
class Transfer {
public:
    // How long a transfer may go without getting anywhere before it is cut and tried again.
    struct Deadlines {
        // Slower than this for stall_time, a silent answer included, counts as stuck.
        long slowest_bytes_per_second = 300;
        std::chrono::seconds stall_time{60};
        std::chrono::seconds connect_time{15};
    };

    struct Outcome {
        enum class Kind {
            // The partial file holds the whole file.
            Complete,
            // This try got further, and the file is not yet proven whole: the next try goes
            // on at once.
            Continue,
            // The network failed, or the server sent what cannot be kept; another try can go
            // on from the partial file.
            TryAgain,
            // Another try would fail the same way; reason says why.
            Failed,
            // The server takes ranges of a file large enough to be fetched in pieces: this
            // try stopped before the body, its file identified.
            Pieces,
        };
        Outcome(Kind kind, QString reason) : kind(kind), reason(std::move(reason)) {}

        Kind kind;
        QString reason;
        // The wait the server asked for before the next try.
        std::optional<std::chrono::milliseconds> retry_after;
        // The video's answer ended before the length it stated, or broke off.
        bool cut_short = false;
    };

    // Called when an answer says what file it is, before a byte of it is kept, with the
    // validator and total length to keep with the job (empty and -1 when the partial file
    // starts over). Answers why they could not be kept, empty when they were: an answer whose
    // file cannot be remembered is not kept either.
    using Identified = std::function<QString(const QString &validator, qint64 total_length)>;

    // Opens (or creates) the job's partial file and prepares the request, to be run on a
    // CurlMulti (which has set libcurl up). written is what the last try left in the partial
    // file, when known: a file of another size was changed by someone else and starts over.
    // A file of at least pieces_from bytes, new to the partial file, whose server takes
    // ranges of it and names its version, ends the try as Pieces; -1 fetches every file whole.
    // Throws std::runtime_error with a message for the user when the file cannot be written.
    Transfer(const DownloadJob &job, std::optional<qint64> written, const Deadlines &deadlines,
             qint64 pieces_from, Identified identified);
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    CURL *handle() const { return easy_.get(); }
    // Bytes in the partial file so far.
    qint64 received() const { return offset_ + written_; }
    // The whole file's length as the server stated it; -1 while unknown.
    qint64 expected() const { return total_; }
    // The partial file grew past what it held when the try began: a server that sends the
    // same beginning again and again, and drops the connection each time, makes none.
    bool made_progress() const { return received() > opened_with_; }
    // The server answered this try (with any status): it could be reached.
    bool got_answer() const { return got_answer_; }
    // After finish: the try never got through to the server (no connection, or one closed
    // without a byte), as in an outage; a server that took the request and then said nothing
    // within the deadline is reachable, and only this address is stuck.
    bool server_unreachable() const { return server_unreachable_; }

    // Judges the try by how curl ended it, syncs a complete file to the disk and closes the
    // partial file.
    Outcome finish(const TransferEnd &end);

private:
    static size_t on_header(char *data, size_t size, size_t count, void *self);
    static size_t on_body(char *data, size_t size, size_t count, void *self);
    static int on_connected(void *self, char *, char *, int, int);
    // The partial file, by its handle and by its name, holds what the tries wrote.
    bool partial_intact() const;
    // Decides, once the answer's headers are in, whether its body is kept and from where; a
    // verdict stops the transfer.
    void judge_answer();
    // The file as the server has it now is not the one in the partial file.
    void start_over(const QString &reason);
    // Keeps the body from offset on, with the file's validator and total length.
    void keep_from(qint64 offset, const QString &validator, qint64 total);
    // Ends the try before its body when the file just kept is to come in pieces.
    void go_to_pieces(const QString &validator);
    Outcome judge_end(const TransferEnd &end, qint64 size);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
    Identified identified_;
    QByteArray url_;
    QByteArray range_;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_;
    QFile partial_;
    // What the job kept of the file.
    QString kept_validator_;
    qint64 kept_total_ = -1;
    qint64 opened_with_ = 0;
    qint64 offset_ = 0;
    qint64 written_ = 0;
    qint64 total_ = -1;
    bool got_answer_ = false;
    bool connected_ = false;
    bool server_unreachable_ = false;

    // The header fields of the answer being read.
    AnswerHeader header_;
    qint64 pieces_from_ = -1;

    bool answer_judged_ = false;
    // The answer settled the try before its body: how it ends.
    std::optional<Outcome> verdict_;
    bool write_failed_ = false;
};
