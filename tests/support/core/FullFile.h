#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#endif

// A file that still opens but takes no more bytes while this lives, as on a full disk: a
// write to it then fails, for any user, root or administrator included.
//
// On Windows a lock on the whole file, held through a handle of its own, refuses the writes
// of every other handle. Elsewhere the process's limit on the size of the files it writes is
// set to the file's present size, with SIGXFSZ ignored, so that a write past it fails with
// EFBIG instead of ending the process; the limit holds for every file the process writes,
// but not for programs it started before. Make one only after such programs are under way,
// and end it as soon as the write has failed.
class FullFile {
public:
    explicit FullFile(const QString &path);
    ~FullFile();
    FullFile(const FullFile &) = delete;
    FullFile &operator=(const FullFile &) = delete;

    // Whether writes are refused now. Not where the system keeps a lock without enforcing it
    // (Wine): a test that needs the full file then has nothing to show.
    bool refuses_writes() const { return refuses_writes_; }

private:
    bool refuses_writes_ = false;
#ifdef Q_OS_WIN
    bool lock_refuses_appending(const QString &path) const;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    rlimit previous_limit_{};
    void (*previous_handler_)(int) = SIG_DFL;
#endif
};
