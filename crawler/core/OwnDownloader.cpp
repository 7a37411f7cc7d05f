/*
 * Tells the program's own downloader from IDM by a worker program in the same folder, and turns
 * the way a downloader process ended into nothing or a sentence for the user. Both functions work
 * from their arguments alone and keep no state; only the first looks at the disk.
 */
#include "OwnDownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString own_prefix = QStringLiteral("自带下载器：");

// More than any reason the downloader gives; the rest of a longer text is cut off, since it
// ends up in a box.
constexpr int longest_reason = 400;

QString worker_file_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("QuorlenDownloader.exe");
#else
    return QStringLiteral("QuorlenDownloader");
#endif
}

} // namespace

bool is_own_downloader(const QString &idm_path)
{
    const QFileInfo idm(idm_path);
    return idm.isFile() && QFileInfo(idm.dir(), worker_file_name()).isFile();
}

std::optional<QString> own_downloader_refusal(QProcess::ExitStatus exit_status, int exit_code,
                                              const QByteArray &standard_error)
{
    if (exit_status == QProcess::NormalExit && exit_code == 0)
        return std::nullopt;
    // Tested before standard error is read: after a crash the exit code has no meaning, so it must
    // not reach the sentence below.
    if (exit_status == QProcess::CrashExit)
        return QStringLiteral("自带下载器意外退出，没有收下这个视频");
    QStringList reasons;
    // Trimming also drops the "\r" of Windows line ends. The lines "自带下载器：磁盘已满" and "请清理" become
    // "磁盘已满 请清理".
    for (QString line : QString::fromUtf8(standard_error).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(own_prefix))
            line = line.mid(own_prefix.size()).trimmed();
        if (!line.isEmpty())
            reasons.append(line);
    }
    const QString reason = reasons.join(QLatin1Char(' '));
    if (reason.isEmpty())
        return QStringLiteral("自带下载器没有收下这个视频（退出代码 %1）").arg(exit_code);
    return QStringLiteral("自带下载器没有收下这个视频：%1")
        .arg(reason.size() > longest_reason ? reason.left(longest_reason) + QStringLiteral("…")
                                            : reason);
}
