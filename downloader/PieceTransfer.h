#pragma once

#include "AnswerFields.h"
#include "CurlMulti.h"
#include "DownloadJob.h"
#include "Transfer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>

// One connection fetching one piece of a video whose server takes ranges, into the partial
// file that already has the whole length, at the piece's own offsets. The request asks for
// the piece's bytes only while the file is the version the job knows (If-Range); an answer
// that is not exactly those bytes of that version writes nothing. The piece's end may be
// brought forward while it runs, when another connection takes its second half.
class PieceTransfer {
public:
    struct Outcome {
        enum class Kind {
            // Every byte of the piece is written.
            Done,
            // The connection broke or ended before the piece's end; what came is written.
            Cut,
            // The server would not give this connection the piece (the whole file instead, a
            // busy answer, a refused connection, another range): fewer connections may fare
            // better.
            Refused,
            // The server's file is not the one the pieces hold: the video starts over.
            Changed,
            // The partial file is not the one the pieces were written into.
            ChangedUnder,
            // Another try would fail the same way, or the disk failed; reason says why.
            Failed,
        };
        Outcome(Kind kind, QString reason) : kind(kind), reason(std::move(reason)) {}

        Kind kind;
        QString reason;
        // The wait the server asked for, for a busy answer.
        std::optional<std::chrono::milliseconds> retry_after;
        // The server answered with the whole file as the same version: it gives no ranges.
        bool whole_file = false;
    };

    // Opens the job's partial file (which must have the job's whole length) for the piece
    // from the first of its bytes still missing. Throws std::runtime_error with a message for
    // the user when it cannot.
    PieceTransfer(const DownloadJob &job, const FilePiece &piece,
                  const Transfer::Deadlines &deadlines);
    PieceTransfer(const PieceTransfer &) = delete;
    PieceTransfer &operator=(const PieceTransfer &) = delete;

    CURL *handle() const { return easy_.get(); }
    qint64 start() const { return start_; }
    qint64 end() const { return end_; }
    // The piece's bytes written so far, from its start.
    qint64 done() const { return at_ - start_; }
    // Brings the piece's end forward, to an offset not yet written.
    void shorten_to(qint64 end) { end_ = end; }
    bool got_answer() const { return got_answer_; }

    Outcome finish(const TransferEnd &end);

private:
    static size_t on_header(char *data, size_t size, size_t count, void *self);
    static size_t on_body(char *data, size_t size, size_t count, void *self);
    void judge_answer();
    bool partial_intact() const;

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
    QByteArray url_;
    QByteArray range_;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_;
    QFile partial_;
    QString validator_;
    qint64 total_;
    qint64 start_;
    qint64 asked_from_;
    qint64 asked_end_;
    qint64 at_;
    qint64 end_;
    bool got_answer_ = false;

    // The header fields of the answer being read.
    AnswerHeader header_;

    bool answer_judged_ = false;
    std::optional<Outcome> verdict_;
    bool write_failed_ = false;
};
