#include "IdmCommandLine.h"

#include <QDir>
#include <QSet>
#include <QUrl>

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
        if (seen.contains(name))
            refuse(QStringLiteral("参数 %1 出现了两次。").arg(*argument));
        seen.insert(name);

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
    if (job.url.isEmpty())
        refuse(QStringLiteral("没有下载地址：缺少 /d 网址。"));
    const QUrl url(job.url);
    if (!url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        refuse(QStringLiteral("下载地址不是 http 或 https 网址：%1").arg(job.url));
    if (job.folder.isEmpty())
        refuse(QStringLiteral("没有保存的文件夹：缺少 /p 文件夹。"));
    if (job.file_name.isEmpty())
        refuse(QStringLiteral("没有文件名：缺少 /f 文件名。"));
    if (job.file_name.contains(QLatin1Char('/')) || job.file_name.contains(QLatin1Char('\\'))
        || job.file_name == QLatin1String(".") || job.file_name == QLatin1String(".."))
        refuse(QStringLiteral("文件名里不能有文件夹：%1").arg(job.file_name));
    job.folder = QDir::cleanPath(QDir(job.folder).absolutePath());
    return job;
}
