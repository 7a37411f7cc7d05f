/*
 * Checks what SiteSettings::load makes of two environment variables and of the quorlen.ini in the
 * folder it is given, down to the defaults built in. Each test of load prepares a temporary folder
 * first, and the environment or a console capture where it needs one, because load reads and
 * reports during the call. The last test leaves load aside and parses the packed ini file with
 * QSettings, so that its keys stay the ones the other tests use.
 */
#include "SiteSettings.h"
#include "ConsoleCapture.h"
#include "EnvironmentScope.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace {

const char course_variable[] = "QUORLEN_COURSE_SITE_BASE";
const char video_variable[] = "QUORLEN_VIDEO_SERVICE_BASE";

// The two keys are settled separately: in "one of each", a single load takes the course site from
// the ini file and the video service from the environment.
TEST(SiteSettingsTest, EnvironmentThenIniFileThenBuildDefault)
{
    const struct {
        const char *name;
        // nullopt leaves a source out, while an empty value is there but blank. In the last case
        // the course site is blank in both sources and falls to the build default; the video
        // service is a blank in the environment and falls to the ini file.
        std::optional<QByteArray> course_environment;
        std::optional<QByteArray> video_environment;
        std::optional<QByteArray> ini;
        QString course;
        QString video;
    } cases[] = {
        {"environment wins", "http://env-course", "http://env-video",
         "course_site_base=http://ini-course\nvideo_service_base=http://ini-video\n",
         "http://env-course", "http://env-video"},
        {"ini file", std::nullopt, std::nullopt,
         "course_site_base=http://ini-course\nvideo_service_base=http://ini-video\n",
         "http://ini-course", "http://ini-video"},
        {"one of each", std::nullopt, "http://env-video", "course_site_base=http://ini-course\n",
         "http://ini-course", "http://env-video"},
        {"key missing from the ini file", std::nullopt, std::nullopt,
         "course_site_base=http://ini-course\n", "http://ini-course", DEFAULT_VIDEO_SERVICE_BASE},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, DEFAULT_COURSE_SITE_BASE,
         DEFAULT_VIDEO_SERVICE_BASE},
        {"empty values count as none", "", " ",
         "course_site_base=\nvideo_service_base=http://ini-video\n", DEFAULT_COURSE_SITE_BASE,
         "http://ini-video"},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        if (c.ini) {
            // The QFile closes at the end of this block, so the buffered bytes are on disk before
            // load reads the file.
            QFile ini(folder.filePath("quorlen.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(*c.ini);
        }
        EnvironmentScope course(course_variable, c.course_environment);
        EnvironmentScope video(video_variable, c.video_environment);

        const SiteSettings settings = SiteSettings::load(folder.path());
        EXPECT_EQ(settings.course_site_base, c.course) << c.name;
        EXPECT_EQ(settings.video_service_base, c.video) << c.name;
    }
}

TEST(SiteSettingsTest, TrailingSlashIsRemovedOnceWithAWarning)
{
    QTemporaryDir folder;
    // Two slashes go in and one stays, which shows that a single slash is cut rather than the
    // whole run of them.
    EnvironmentScope course(course_variable, QByteArray("http://site.example//"));
    EnvironmentScope video(video_variable, QByteArray("http://video.example"));
    ConsoleCapture console;

    const SiteSettings settings = SiteSettings::load(folder.path());

    EXPECT_EQ(settings.course_site_base, "http://site.example/");
    EXPECT_EQ(settings.video_service_base, "http://video.example");
    // The whole console output is compared, so a warning about the video address, which has no
    // slash to lose, would fail here.
    EXPECT_EQ(console.lines(),
              QStringList{"设置 course_site_base 末尾的“/”已去掉：http://site.example/"});
}

// How long a run waits for a silent site: the ini file's whole number of minutes, else half
// an hour; a value that is no such number is said on the console.
TEST(SiteSettingsTest, NetworkWaitIsTheIniFilesMinutesElseHalfAnHour)
{
    const struct {
        std::optional<QByteArray> ini;
        // Zero and -3 are whole numbers too, yet they give the 30 minutes with a warning; an empty
        // value gives the 30 minutes silently.
        std::chrono::minutes wait;
        bool warned;
    } cases[] = {
        {std::nullopt, std::chrono::minutes(30), false},
        {"network_wait_minutes=\n", std::chrono::minutes(30), false},
        {"network_wait_minutes=90\n", std::chrono::minutes(90), false},
        {"network_wait_minutes= 5 \n", std::chrono::minutes(5), false},
        {"network_wait_minutes=0\n", std::chrono::minutes(30), true},
        {"network_wait_minutes=-3\n", std::chrono::minutes(30), true},
        {"network_wait_minutes=一小时\n", std::chrono::minutes(30), true},
        {"network_wait_minutes=1.5\n", std::chrono::minutes(30), true},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.ini.value_or("no ini file"));
        QTemporaryDir folder;
        if (c.ini) {
            QFile ini(folder.filePath("quorlen.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(*c.ini);
        }
        ConsoleCapture console;

        EXPECT_EQ(SiteSettings::load(folder.path()).network_wait, c.wait) << name.toStdString();
        // Counts just the lines with this text, so other console output does not disturb the
        // result.
        EXPECT_EQ(console.lines().filter("设置 network_wait_minutes 应是分钟数").size(),
                  c.warned ? 1 : 0)
            << name.toStdString();
    }
}

// The quorlen.ini of a build without a course site: the user fills in the two keys, and
// the explanations around them are comments, which the program does not take for settings;
// the network wait is there empty, for whoever needs another.
TEST(SiteSettingsTest, PackedIniFileHoldsTheKeysEmpty)
{
    QSettings ini(QStringLiteral(PACKED_INI_FILE), QSettings::IniFormat);
    // QSettings reports no error for a file that does not exist, so it is the key list below that
    // proves the file was found.
    EXPECT_EQ(ini.status(), QSettings::NoError);
    EXPECT_EQ(ini.allKeys(),
              QStringList({"course_site_base", "network_wait_minutes", "video_service_base"}));
    for (const QString &key : ini.allKeys())
        EXPECT_EQ(ini.value(key).toString(), "") << key.toStdString();
}

} // namespace
