/*
 * Puts a job's rate, remaining time and state into the short Chinese texts of its table row. The
 * functions keep no state; the state text is chosen by the job's state first and its retry note
 * second.
 */
#include "JobStateText.h"

QString speed_text(double bytes_per_second)
{
    return byte_size_text(bytes_per_second) + QStringLiteral("/秒");
}

QString time_left_text(qint64 seconds)
{
    // Units are cut off, not rounded: 59 gives 59秒, 185 gives 3分05秒, and 7559 gives 2小时05分, its
    // last 59 seconds dropped.
    if (seconds < 60)
        return QStringLiteral("%1秒").arg(seconds);
    const auto two_digits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
    };
    if (seconds < 3600)
        return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(two_digits(seconds % 60));
    return QStringLiteral("%1小时%2分").arg(seconds / 3600).arg(two_digits(seconds % 3600 / 60));
}

QString job_state_text(const Worker::Row &row)
{
    switch (row.job.state) {
    case DownloadJob::State::Waiting:
        return row.retry_note.isEmpty() ? QStringLiteral("等待")
                                        : QStringLiteral("等待：%1").arg(row.retry_note);
    case DownloadJob::State::Running:
        return row.retry_note.isEmpty() ? QStringLiteral("下载中")
                                        : QStringLiteral("下载中：%1").arg(row.retry_note);
    case DownloadJob::State::Done:
        // The name on the disk is told only when it differs from the one asked for.
        return row.job.saved_as == row.job.file_name
            ? QStringLiteral("完成")
            : QStringLiteral("完成，另存为 %1").arg(row.job.saved_as);
    case DownloadJob::State::Failed:
        // Also a failure that is not stored yet says so.
        return row.retry_note.isEmpty()
            ? QStringLiteral("失败：%1").arg(row.job.reason)
            : QStringLiteral("失败：%1；%2").arg(row.job.reason, row.retry_note);
    }
    // Reached only by a value that is none of the four states.
    return {};
}
