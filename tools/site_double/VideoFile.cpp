#include "VideoFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>

namespace site_double {

namespace {

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
}

} // namespace

QByteArray VideoFile::etag() const
{
    return validator == Validator::ETag ? '"' + digest(bytes) + '"' : QByteArray();
}

QByteArray VideoFile::last_modified() const
{
    if (validator != Validator::LastModified)
        return {};
    // A date of its own for every version, as a server's file gets when it is replaced.
    const qint64 seconds = 1500000000 + digest(bytes).left(7).toLongLong(nullptr, 16);
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC),
                  QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace site_double
