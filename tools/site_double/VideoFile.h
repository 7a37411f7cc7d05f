#pragma once

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

namespace site_double {

class StopSignal;

// A video file as a download server serves it: whole, or from a byte offset when the client
// asks with "Range: bytes=<offset>-" (or "bytes=<offset>-<last>") and the server honours
// ranges; and the ways such a
// server may get the ranges, the validators or the framing wrong.
struct VideoFile {
    // What tells this version of the file from another, derived from its bytes; WeakETag
    // sends a weak ETag that stays the same whatever the bytes, beside a Last-Modified date.
    enum class Validator { ETag, LastModified, WeakETag, None };
    // How the body's end is told: Content-Length, the chunked encoding's last chunk, or the
    // connection closing (no length at all).
    enum class Framing { Length, Chunked, Closed };

    QByteArray bytes;
    // Honours "Range: bytes=<offset>-" with 206 and Content-Range ("bytes */<size>" with 416
    // for an offset at or past the end); without, every answer is the whole file with 200, as
    // from a server that ignores ranges.
    bool ranges = true;
    Validator validator = Validator::ETag;
    // Serves a range only while If-Range names this version; a server that does not looks at
    // Range alone.
    bool honours_if_range = true;
    Framing framing = Framing::Length;
    // The first drop_times answers announce their full length but the connection drops after
    // this many bytes of the file (counted from the file's start); later answers are whole.
    std::optional<qint64> drop_at;
    int drop_times = 1;
    // With this, the drops go only to the answers to ranges that would carry byte drop_at
    // (starting there or before and ending after it); every other answer, and every answer
    // without a range (a client's first request, which it may leave early), is whole, whatever
    // the order in which a client's connections ask.
    bool drop_only_through = false;
    // A 206 holds at most this many bytes, as from a server that sends a range in parts.
    std::optional<qint64> longest_range;
    // A request without Range is answered with 206 and the file's first longest_range bytes.
    bool partial_without_range = false;
    // The first later_start_times ranged answers start this many bytes later than asked.
    qint64 later_start = 0;
    int later_start_times = 1;
    // Ranged requests for more than the file's start (a client's extra connections): the
    // first refused_extra of them are answered with 503 (busy) or, with
    // refuse_with_whole_file, the whole file with 200.
    int refused_extra = 0;
    bool refuse_with_whole_file = false;
    // Only this many ranged requests are answered with a range; later ones get the whole file
    // with 200, as from a server whose ranges were turned off half way.
    std::optional<int> ranged_answers;
    // This version is replaced by the next one (see CourseSite::serve_changing_video) after
    // this many answers.
    std::optional<int> answers_before_replaced;
    // A pause before each piece of the body, so that a client can be caught mid-file; with
    // piece_size, a rate each connection is held to.
    std::chrono::milliseconds pause_per_piece{0};
    qint64 piece_size = qint64{64} * 1024;
    // The pause holds only for the file's bytes from this offset on: the connections that
    // fetch the file's start are done long before the others.
    qint64 pause_from = 0;
    // With held_until set, every answer that passes hold_at bytes of the file (counted from
    // the file's start) stops there until held_until is raised: a client caught mid-file for
    // as long as a test needs, and no longer. After longest_hold it goes on by itself, so
    // that a client that waits for what the test does after the hold is not held for ever.
    qint64 hold_at = 0;
    std::shared_ptr<const StopSignal> held_until;
    std::chrono::milliseconds longest_hold{std::chrono::seconds(20)};
    // With this, hold_at counts from each answer's own first byte: every answer stops there, so
    // that no connection ends while a test counts the connections a client keeps at once.
    bool hold_in_each_answer = false;
    // The first silent_times requests get no byte of answer for silent_for (the connection
    // held open), as from a server that takes a request and hangs.
    std::chrono::milliseconds silent_for{0};
    int silent_times = 0;
    // The length stated (Content-Length, Content-Range) is this much more than the bytes,
    // and every answer ends with the connection after the last byte there is.
    qint64 stated_extra = 0;
    // The first busy_times answers are 503, with retry_after as Retry-After unless empty;
    // with retry_after_as_date, the field is the date that many seconds on, beside a Date
    // field of the time of the answer.
    int busy_times = 0;
    QByteArray retry_after;
    bool retry_after_as_date = false;
    // Every answer is the whole file with 200, gzip-compressed under "Content-Encoding: gzip",
    // whatever the client accepts.
    bool gzip_encoded = false;
    // A strong ETag that stays the same whatever the bytes, when not empty: a server whose
    // tag does not follow its file.
    QByteArray fixed_etag;

    // The ETag field of this version, or its Last-Modified date; empty when validator says it
    // has none of the kind.
    QByteArray etag() const;
    QByteArray last_modified() const;
};

// An MP4 file's top-level boxes around media: "ftyp", "moov" (filler for its index), "free"
// with a 64-bit size, and "mdat" holding media; cut it short (left()) for a damaged one.
QByteArray mp4_bytes(const QByteArray &media);

} // namespace site_double
