#include "CrashSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

namespace {

// The system's text for its last error.
QString last_error_text()
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = QString::fromWCharArray(text, static_cast<int>(length)).trimmed();
    LocalFree(text);
    return message;
}

// The path as Windows' own functions take it: with backslashes, and past 259 characters
// with the prefix that lifts that limit, as Qt's file functions add it themselves.
std::wstring native_path(const QString &path)
{
    QString native = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (native.size() >= MAX_PATH) {
        if (native.startsWith(QLatin1String("\\\\")))
            native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
        else
            native = QStringLiteral("\\\\?\\") + native;
    }
    return native.toStdWString();
}

} // namespace

bool sync_to_disk(QFileDevice &file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return file.flush() && handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

// NTFS keeps a folder's entries in its journal, written before the rename counts as done.
bool sync_folder(const QString & /*folder*/)
{
    return true;
}

RenameResult rename_without_replacing(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken, and without
    // MOVEFILE_COPY_ALLOWED it never copies.
    if (MoveFileExW(native_path(from).c_str(), native_path(to).c_str(), 0))
        return {RenameResult::Kind::Renamed, {}};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return {RenameResult::Kind::NameTaken, {}};
    return {RenameResult::Kind::Failed, last_error_text()};
}

#else

bool sync_to_disk(QFileDevice &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool sync_folder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

RenameResult rename_without_replacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return {RenameResult::Kind::Renamed, {}};
    // A file system that cannot rename so still links: the link fails on a taken name.
    if (errno != EINVAL && errno != ENOSYS) {
        if (errno == EEXIST)
            return {RenameResult::Kind::NameTaken, {}};
        return {RenameResult::Kind::Failed, QString::fromLocal8Bit(std::strerror(errno))};
    }
#endif
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST)
            return {RenameResult::Kind::NameTaken, {}};
        return {RenameResult::Kind::Failed, QString::fromLocal8Bit(std::strerror(errno))};
    }
    // Both names now hold the video; the next worker finds it under its new one.
    ::unlink(source.constData());
    return {RenameResult::Kind::Renamed, {}};
}

#endif

QString write_whole_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never written in place: a file half old, half new is worse than the old one.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush() || !sync_to_disk(file)) {
        QString problem = file.errorString();
        file.cancelWriting();
        return problem;
    }
    if (!file.commit())
        return file.errorString();
    // The name itself must outlast a power cut, or the file is as good as not written.
    if (!sync_folder(QFileInfo(path).absolutePath()))
        return QStringLiteral("文件夹的内容没能写到磁盘上");
    return {};
}
