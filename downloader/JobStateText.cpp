/*
 * Builds the row's text from the job's state and, while it runs, from the byte counts and speed; a
 * retry note takes the place of the progress figures.
 */
#include "JobStateText.h"

QString byte_size_text(double bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(static_cast<qint64>(bytes));
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = bytes / 1024;
    int unit = 0;
    // Stopping at 3 keeps the index inside units: 5000 TB stays in TB.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Two decimals below 10, else one: 1536 bytes give "1.50 KB", 15360 give "15.0 KB".
    return QStringLiteral("%1 %2")
        .arg(value, 0, 'f', value < 10 ? 2 : 1)
        .arg(QLatin1String(units[unit]));
}

QString job_state_text(const Worker::Row &row)
{
    switch (row.job.state) {
    case DownloadJob::State::Waiting:
        return row.retry_note.isEmpty() ? QStringLiteral("等待")
                                        : QStringLiteral("等待：%1").arg(row.retry_note);
    case DownloadJob::State::Running: {
        if (!row.retry_note.isEmpty())
            return QStringLiteral("下载中：%1").arg(row.retry_note);
        // An unknown (-1) or zero length shows the bytes received, which also avoids dividing by
        // zero. Integer division rounds down: 999 of 1000 bytes show 99%.
        const QString done = row.expected > 0
            ? QStringLiteral("%1%").arg(row.received * 100 / row.expected)
            : byte_size_text(static_cast<double>(row.received));
        return QStringLiteral("下载中 %1（%2/秒）").arg(done, byte_size_text(row.speed));
    }
    case DownloadJob::State::Done:
        return row.job.saved_as == row.job.file_name
            ? QStringLiteral("完成")
            : QStringLiteral("完成，另存为 %1").arg(row.job.saved_as);
    case DownloadJob::State::Failed:
        return QStringLiteral("失败：%1").arg(row.job.reason);
    }
    return {};
}
