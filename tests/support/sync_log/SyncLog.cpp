// Loaded into a program with LD_PRELOAD, this library writes a line for each sync and each
// rename the program asks the system for, in the order asked, to the file named by
// QUORLEN_SYNC_LOG: "sync <path>", "rename <from> <to>". So a test sees, from outside the
// program, whether a file's bytes were synced before it took its name. Only system calls are
// used here, none of the calls it stands in for.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

void log_line(const std::string &line)
{
    const char *log = std::getenv("QUORLEN_SYNC_LOG");
    if (log == nullptr)
        return;
    const int saved_errno = errno;
    const int descriptor = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        const std::string text = line + '\n';
        // One write of a line to a file opened for appending lands whole.
        [[maybe_unused]] const ssize_t written = ::write(descriptor, text.data(), text.size());
        ::close(descriptor);
    }
    errno = saved_errno;
}

std::string path_of(int descriptor)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length < 0 ? std::string("?") : std::string(target, static_cast<size_t>(length));
}

template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fsync(int descriptor)
{
    static const auto real = next<int (*)(int)>("fsync");
    log_line("sync " + path_of(descriptor));
    return real(descriptor);
}

int fdatasync(int descriptor)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    log_line("sync " + path_of(descriptor));
    return real(descriptor);
}

int rename(const char *from, const char *to) noexcept
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    log_line(std::string("rename ") + from + ' ' + to);
    return real(from, to);
}

int renameat2(int from_folder, const char *from, int to_folder, const char *to,
              unsigned flags) noexcept
{
    static const auto real =
        next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    log_line(std::string("rename ") + from + ' ' + to);
    return real(from_folder, from, to_folder, to, flags);
}

int link(const char *from, const char *to) noexcept
{
    static const auto real = next<int (*)(const char *, const char *)>("link");
    log_line(std::string("rename ") + from + ' ' + to);
    return real(from, to);
}
}
