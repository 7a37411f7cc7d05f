/*
 * Both checks return silently when the value passes and throw at the first rule it breaks.
 */
#include "JobRules.h"

#include <QUrl>

#include <stdexcept>

void check_job_url(const QString &url)
{
    if (url.isEmpty())
        throw std::invalid_argument("没有下载地址：缺少 /d 网址。");
    const QUrl parsed(url);
    if (!parsed.isValid()
        || (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        throw std::invalid_argument(
            QStringLiteral("下载地址不是 http 或 https 网址：%1").arg(url).toStdString());
}

void check_job_file_name(const QString &file_name)
{
    if (file_name.isEmpty())
        throw std::invalid_argument("没有文件名：缺少 /f 文件名。");
    // Both slashes are refused on every platform.
    if (file_name.contains(QLatin1Char('/')) || file_name.contains(QLatin1Char('\\'))
        || file_name == QLatin1String(".") || file_name == QLatin1String(".."))
        throw std::invalid_argument(
            QStringLiteral("文件名里不能有文件夹：%1").arg(file_name).toStdString());
}
