#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One run of a program as a whole process, measured from just before it is spawned to
// just after it has been reaped.
struct ChildRun {
    std::chrono::steady_clock::time_point spawned;
    std::chrono::nanoseconds wall{0};
    int exit_code = -1;
    // The child's peak memory (max RSS), as the system counted it when reaping it.
    qint64 max_rss_kib = 0;
    // Standard output and error together.
    QByteArray output;

    // The value of the first "name=value" line of the output.
    std::optional<qint64> reported(const QByteArray &name) const;
};

// Spawns the program with the arguments and this process's environment and waits for it.
// Throws std::runtime_error when it cannot be started.
ChildRun run_child(const QString &program, const QStringList &arguments = {});
