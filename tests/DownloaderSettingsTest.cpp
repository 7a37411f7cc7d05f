/*
 * Checks how read_downloader_settings turns a downloader.ini into the three limits of
 * Worker::Options and a list of messages for the user. The first test runs a table of file
 * contents, each in a temporary folder of its own, and compares the returned messages, the
 * resulting numbers and the file's bytes afterwards. The second puts something unreadable at the
 * file's path. Both rely on a new Worker::Options already holding 4, 8 and 16, so the expected
 * numbers and the Chinese texts that quote them must change together with those defaults.
 */
#include "DownloaderSettings.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <optional>

namespace {

// A file that cannot be opened gives the marker "<missing>" instead of empty bytes, so a file that
// is absent and one that is empty compare as different.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The numbers a school's administrator writes into downloader.ini with Notepad: whole numbers
// in their ranges are taken; everything else keeps the downloader's own numbers, with a line
// for what was not used.
TEST(DownloaderSettingsTest, TakesWholeNumbersInTheirRangesAndSaysWhatItDidNotUse)
{
    // Only the rejected value varies, through %1; the 8 at the end is the number kept in its
    // place.
    const QString not_used_video =
        QStringLiteral("下载器设置 connections_per_video 应是 1 到 16 的整数，不是“%1”："
                       "每个视频最多用 8 个连接。");
    const QString not_a_setting =
        QStringLiteral("下载器设置文件里的 %1 不是下载器的设置，没有用上：它只认 videos_at_once、"
                       "connections_per_video 和 connections_per_server。");
    // <file> stands for the file's path.
    const QString not_read = QStringLiteral("下载器设置文件 <file> 里有读不懂的行，没有用上："
                                            "每行应是“名字=数字”，说明写在“;”后面。");
    // Each key is judged on its own: "videos_at_once=1" beside "connections_per_video=x" expects
    // {1, 8, 16} and one message, for x alone.
    const struct {
        const char *name;
        // With nullopt no file is written at all.
        std::optional<QByteArray> ini;
        // Videos at once, connections per video and per server.
        std::array<int, 3> numbers;
        // Compared as a whole list, so the order of the messages counts as well as their text.
        QStringList problems;
    } cases[] = {
        {"no file", std::nullopt, {4, 8, 16}, {}},
        {"every key",
         "videos_at_once=2\nconnections_per_video=3\nconnections_per_server=40\n",
         {2, 3, 40},
         {}},
        {"the ends of the ranges",
         "videos_at_once=16\nconnections_per_video=1\nconnections_per_server=64\n",
         {16, 1, 64},
         {}},
        {"one key", "connections_per_video=2\n", {4, 2, 16}, {}},
        {"empty and spaced values", "videos_at_once=\nconnections_per_video= 5 \n", {4, 5, 16}, {}},
        {"as Notepad saves it, with a byte-order mark",
         "\xEF\xBB\xBFvideos_at_once=2\r\n; 学校的共用线路\r\nconnections_per_video=4\r\n",
         {2, 4, 16},
         {}},
        {"a key in another case", "VIDEOS_AT_ONCE=3\n", {3, 8, 16}, {}},
        {"a key in a section",
         "[network]\nvideos_at_once=2\n",
         {4, 8, 16},
         {not_a_setting.arg("network/videos_at_once")}},
        {"a misspelt key",
         "connection_per_video=2\n",
         {4, 8, 16},
         {not_a_setting.arg("connection_per_video")}},
        {"a line without \"=\"",
         "connections_per_video：2\nvideos_at_once=2\n",
         {2, 8, 16},
         {not_read}},
        {"a comment after \"#\"", "# 学校的共用线路\nvideos_at_once=2\n", {2, 8, 16}, {not_read}},
        {"out of range",
         "videos_at_once=0\nconnections_per_video=17\nconnections_per_server=65\n",
         {4, 8, 16},
         {QStringLiteral("下载器设置 videos_at_once 应是 1 到 16 的整数，不是“0”："
                         "同时最多下载 4 个视频。"),
          not_used_video.arg(17),
          QStringLiteral("下载器设置 connections_per_server 应是 1 到 64 的整数，不是“65”："
                         "每个服务器最多用 16 个连接。")}},
        {"no number", "connections_per_video=abc\n", {4, 8, 16}, {not_used_video.arg("abc")}},
        {"a number in Chinese",
         "connections_per_video=八\n",
         {4, 8, 16},
         {not_used_video.arg("八")}},
        {"a fraction", "connections_per_video=1.5\n", {4, 8, 16}, {not_used_video.arg("1.5")}},
        {"negative", "connections_per_video=-3\n", {4, 8, 16}, {not_used_video.arg("-3")}},
        {"two numbers", "connections_per_video=2,4\n", {4, 8, 16}, {not_used_video.arg("2,4")}},
        {"one bad value beside good ones",
         "videos_at_once=1\nconnections_per_video=x\n",
         {1, 8, 16},
         {not_used_video.arg("x")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = downloader_settings_path(folder.path());
        EXPECT_EQ(path, QDir(folder.path()).filePath("downloader.ini"));
        if (c.ini) {
            // Scoped to this block so that its destructor flushes and closes the file before the
            // settings are read.
            QFile ini(path);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ASSERT_EQ(ini.write(*c.ini), c.ini->size());
        }
        // New for each case, or numbers taken in one case would pass for defaults in the next.
        Worker::Options options;

        // The table is const and was built before the temporary folder existed, so the path is
        // filled into a copy here.
        QStringList problems = c.problems;
        problems.replaceInStrings(QStringLiteral("<file>"), QDir::toNativeSeparators(path));

        // Has to run before the next check, as it fills options.
        EXPECT_EQ(read_downloader_settings(folder.path(), options), problems);
        EXPECT_EQ((std::array<int, 3>{options.parallel_transfers, options.connections_per_video,
                                      options.connections_per_server}),
                  c.numbers);
        // Whoever wrote the file finds it as they left it.
        EXPECT_EQ(file_bytes(path), c.ini.value_or("<missing>"));
    }
}

TEST(DownloaderSettingsTest, AFileThatCannotBeReadLeavesEveryNumberAndSaysSo)
{
    QTemporaryDir folder;
    const QString path = downloader_settings_path(folder.path());
    // A folder standing at the file's path exists but cannot be opened as a file, which gives a
    // read failure without depending on permissions.
    ASSERT_TRUE(QDir().mkpath(path));
    Worker::Options options;

    EXPECT_EQ(read_downloader_settings(folder.path(), options),
              QStringList{QStringLiteral("无法读取下载器设置文件 %1：同时最多下载 4 个视频，"
                                         "每个视频最多用 8 个连接，每个服务器最多用 16 个连接。")
                              .arg(QDir::toNativeSeparators(path))});
    // The defaults named in the message are also the ones left in options.
    EXPECT_EQ(options.parallel_transfers, 4);
    EXPECT_EQ(options.connections_per_video, 8);
    EXPECT_EQ(options.connections_per_server, 16);
}

} // namespace
