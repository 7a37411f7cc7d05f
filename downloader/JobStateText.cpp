#include "JobStateText.h"

QString job_state_text(const Worker::Row &row)
{
    switch (row.job.state) {
    case DownloadJob::State::Waiting:
        return row.retry_note.isEmpty() ? QStringLiteral("等待")
                                        : QStringLiteral("等待：%1").arg(row.retry_note);
    case DownloadJob::State::Running: {
        if (!row.retry_note.isEmpty())
            return QStringLiteral("下载中：%1").arg(row.retry_note);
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
        // Also a failure that is not stored yet says so.
        return row.retry_note.isEmpty()
            ? QStringLiteral("失败：%1").arg(row.job.reason)
            : QStringLiteral("失败：%1；%2").arg(row.job.reason, row.retry_note);
    }
    return {};
}
