/*
 * Derives a test video's version marks from its contents and builds small MP4 files. Both marks
 * start from one digest of the bytes, hashed anew on each call, so replaced contents show. A fixed
 * or weak tag does not follow the bytes.
 */
#include "VideoFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QtEndian>

namespace site_double {

namespace {

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
}

} // namespace

// A non-empty fixed_etag wins over validator, even over None.
QByteArray VideoFile::etag() const
{
    if (!fixed_etag.isEmpty())
        return fixed_etag;
    switch (validator) {
    case Validator::ETag:
        return '"' + digest(bytes) + '"';
    case Validator::WeakETag:
        return R"(W/"same")";
    case Validator::LastModified:
    case Validator::None:
        break;
    }
    return {};
}

// Seven hex digits reach 268435455 at most, so the dates run from 1500000000 to 1768435455
// seconds.
QByteArray VideoFile::last_modified() const
{
    if (validator != Validator::LastModified && validator != Validator::WeakETag)
        return {};
    // A date of its own for every version, as a server's file gets when it is replaced.
    const qint64 seconds = 1500000000 + digest(bytes).left(7).toLongLong(nullptr, 16);
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

QByteArray mp4_bytes(const QByteArray &media)
{
    const auto box = [](const char *type, const QByteArray &payload) {
        QByteArray header(8, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(payload.size() + 8),
                              reinterpret_cast<uchar *>(header.data()));
        header.replace(4, 4, type, 4);
        return header + payload;
    };
    QByteArray large_free(16, '\0');
    // A 32-bit size of 1 says that the real one, here 24, follows the type as 64 bits.
    qToBigEndian<quint32>(1, reinterpret_cast<uchar *>(large_free.data()));
    large_free.replace(4, 4, "free", 4);
    qToBigEndian<quint64>(16 + 8, reinterpret_cast<uchar *>(large_free.data() + 8));
    large_free += QByteArray(8, '\0');
    // The explicit 16 keeps the NUL bytes inside the literal.
    return box("ftyp", QByteArray("isom\0\0\x02\0isomiso2", 16)) + box("moov", QByteArray(64, 'm'))
        + large_free + box("mdat", media);
}

} // namespace site_double
