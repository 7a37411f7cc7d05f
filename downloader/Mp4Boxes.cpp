/*
 * Walks a file's top-level boxes from offset 0, each header giving the distance to the next, and
 * judges from that walk whether an MP4 is whole. box_at decodes one header, and mp4_shape adds up
 * the sizes and looks for the index. Contents are skipped by seeking, so the cost grows with the
 * number of boxes, not with the file's length.
 */
#include "Mp4Boxes.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 header_bytes = 8;
constexpr qint64 large_header_bytes = 16;

// The box's header at offset: its type and its whole size (header included), which may reach
// past the file's end; size -1 when the header itself is cut off or names a size smaller
// than itself.
struct BoxHeader {
    QByteArray type;
    qint64 size = -1;
};

BoxHeader box_at(QIODevice &file, qint64 offset, qint64 file_size)
{
    BoxHeader box;
    if (file_size - offset < header_bytes || !file.seek(offset))
        return box;
    const QByteArray header = file.read(header_bytes);
    if (header.size() != header_bytes)
        return box;
    const auto *raw = reinterpret_cast<const uchar *>(header.constData());
    box.type = header.mid(4, 4);
    const quint32 size = qFromBigEndian<quint32>(raw);
    if (size == 0) {
        box.size = file_size - offset;
    } else if (size == 1) {
        const QByteArray large = file.read(header_bytes);
        if (large.size() != header_bytes)
            return box;
        const quint64 large_size =
            qFromBigEndian<quint64>(reinterpret_cast<const uchar *>(large.constData()));
        // A size beyond qint64 would turn negative in the cast; held at the maximum, it still
        // reaches past the file's end and counts as Broken.
        if (large_size >= large_header_bytes)
            box.size = static_cast<qint64>(
                std::min<quint64>(large_size, std::numeric_limits<qint64>::max()));
    } else if (size >= header_bytes) {
        box.size = size;
    }
    return box;
}

} // namespace

Mp4Shape mp4_shape(QIODevice &file)
{
    const qint64 file_size = file.size();
    if (file_size == 0)
        return Mp4Shape::NotMp4;
    qint64 offset = 0;
    bool has_index = false;
    while (offset < file_size) {
        const BoxHeader box = box_at(file, offset, file_size);
        if (offset == 0 && box.type != "ftyp")
            return Mp4Shape::NotMp4;
        // Compared with the bytes left, not added to offset first, which could overflow for a huge
        // size. A size that passes is at least 8, so the walk moves forward each time and ends.
        if (box.size < 0 || box.size > file_size - offset)
            return Mp4Shape::Broken;
        has_index = has_index || box.type == "moov";
        offset += box.size;
    }
    return offset == file_size && has_index ? Mp4Shape::Whole : Mp4Shape::Broken;
}
