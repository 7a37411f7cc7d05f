#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace site_double {

// A video file as a download server serves it: whole, or from a byte offset when the client
// asks with "Range: bytes=<offset>-" and the server honours ranges.
struct VideoFile {
    QByteArray bytes;
    // Honours "Range: bytes=<offset>-" with 206 and Content-Range; without, every answer is
    // the whole file with 200, as from a server that ignores ranges.
    bool ranges = true;
    // The first drop_times answers announce their full length but the connection drops after
    // this many bytes of the file (counted from the file's start); later answers are whole.
    std::optional<qint64> drop_at;
    int drop_times = 1;
    // A pause before each piece of the body, so that a client can be caught mid-file.
    std::chrono::milliseconds pause_per_piece{0};
    qint64 piece_size = qint64{64} * 1024;
};

} // namespace site_double
