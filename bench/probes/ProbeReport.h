#pragma once

#include <QFile>

#include <chrono>
#include <cstdio>

// What a probe tells its starter, one "name=value" line each on standard output.
namespace probe_report {

inline void write(const char *name, long long value)
{
    std::printf("%s=%lld\n", name, value);
    std::fflush(stdout);
}

// The steady clock now, in ns: the starter's clock too, on the same machine.
inline long long steady_now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Peak resident memory of this process so far (VmHWM), in KiB; -1 when unknown. Taken
// here and not from the starter's rusage: a child spawned with vfork semantics inherits
// its parent's peak in that accounting.
inline long long peak_rss_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace probe_report
