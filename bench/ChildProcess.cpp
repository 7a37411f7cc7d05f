#include "ChildProcess.h"

#include <QFile>
#include <QTemporaryFile>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
        if (ok)
            return value;
    }
    return std::nullopt;
}

ChildRun run_child(const QString &program, const QStringList &arguments)
{
    // The output goes to a file, not a pipe: nothing has to be read while the clock runs.
    QTemporaryFile output;
    if (!output.open())
        throw std::runtime_error("cannot create a file for the child's output");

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
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost the child " + program.toStdString());
    }
    run.wall = std::chrono::steady_clock::now() - run.spawned;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.max_rss_kib = usage.ru_maxrss;

    QFile written(output.fileName());
    if (written.open(QIODevice::ReadOnly))
        run.output = written.readAll();
    return run;
}
