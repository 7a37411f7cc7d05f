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
    // Processor time, user and system, the child used.
    std::chrono::nanoseconds cpu{0};
    // The child's own peak memory (VmHWM) as last read while it ran, when watched; the
    // system's max RSS of a spawned child also counts the parent's memory at the spawn.
    qint64 peak_rss_kib = 0;
    // Standard output and error together.
    QByteArray output;

    // The value of the first "name=value" line of the output.
    std::optional<qint64> reported(const QByteArray &name) const;
};

enum class MemoryWatch { Off, On };

// Spawns the program with the arguments and this process's environment and waits for it;
// with the memory watched, it reads the child's peak memory every few milliseconds.
// Throws std::runtime_error when it cannot be started.
ChildRun run_child(const QString &program, const QStringList &arguments = {},
                   MemoryWatch memory = MemoryWatch::Off);
