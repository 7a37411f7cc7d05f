#pragma once

#include "CurlMulti.h"
#include "DownloadJob.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <curl/curl.h>

#include <memory>

// One try at downloading a job's video into its partial file. The partial file is kept
// between tries, also across crashes: a try asks for the rest of it with a Range request,
// and starts it over when the server answers with the whole file.
class Transfer {
public:
    struct Outcome {
        enum class Kind {
            // Every byte the server announced is in the partial file.
            Complete,
            // The network failed; another try can go on from the partial file.
            TryAgain,
            // Another try would fail the same way; reason says why.
            Failed,
        };
        Kind kind;
        QString reason;
    };

    // Opens (or creates) the job's partial file and prepares the request, to be run on a
    // CurlMulti (which has set libcurl up). Throws std::runtime_error with a message for the
    // user when the file cannot be written.
    explicit Transfer(const DownloadJob &job);
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    CURL *handle() const { return easy_.get(); }
    // Bytes in the partial file so far.
    qint64 received() const { return offset_ + written_; }
    // The whole file's length as the server announced it; -1 before the answer or without.
    qint64 expected() const { return expected_; }
    // The partial file grew: a server that sends the same beginning again and again, and
    // drops the connection each time, makes none.
    bool made_progress() const { return received() > opened_with_; }
    // The server answered this try (with any status): it could be reached.
    bool got_answer() const { return got_answer_; }

    // Judges the try by how curl ended it and closes the partial file.
    Outcome finish(const TransferEnd &end);

private:
    static size_t on_header(char *data, size_t size, size_t count, void *self);
    static size_t on_body(char *data, size_t size, size_t count, void *self);
    // Checks the answer before its first byte is kept; false stops the transfer.
    bool accept_answer();

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
    QByteArray url_;
    QByteArray range_;
    QFile partial_;
    qint64 opened_with_ = 0;
    qint64 offset_ = 0;
    qint64 written_ = 0;
    qint64 expected_ = -1;
    bool answer_checked_ = false;
    bool got_answer_ = false;
    QByteArray content_range_;
    // Why this try stopped on our side: an answer that is no video, a write that failed.
    QString refusal_;
    bool write_failed_ = false;
    char curl_detail_[CURL_ERROR_SIZE] = {};
};
