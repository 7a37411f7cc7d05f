/*
 * Checks how mp4_shape sorts bytes into Whole, Broken or NotMp4. The builders put together small
 * files in memory, some with true sizes and some with false ones, and one table pairs each file
 * with the shape expected of it. Each row is read through a read-only buffer, so nothing touches
 * the disk.
 */
#include "Mp4Boxes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

namespace {

// The stored size is big-endian and counts the 8 header bytes too: a payload of 100 is written as
// 108. Exactly four characters of type are copied, so it must have that many.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size() + 8),
                          reinterpret_cast<uchar *>(header.data()));
    header.replace(4, 4, type, 4);
    return header + payload;
}

// A box whose header says size, whatever its payload.
QByteArray box_claiming(quint32 size, const char *type, const QByteArray &payload)
{
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(size, reinterpret_cast<uchar *>(header.data()));
    header.replace(4, 4, type, 4);
    return header + payload;
}

// A box with a 64-bit size field that says size.
QByteArray large_box(quint64 size, const char *type, const QByteArray &payload)
{
    // A 1 in the 32-bit field says that the real size follows the type. The header is then 16
    // bytes, and size must count them: 16 + 5000 for 5000 bytes of media.
    QByteArray header = box_claiming(1, type, QByteArray(8, '\0'));
    qToBigEndian<quint64>(size, reinterpret_cast<uchar *>(header.data() + 8));
    return header + payload;
}

// The length is given because the literal holds zero bytes, where a plain conversion would stop.
const QByteArray ftyp = box("ftyp", QByteArray("isom\0\0\x02\0isomiso2", 16));
const QByteArray moov = box("moov", QByteArray(100, 'm'));
const QByteArray mdat = box("mdat", QByteArray(5000, 'd'));

Mp4Shape shape_of(const QByteArray &bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    return mp4_shape(file);
}

} // namespace

TEST(Mp4BoxesTest, AnMp4IsWholeOnlyWhenItsBoxesAddUpAndOneIsTheIndex)
{
    const QByteArray whole = ftyp + moov + mdat;
    struct Case {
        const char *name;
        QByteArray bytes;
        Mp4Shape shape;
    };
    // The first box decides NotMp4, even when all sizes add up; behind a leading ftyp, the flaws
    // here give Broken. The sizes 7 and 15 are one less than the two headers, 8 and 16. In the
    // "tail" row the free box claims 9 bytes and so takes the "t", leaving three bytes, too few
    // for a header.
    const Case cases[] = {
        {"index before the media", whole, Mp4Shape::Whole},
        {"index after the media", ftyp + mdat + moov, Mp4Shape::Whole},
        {"a last box of size 0 runs to the end", ftyp + moov + box_claiming(0, "mdat", "media"),
         Mp4Shape::Whole},
        {"a 64-bit size", ftyp + moov + large_box(16 + 5000, "mdat", QByteArray(5000, 'd')),
         Mp4Shape::Whole},
        {"cut short in the media", whole.left(whole.size() - 1), Mp4Shape::Broken},
        {"cut short in the index", (ftyp + mdat + moov).left(ftyp.size() + mdat.size() + 50),
         Mp4Shape::Broken},
        {"cut inside a box's header", whole + QByteArray("\0\0", 2), Mp4Shape::Broken},
        {"cut inside a 64-bit size", ftyp + moov + large_box(100, "mdat", {}).left(12),
         Mp4Shape::Broken},
        {"bytes past the last box", whole + box("free", "x").left(8) + "tail", Mp4Shape::Broken},
        {"no index", ftyp + mdat, Mp4Shape::Broken},
        {"a box smaller than its header", ftyp + moov + box_claiming(7, "free", "") + mdat,
         Mp4Shape::Broken},
        {"a 64-bit size smaller than its header", ftyp + moov + large_box(15, "mdat", "") + mdat,
         Mp4Shape::Broken},
        {"a 64-bit size past the end", ftyp + moov + large_box(1ULL << 62, "mdat", "d"),
         Mp4Shape::Broken},
        {"the type box claims more than the file", box_claiming(4096, "ftyp", "isom"),
         Mp4Shape::Broken},
        {"no MP4: another first box", moov + ftyp + mdat, Mp4Shape::NotMp4},
        {"no MP4: text", "just some text, not a video", Mp4Shape::NotMp4},
        {"no MP4: shorter than a box header", "ftyp", Mp4Shape::NotMp4},
        {"no MP4: empty", {}, Mp4Shape::NotMp4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shape_of(c.bytes), c.shape) << c.name;
}
