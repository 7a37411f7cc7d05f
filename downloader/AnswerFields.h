#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <chrono>
#include <optional>

// What a video server's answer says in its header fields, as the transfers read it.

// The header fields of the answer being read, each a line as curl hands it over; each answer
// of a redirect chain starts them afresh.
struct AnswerHeader {
    QByteArray content_range;
    QByteArray etag;
    QByteArray last_modified;
    // In lower case.
    QByteArray content_encoding;
    QByteArray retry_after;
    QByteArray date;
    bool chunked = false;
    bool accepts_ranges = false;
    bool has_location = false;
    // The blank line after the fields came: this answer's header is all in.
    bool complete = false;

    // Takes one header line; true when it is the status line of a new answer.
    bool take(const QByteArray &line);
    // How long the server asks to be left alone (its Retry-After), at most the shared
    // schedule's longest wait. A date is told against the server's own clock (its Date
    // field), which a computer's wrong clock cannot turn into hours; without one, only a
    // number of seconds is understood.
    std::optional<std::chrono::milliseconds> retry_wait() const;
};

// The header of the answer whose body curl hands over is all in: neither an interim answer
// (1xx) nor a redirect that curl follows. Its status and fields are known, so an answer not
// to be kept can be left before its body, however slowly that would come.
bool final_header_in(CURL *easy, const AnswerHeader &header);

// A Content-Range field: "bytes 100-999/1000", "bytes 100-999/*" (total unknown) or, in a
// 416, "bytes */1000" (no range; start and end -1).
struct ContentRange {
    qint64 start = -1;
    // The last byte's offset.
    qint64 end = -1;
    qint64 total = -1;
};
std::optional<ContentRange> content_range(const QByteArray &field);

// What tells one version of a file from another: a strong ETag, or else the Last-Modified
// date. A weak ETag ("W/...") may stay the same while the bytes change, so it is no use for
// a range.
QString validator_of(const QByteArray &etag, const QByteArray &last_modified);

// A status another try may get past: the server is busy, or failed for now.
bool worth_another_try(long status);

// Curl's result for a transfer the network broke, as opposed to one that cannot work.
bool network_failure(CURLcode result);
