#include "FullFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN

FullFile::FullFile(const QString &path)
{
    // Others may still open the file for reading and writing; only their writes fail.
    handle_ = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                          GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    OVERLAPPED from_the_start{};
    refuses_writes_ = LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                 MAXDWORD, MAXDWORD, &from_the_start);
    if (refuses_writes_ && !lock_refuses_appending(path)) {
        // Wine keeps such locks without enforcing them: the file is not full after all.
        UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &from_the_start);
        refuses_writes_ = false;
    }
}

bool FullFile::lock_refuses_appending(const QString &path) const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size))
        return false;
    // Opened as the program opens its record.
    QFile appender(path);
    if (!appender.open(QIODevice::Append | QIODevice::Text))
        return true;
    const bool appended = appender.write("x", 1) == 1 && appender.flush();
    appender.close();
    if (appended) {
        // The probe's byte goes again: the file is left as it was found.
        SetFilePointerEx(handle_, size, nullptr, FILE_BEGIN);
        SetEndOfFile(handle_);
    }
    return !appended;
}

FullFile::~FullFile()
{
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    if (refuses_writes_) {
        OVERLAPPED from_the_start{};
        UnlockFileEx(handle_, 0, MAXDWORD, MAXDWORD, &from_the_start);
    }
    CloseHandle(handle_);
}

#else

FullFile::FullFile(const QString &path)
{
    if (getrlimit(RLIMIT_FSIZE, &previous_limit_) != 0)
        return;
    rlimit limited = previous_limit_;
    limited.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size());
    if (limited.rlim_cur > limited.rlim_max)
        return;
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    refuses_writes_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!refuses_writes_)
        std::signal(SIGXFSZ, previous_handler_);
}

FullFile::~FullFile()
{
    if (!refuses_writes_)
        return;
    setrlimit(RLIMIT_FSIZE, &previous_limit_);
    std::signal(SIGXFSZ, previous_handler_);
}

#endif
