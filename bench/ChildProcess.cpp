/*
 * Runs a program to its end as a separate process and gathers its times, exit code, output and, on
 * request, peak memory. run_child sends the child's output to a temporary file, spawns it and
 * reaps it with wait4, which also delivers its processor time. When memory is watched, the wait
 * becomes a polling loop that reads /proc between attempts. The output is read back only after the
 * reaping, and reported() can then pick numbers out of it.
 */
#include "ChildProcess.h"

#include <QFile>
#include <QTemporaryFile>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char **environ;

std::optional<qint64> ChildRun::reported(const QByteArray &name) const
{
    const QByteArray prefix = name + '=';
    for (const QByteArray &line : output.split('\n')) {
        bool ok = false;
        const qint64 value =
            line.startsWith(prefix) ? line.mid(prefix.size()).trimmed().toLongLong(&ok) : 0;
        // A matching line whose value is no number is passed over: "n=abc" followed by "n=12"
        // gives 12.
        if (ok)
            return value;
    }
    return std::nullopt;
}

namespace {

// The VmHWM line of /proc/<pid>/status, in KiB; 0 once the process has gone.
qint64 peak_rss_kib_of(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmHWM:    5120 kB" this cuts the six-character label, trims, and takes the part
        // before the space: 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

ChildRun run_child(const QString &program, const QStringList &arguments, MemoryWatch memory)
{
    // The output goes to a file, not a pipe: nothing has to be read while the clock runs.
    QTemporaryFile output;
    if (!output.open())
        throw std::runtime_error("cannot create a file for the child's output");

    // These arrays own the text argv points into, so they are filled before any pointer is taken
    // and must outlive the spawn.
    std::vector<QByteArray> argument_bytes{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        argument_bytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(argument_bytes.size() + 1);
    for (QByteArray &argument : argument_bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.handle(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.handle(), STDERR_FILENO);

    ChildRun run;
    pid_t pid = 0;
    run.spawned = std::chrono::steady_clock::now();
    const int spawn_error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0)
        throw std::runtime_error("cannot start " + program.toStdString() + ": "
                                 + std::strerror(spawn_error));

    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs; without it the call blocks.
    const int options = memory == MemoryWatch::On ? WNOHANG : 0;
    for (;;) {
        const pid_t reaped = wait4(pid, &status, options, &usage);
        if (reaped == pid)
            break;
        if (reaped < 0 && errno != EINTR)
            throw std::runtime_error("lost the child " + program.toStdString());
        if (reaped == 0) {
            // The maximum keeps the last good reading when the child ends between the two calls
            // and the read yields 0.
            run.peak_rss_kib = std::max(run.peak_rss_kib, peak_rss_kib_of(pid));
            usleep(2000);
        }
    }
    run.wall = std::chrono::steady_clock::now() - run.spawned;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpu = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);

    QFile written(output.fileName());
    if (written.open(QIODevice::ReadOnly))
        run.output = written.readAll();
    return run;
}
