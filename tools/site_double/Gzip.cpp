/*
 * Produces gzip data with zlib by pulling the input chunk by chunk from a callback, so that the
 * input need not exist in memory as a whole; the compressed output does.
 */
#include "Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace site_double {

namespace {

// Deflates whatever next_chunk hands out until it returns an empty array.
template <typename NextChunk>
QByteArray deflate_gzip(NextChunk next_chunk)
{
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 makes it write a gzip header and trailer instead of
    // zlib ones.
    constexpr int gzip_window_bits = 15 + 16;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip_window_bits, 8,
                     Z_DEFAULT_STRATEGY)
        != Z_OK)
        throw std::runtime_error("zlib: deflateInit2 failed");

    QByteArray compressed;
    char out[16384];
    int flush = Z_NO_FLUSH;
    do {
        // next_in points into chunk, so chunk has to live until the inner loop has consumed it. A
        // full output buffer means more may be pending, hence the repeat.
        QByteArray chunk = next_chunk();
        flush = chunk.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_in = static_cast<uInt>(chunk.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            compressed.append(out, static_cast<int>(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return compressed;
}

} // namespace

QByteArray gzip(const QByteArray &plain)
{
    // The second call returns the empty array that ends the stream.
    bool handed_out = false;
    return deflate_gzip([&] {
        if (handed_out)
            return QByteArray();
        handed_out = true;
        return plain;
    });
}

QByteArray gzip_of_blanks(qint64 inflated_size)
{
    constexpr qint64 chunk_size = 1 << 20;
    const QByteArray blanks(chunk_size, ' ');
    qint64 left = inflated_size;
    return deflate_gzip([&] {
        // For 2,500,000 blanks the chunks are 1,048,576, 1,048,576 and 402,848 bytes, then an
        // empty one.
        const qint64 n = std::min(left, chunk_size);
        left -= n;
        return blanks.left(static_cast<int>(n));
    });
}

} // namespace site_double
