/*
 * Settles the values a run is configured with. Each address falls through its sources until one
 * gives text, while the wait comes from the ini file or the default. An unusable wait is replaced
 * with a console line, not reported to the caller.
 */
#include "SiteSettings.h"

#include "Console.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString read_setting(const char *environment_variable, const QString &key, const QString &ini_path,
                     const QString &build_default)
{
    QString value = qEnvironmentVariable(environment_variable).trimmed();
    // The file is consulted only when the environment gave nothing; a variable holding only blanks
    // was trimmed to empty above and counts as unset.
    if (value.isEmpty() && QFileInfo::exists(ini_path))
        value = QSettings(ini_path, QSettings::IniFormat).value(key).toString().trimmed();
    if (value.isEmpty())
        value = build_default;

    // Done after the source is chosen, so the build's default is treated the same way. A value of
    // just "/" becomes empty, which names_a_site() takes as no address.
    if (value.endsWith('/')) {
        value.chop(1);
        console::write_line(QStringLiteral("设置 %1 末尾的“/”已去掉：%2").arg(key, value));
    }
    return value;
}

std::chrono::minutes read_network_wait(const QString &ini_path)
{
    // Taken from the struct's own initializer, so the default is set in one place, the header.
    const std::chrono::minutes default_wait = SiteSettings().network_wait;
    if (!QFileInfo::exists(ini_path))
        return default_wait;
    const QString key = QStringLiteral("network_wait_minutes");
    const QString value = QSettings(ini_path, QSettings::IniFormat).value(key).toString().trimmed();
    if (value.isEmpty())
        return default_wait;
    bool whole = false;
    const int minutes = value.toInt(&whole);
    // toInt clears whole for "1.5", for words and for a number too big for int; "0" parses and is
    // stopped by the lower bound.
    if (!whole || minutes < 1) {
        console::write_line(QStringLiteral("设置 %1 应是分钟数（1 或更大的整数），不是“%2”："
                                           "网络中断时等待 %3 分钟。")
                                .arg(key, value)
                                .arg(default_wait.count()));
        return default_wait;
    }
    return std::chrono::minutes(minutes);
}

} // namespace

SiteSettings SiteSettings::load(const QString &ini_folder)
{
    const QString ini_path = SiteSettings::ini_path(ini_folder);
    // The values are matched to the fields by position, so this order must follow the declaration
    // order in SiteSettings.
    return {read_setting("QUORLEN_COURSE_SITE_BASE", QStringLiteral("course_site_base"), ini_path,
                         QStringLiteral(QUORLEN_DEFAULT_COURSE_SITE_BASE)),
            read_setting("QUORLEN_VIDEO_SERVICE_BASE", QStringLiteral("video_service_base"),
                         ini_path, QStringLiteral(QUORLEN_DEFAULT_VIDEO_SERVICE_BASE)),
            read_network_wait(ini_path)};
}

QString SiteSettings::ini_path(const QString &ini_folder)
{
    return QDir(ini_folder).filePath(QStringLiteral("quorlen.ini"));
}
