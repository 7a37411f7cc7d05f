/*
 * Checks how SiteSettings::load finds the base addresses of the course site and the video service.
 * Each is looked up separately: its environment variable first, then quorlen.ini in the given
 * folder, then the default built in. The tests of load use a temporary folder and set both
 * variables before the call, so the outcome does not depend on the machine's own settings.
 */
#include "SiteSettings.h"
#include "ConsoleCapture.h"
#include "EnvironmentScope.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

namespace {

const char course_variable[] = "QUORLEN_COURSE_SITE_BASE";
const char video_variable[] = "QUORLEN_VIDEO_SERVICE_BASE";

TEST(SiteSettingsTest, EnvironmentThenIniFileThenBuildDefault)
{
    const struct {
        const char *name;
        std::optional<QByteArray> course_environment;
        std::optional<QByteArray> video_environment;
        // Without a value no file is written at all, which differs from a file whose keys are
        // empty.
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
    // The last case falls through step by step: the course site is empty in both places and ends
    // at the default, while the video service has only a space in the environment and takes the
    // ini file's value.
    for (const auto &c : cases) {
        QTemporaryDir folder;
        // The file is closed at the end of this block, so its contents are written out before load
        // reads them.
        if (c.ini) {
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
    // Two slashes show that just one is removed: "//" becomes "/". The video address has none, so
    // exactly one warning is expected.
    EnvironmentScope course(course_variable, QByteArray("http://site.example//"));
    EnvironmentScope video(video_variable, QByteArray("http://video.example"));
    ConsoleCapture console;

    const SiteSettings settings = SiteSettings::load(folder.path());

    EXPECT_EQ(settings.course_site_base, "http://site.example/");
    EXPECT_EQ(settings.video_service_base, "http://video.example");
    EXPECT_EQ(console.lines(),
              QStringList{"设置 course_site_base 末尾的“/”已去掉：http://site.example/"});
}

// The quorlen.ini of a build without a course site: the user fills in the two keys, and
// the explanations around them are comments, which the program does not take for settings.
TEST(SiteSettingsTest, PackedIniFileHoldsTheTwoKeysEmpty)
{
    QSettings ini(QStringLiteral(PACKED_INI_FILE), QSettings::IniFormat);
    // QSettings reports no error for a file that does not exist either; it is the list of keys
    // below that proves the file was found and read.
    EXPECT_EQ(ini.status(), QSettings::NoError);
    EXPECT_EQ(ini.allKeys(), QStringList({"course_site_base", "video_service_base"}));
    for (const QString &key : ini.allKeys())
        EXPECT_EQ(ini.value(key).toString(), "") << key.toStdString();
}

} // namespace
