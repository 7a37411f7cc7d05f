/*
 * Reads the arguments in one pass, filling the job's fields as switches turn up, and checks
 * address, folder and file name only after the last one. The first problem throws, so no
 * half-filled job is returned.
 */
#include "IdmCommandLine.h"

#include "JobRules.h"

#include <QDir>
#include <QSet>

#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

} // namespace

DownloadJob job_from_idm_arguments(const QStringList &arguments)
{
    DownloadJob job;
    QSet<QString> seen;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        const QString name = argument->toLower();
        // Compared in lower case, so "/D" after "/d" counts as a repeat.
        if (seen.contains(name))
            refuse(QStringLiteral("参数 %1 出现了两次。").arg(*argument));
        seen.insert(name);

        // Stays null for /n and /a, which take no value.
        QString *value = nullptr;
        if (name == QLatin1String("/d"))
            value = &job.url;
        else if (name == QLatin1String("/p"))
            value = &job.folder;
        else if (name == QLatin1String("/f"))
            value = &job.file_name;
        else if (name != QLatin1String("/n") && name != QLatin1String("/a"))
            refuse(QStringLiteral("不认识的参数“%1”。能用的参数：/d 网址 /p 文件夹 /f 文件名 /n /a")
                       .arg(*argument));

        if (value) {
            // The value is taken as it stands, even when it begins with "/" like a path.
            if (std::next(argument) == arguments.end())
                refuse(QStringLiteral("参数 %1 后面缺少内容。").arg(*argument));
            *value = *++argument;
        }
    }
    check_job_url(job.url);
    // Must come before the path is made absolute: QDir takes an empty path as the current folder.
    if (job.folder.isEmpty())
        refuse(QStringLiteral("没有保存的文件夹：缺少 /p 文件夹。"));
    check_job_file_name(job.file_name);
    job.folder = QDir::cleanPath(QDir(job.folder).absolutePath());
    return job;
}
