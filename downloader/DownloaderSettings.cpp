#include "DownloaderSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

struct Setting {
    const char *key;
    int Worker::Options::*number;
    int largest;
    // What the number makes the downloader do, %1 the number.
    const char *meaning;
};

const std::array<Setting, 3> settings{{
    {"videos_at_once", &Worker::Options::parallel_transfers, 16, "同时最多下载 %1 个视频"},
    {"connections_per_video", &Worker::Options::connections_per_video, 16,
     "每个视频最多用 %1 个连接"},
    {"connections_per_server", &Worker::Options::connections_per_server, 64,
     "每个服务器最多用 %1 个连接"},
}};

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

// Qt 5's reader takes the byte-order mark that Notepad may put before the first line for a
// part of the first key.
QString without_byte_order_mark(const QString &key)
{
    for (const QString &mark : {QString(QChar(0xFEFF)), QString::fromLatin1("\xEF\xBB\xBF")}) {
        if (key.startsWith(mark))
            return key.mid(mark.size());
    }
    return key;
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
    // The file is read here, and its state known only then.
    const QStringList keys = ini.allKeys();
    if (ini.status() == QSettings::AccessError)
        return {unreadable(path, options)};
    QStringList problems;
    // Lines without "=" (a comment after "#" among them) are left out by the reader.
    if (ini.status() == QSettings::FormatError)
        problems.append(QStringLiteral("下载器设置文件 %1 里有读不懂的行，没有用上："
                                       "每行应是“名字=数字”，说明写在“;”后面。")
                            .arg(QDir::toNativeSeparators(path)));
    // Each setting's key as written, known whatever its case, as Windows knows file names.
    std::array<QString, settings.size()> written;
    QStringList unknown;
    for (const QString &key : keys) {
        const QString name = without_byte_order_mark(key);
        const auto setting =
            std::find_if(settings.begin(), settings.end(), [&name](const Setting &setting) {
                return name.compare(QLatin1String(setting.key), Qt::CaseInsensitive) == 0;
            });
        if (setting == settings.end())
            unknown.append(name);
        else
            written[static_cast<size_t>(std::distance(settings.begin(), setting))] = key;
    }
    for (size_t index = 0; index < settings.size(); ++index) {
        if (written[index].isEmpty())
            continue;
        const Setting &setting = settings[index];
        // A value with a comma in it reads as a list.
        const QString value =
            ini.value(written[index]).toStringList().join(QLatin1Char(',')).trimmed();
        if (value.isEmpty())
            continue;
        bool whole = false;
        const int number = value.toInt(&whole);
        if (whole && number >= 1 && number <= setting.largest) {
            options.*setting.number = number;
            continue;
        }
        problems.append(QStringLiteral("下载器设置 %1 应是 1 到 %2 的整数，不是“%3”：%4。")
                            .arg(QLatin1String(setting.key))
                            .arg(setting.largest)
                            .arg(value, meaning(setting, options)));
    }
    for (const QString &key : unknown)
        problems.append(QStringLiteral("下载器设置文件里的 %1 不是下载器的设置，没有用上："
                                       "它只认 videos_at_once、connections_per_video 和 "
                                       "connections_per_server。")
                            .arg(key));
    return problems;
}
