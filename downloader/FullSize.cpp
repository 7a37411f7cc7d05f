#include "FullSize.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#endif

QString give_full_size(QFile &file, qint64 size)
{
#ifdef Q_OS_UNIX
    if (file.size() < size) {
        const int result = posix_fallocate(file.handle(), 0, size);
        // A file system without reservations (some network ones) only takes the length.
        if (result != 0 && result != EOPNOTSUPP && result != EINVAL)
            return QString::fromLocal8Bit(std::strerror(result));
    }
#endif
    if (file.size() != size && !file.resize(size))
        return file.errorString();
    return {};
}
