/*
 * Turns canned answers, video files and faults into cpp-httplib responses. Each writer sets the
 * status and headers and usually leaves the body to a content provider, which the library calls
 * after the writer has returned, with growing offsets until the body is complete. The providers
 * therefore hold their own share of the bytes they send and borrow only the stop signal, which
 * must outlive the response. A provider's return value also steers the connection: false ends it,
 * whether to imitate a fault, to mark the end of a body or to let the double stop.
 */
#include "ReplyWriter.h"

#include "Gzip.h"
#include "StopSignal.h"

#include <httplib.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <string>
#include <utility>

namespace site_double {

namespace {

// The most one provider call writes of a plain or huge body, so that a long one goes out over
// several calls.
constexpr size_t chunk_size = size_t{64} * 1024;

void send_body(httplib::Response &response, const QByteArray &body, const QByteArray &content_type,
               AfterAnswer after = AfterAnswer::KeepAlive)
{
    if (body.isEmpty()) {
        response.set_header("Content-Type", content_type.toStdString());
        return;
    }
    response.set_content_provider(
        static_cast<size_t>(body.size()), content_type.toStdString(),
        [body, after](size_t offset, size_t length, httplib::DataSink &sink) {
            // Here length is all that remains of the body: 100000 bytes go out as 65536 and then
            // 34464, and last is true on the second call only.
            const size_t count = std::min(length, chunk_size);
            const bool last = offset + count == static_cast<size_t>(body.size());
            // A provider that fails after the last byte has the connection closed.
            return sink.write(body.constData() + offset, count)
                && !(last && after == AfterAnswer::Close);
        });
}

// Waits for held_until, for longest at most; false when the double stops first.
bool released(const StopSignal &held_until, std::chrono::milliseconds longest,
              const StopSignal &stop)
{
    // Two signals are watched in turn, so this step bounds how long a stop can go unnoticed during
    // a hold.
    constexpr std::chrono::milliseconds look_at_stop{10};
    const auto given_up = std::chrono::steady_clock::now() + longest;
    while (!held_until.wait_for(look_at_stop) && std::chrono::steady_clock::now() < given_up) {
        if (stop.raised())
            return false;
    }
    // Running out of time counts as a release: the answer then goes on as if held_until had been
    // raised.
    return true;
}

// The C locale keeps day and month names English on every machine, and the time is converted first
// because 'GMT' is literal text in the format.
std::string http_date(const QDateTime &time)
{
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

} // namespace

void write_answer(httplib::Response &response, const CannedAnswer &answer, AfterAnswer after)
{
    response.status = answer.status;
    if (!answer.location.isEmpty())
        response.set_header("Location", answer.location.toStdString());
    if (!answer.retry_after.isEmpty())
        response.set_header("Retry-After", answer.retry_after.toStdString());
    // Only the header is set here; the body goes out as it is, so it must already be gzip data.
    if (answer.gzip_encoded)
        response.set_header("Content-Encoding", "gzip");
    send_body(response, answer.body, answer.content_type, after);
}

// Decides in a fixed order: busy, gzip, unsatisfiable range, then the file or a part of it. The
// first two return before ranges, drops and holds are looked at.
void write_video(httplib::Response &response, const VideoFile &video,
                 std::optional<qint64> range_from, bool drop_now, bool busy_now,
                 const StopSignal &stop)
{
    if (busy_now) {
        response.status = 503;
        if (video.retry_after_as_date) {
            // Both headers come from one reading of the clock, so their difference is exactly the
            // wanted delay: with "2", Retry-After lies two seconds after Date.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            response.set_header("Date", http_date(now));
            response.set_header("Retry-After",
                                http_date(now.addSecs(video.retry_after.toLongLong())));
        } else if (!video.retry_after.isEmpty()) {
            response.set_header("Retry-After", video.retry_after.toStdString());
        }
        return send_body(response, "<html><body>busy</body></html>", "text/html; charset=utf-8");
    }
    if (video.gzip_encoded) {
        response.status = 200;
        response.set_header("Content-Encoding", "gzip");
        return send_body(response, gzip(video.bytes), "video/mp4");
    }
    const QByteArray bytes = video.bytes;
    const qint64 size = bytes.size();
    // What the answers say the file's length is; past size, they have no bytes to send.
    const qint64 stated = size + video.stated_extra;
    if (video.ranges)
        response.set_header("Accept-Ranges", "bytes");
    // Set before the range check, so a 416 carries them as well.
    for (const auto &[name, value] :
         {std::pair{"ETag", video.etag()}, std::pair{"Last-Modified", video.last_modified()}}) {
        if (!value.isEmpty())
            response.set_header(name, value.toStdString());
    }
    // Offsets count from 0, so a range starting at 1000 in a file stated as 1000 bytes already
    // lies past its end.
    if (range_from && *range_from >= stated) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(stated));
        return;
    }
    // The answer carries the file's bytes [from, to).
    qint64 from = 0;
    qint64 to = stated;
    // A given range_from is enough for a partial answer, whatever video.ranges says; the caller
    // decides whether a range is honoured.
    const bool partial = range_from || (video.ranges && video.partial_without_range);
    if (partial) {
        from = range_from.value_or(0);
        // With 1000 bytes stated, a start at 600 and a longest range of 300, to is 900 and the
        // header reads "bytes 600-899/1000", its end being inclusive.
        to = video.longest_range ? std::min(stated, from + *video.longest_range) : stated;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(from) + '-' + std::to_string(to - 1) + '/'
                                + std::to_string(stated));
    }
    response.status = partial ? 206 : 200;
    // The other framings go on even without bytes, because their provider has to end the body
    // itself.
    if (from == to && video.framing == VideoFile::Framing::Length)
        return send_body(response, QByteArray(), "video/mp4");

    // A position in the file, not in this answer. The cap at size also stops an answer that states
    // too much: 1000 bytes stated as 1200 go out up to 1000, and then the provider fails.
    const qint64 drop_at = std::min(drop_now && video.drop_at ? *video.drop_at : stated, size);
    const qint64 piece = video.piece_size;
    const auto pause = video.pause_per_piece;
    const qint64 pause_from = video.pause_from;
    const std::shared_ptr<const StopSignal> held_until = video.held_until;
    // From 600 with a hold_at of 100, the hold comes at 700 if each answer has its own; otherwise
    // it stays at 100 of the file, which this answer never reaches.
    const qint64 hold_at = video.hold_in_each_answer ? from + video.hold_at : video.hold_at;
    const auto longest_hold = video.longest_hold;
    // Offsets are the answer's own; a provider that fails drops the connection.
    const auto send_from = [bytes, from, to, drop_at, piece, pause, pause_from, held_until, hold_at,
                            longest_hold, &stop](size_t offset, httplib::DataSink &sink) {
        const qint64 at = from + static_cast<qint64>(offset);
        // Tested before the drop, so when both fall on one position the client is held first and
        // dropped afterwards.
        if (held_until && at == hold_at && !released(*held_until, longest_hold, stop))
            return false;
        // The order matters: a drop comes without a pause before it, and a stop cuts a running
        // pause short.
        if (at >= drop_at || (pause.count() > 0 && at >= pause_from && stop.wait_for(pause))
            || stop.raised())
            return false;
        qint64 count = std::min({piece, drop_at - at, to - at});
        // Ends the piece exactly on hold_at, since the test above looks for equality: at 800 with
        // pieces of 400 and a hold at 1000, 200 bytes go out. A longer piece would step over the
        // hold.
        if (held_until && at < hold_at)
            count = std::min(count, hold_at - at);
        return sink.write(bytes.constData() + at, static_cast<size_t>(count));
    };
    switch (video.framing) {
    case VideoFile::Framing::Length:
        response.set_content_provider(static_cast<size_t>(to - from), "video/mp4",
                                      [send_from](size_t offset, size_t, httplib::DataSink &sink) {
                                          return send_from(offset, sink);
                                      });
        return;
    case VideoFile::Framing::Chunked:
    case VideoFile::Framing::Closed: {
        const bool closed = video.framing == VideoFile::Framing::Closed;
        // Chunked bodies end with done(), so a drop shows as a missing last chunk. With Closed, a
        // drop and the regular end both just close the connection.
        const auto without_length = [send_from, length = static_cast<size_t>(to - from),
                                     closed](size_t offset, httplib::DataSink &sink) {
            if (offset < length)
                return send_from(offset, sink);
            // Without a length the connection's close is the body's end: cpp-httplib would
            // keep it open for the next request until it went idle.
            if (closed)
                return false;
            sink.done();
            return true;
        };
        if (video.framing == VideoFile::Framing::Chunked)
            response.set_chunked_content_provider("video/mp4", without_length);
        else
            response.set_content_provider("video/mp4", without_length);
        return;
    }
    }
}

void write_fault(httplib::Response &response, const Fault &fault, const std::string &target,
                 const StopSignal &stop)
{
    const std::string html = "text/html; charset=utf-8";
    // A provider that fails at once makes cpp-httplib drop the connection.
    const auto drop_connection = [](size_t, size_t, httplib::DataSink &) { return false; };

    response.status = fault.status();
    switch (fault.kind()) {
    case Fault::Kind::NeverAnswer:
        // Blocks the calling thread until the double stops. The length of 1 set afterwards gives
        // the library a body to ask for, so that the failing provider is called.
        stop.wait();
        response.set_content_provider(1, html, drop_connection);
        return;
    case Fault::Kind::Drip: {
        const QByteArray &body = fault.body();
        const auto pause = fault.per_byte();
        if (body.isEmpty())
            return send_body(response, body, QByteArray::fromStdString(html));
        response.set_content_provider(
            static_cast<size_t>(body.size()), html,
            [body, pause, &stop](size_t offset, size_t, httplib::DataSink &sink) {
                // One byte per call, after its pause: 3 bytes at 100 ms take about 300 ms. A stop
                // ends the wait early and drops the connection.
                return !stop.wait_for(pause) && sink.write(body.constData() + offset, 1);
            });
        return;
    }
    case Fault::Kind::CutOff: {
        const QByteArray &sent = fault.body();
        // Fault::cut_off guarantees a length above what is sent, so with 10 bytes sent of 100
        // announced the client is left 90 short.
        response.set_content_provider(static_cast<size_t>(fault.length()), html,
                                      [sent](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (offset < static_cast<size_t>(sent.size()))
                                              sink.write(sent.constData() + offset,
                                                         sent.size() - offset);
                                          // Failing here ends the body short of its announced length.
                                          return false;
                                      });
        return;
    }
    case Fault::Kind::RedirectLoop:
        response.status = 302;
        // The client is sent back to the target it asked for, where it meets the same fault again.
        response.set_header("Location", target);
        return;
    case Fault::Kind::HugeBody: {
        // One block serves every write, so memory use does not grow with the size: 200000 bytes go
        // out as three full blocks and 3392 bytes.
        const QByteArray filler(static_cast<int>(chunk_size), 'x');
        response.set_content_provider(
            static_cast<size_t>(fault.length()), html,
            [filler, &stop](size_t, size_t length, httplib::DataSink &sink) {
                return !stop.raised()
                    && sink.write(filler.constData(), std::min(length, chunk_size));
            });
        return;
    }
    // The body was compressed when the fault was built; the length announced is that of the gzip
    // data, not the inflated size.
    case Fault::Kind::GzipBomb:
        response.set_header("Content-Encoding", "gzip");
        send_body(response, fault.body(), "application/octet-stream");
        return;
    }
}

} // namespace site_double
