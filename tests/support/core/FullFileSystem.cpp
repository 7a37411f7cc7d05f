#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

FullFileSystem::FullFileSystem(const QString &folder)
    : folder_(folder), filler_(folder + QStringLiteral("/filler"))
{
#ifdef Q_OS_LINUX
    // Room for the few small files a test puts there before it fills the rest.
    mounted_ = QDir().mkpath(folder)
        && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   "size=256k,mode=0755")
            == 0;
#endif
}

FullFileSystem::~FullFileSystem()
{
#ifdef Q_OS_LINUX
    // Detached at once, even while a program still has a file open there.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
#endif
}

bool FullFileSystem::fill(qint64 room_left)
{
#ifdef Q_OS_LINUX
    if (!mounted_)
        return false;
    const int descriptor =
        ::open(QFile::encodeName(filler_).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0)
        return false;
    const QByteArray block(4096, 'f');
    // Whole blocks, then what is left of the last one, until nothing more goes in.
    for (qsizetype size = block.size(); size > 0;) {
        if (::write(descriptor, block.constData(), static_cast<size_t>(size)) < 0)
            size = errno == ENOSPC ? size / 2 : 0;
    }
    const bool full = errno == ENOSPC;
    ::close(descriptor);
    return full && QFile::resize(filler_, qMax<qint64>(QFileInfo(filler_).size() - room_left, 0));
#else
    return false;
#endif
}

void FullFileSystem::make_room()
{
    QFile::remove(filler_);
}
