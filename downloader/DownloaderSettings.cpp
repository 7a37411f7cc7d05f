#include "DownloaderSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace {

struct Setting {
    const char *key;
    int Worker::Options::*number;
    int largest;
    // What the number makes the downloader do, %1 the number.
    const char *meaning;
};

const Setting settings[] = {
    {"videos_at_once", &Worker::Options::parallel_transfers, 16, "同时最多下载 %1 个视频"},
    {"connections_per_video", &Worker::Options::connections_per_video, 16,
     "每个视频最多用 %1 个连接"},
    {"connections_per_server", &Worker::Options::connections_per_server, 64,
     "每个服务器最多用 %1 个连接"},
};

QString meaning(const Setting &setting, const Worker::Options &options)
{
    return QString::fromUtf8(setting.meaning).arg(options.*setting.number);
}

// A line for a file that is there but cannot be read: every number stays the downloader's own.
QString unreadable(const QString &path, const Worker::Options &options)
{
    QStringList used;
    for (const Setting &setting : settings)
        used.append(meaning(setting, options));
    return QStringLiteral("无法读取下载器设置文件 %1：%2。")
        .arg(QDir::toNativeSeparators(path), used.join(QStringLiteral("，")));
}

} // namespace

QString downloader_settings_path(const QString &queue_folder)
{
    return QDir(queue_folder).filePath(QStringLiteral("downloader.ini"));
}

QStringList read_downloader_settings(const QString &queue_folder, Worker::Options &options)
{
    const QString path = downloader_settings_path(queue_folder);
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    if (!file.isFile() || !file.isReadable())
        return {unreadable(path, options)};
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (ini.status() == QSettings::AccessError)
        return {unreadable(path, options)};
    QStringList problems;
    for (const Setting &setting : settings) {
        const QString key = QString::fromLatin1(setting.key);
        // A value with a comma in it reads as a list.
        const QString value = ini.value(key).toStringList().join(QLatin1Char(',')).trimmed();
        if (value.isEmpty())
            continue;
        bool whole = false;
        const int number = value.toInt(&whole);
        if (whole && number >= 1 && number <= setting.largest) {
            options.*setting.number = number;
            continue;
        }
        problems.append(QStringLiteral("下载器设置 %1 应是 1 到 %2 的整数，不是“%3”：%4。")
                            .arg(key)
                            .arg(setting.largest)
                            .arg(value, meaning(setting, options)));
    }
    return problems;
}
