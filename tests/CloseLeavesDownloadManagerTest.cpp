// A download manager that a run started is the user's program: a close of the window ends the
// run and the program, and leaves the download manager running.
#include "CrawlFixture.h"
#include "EnvironmentScope.h"
#include "Eventually.h"
#include "HoldReleaseGuard.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class CloseLeavesDownloadManagerTest : public CrawlFixture {};

TEST_F(CloseLeavesDownloadManagerTest, DownloadManagerOutlivesTheProgram)
{
    site.add_subject("AC08F3C3-1B13-4678-B5FE-7160ACBC966B", "B5D795F3-54FD-4D94-8853-A7F3260513ED",
                     {{{"M1", "数学 第1课", {}}, {"M2", "数学 第2课", {}}}});
    QTemporaryDir hold_folder;
    const QString release_file = hold_folder.filePath("release");
    const QString ended_file = hold_folder.filePath("ended");
    const EnvironmentScope hold("QUORLEN_IDM_STANDIN_HOLD_UNTIL", QFile::encodeName(release_file));
    const EnvironmentScope ended("QUORLEN_IDM_STANDIN_HOLD_ENDED", QFile::encodeName(ended_file));
    // Should the test fail before it lets the stand-in go, the stand-in goes all the same.
    HoldReleaseGuard guard(release_file);

    // The program's console is a file, as a console window outlives the program: the
    // download manager writes to the console it got, after the program has ended too.
    const QString console_file = hold_folder.filePath("console.txt");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(console_file);
    program.start(QUORLEN_CLOSE_PROBE, {site.base_url(), idm_standin(), save_folder()});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    QFile console_output(console_file);
    ASSERT_TRUE(console_output.open(QIODevice::ReadOnly));
    EXPECT_TRUE(console_output.readAll().contains("爬取完成"));

    // The program has ended; the download manager it started has the first course and runs
    // on, held, until the test lets it go.
    EXPECT_TRUE(record().startsWith("数学 第1课M1"));
    EXPECT_FALSE(QFile::exists(ended_file));
    // It got to its hold: it has the video.
    EXPECT_TRUE(
        eventually([&] { return QFile::exists(save_folder() + "/三年级/数学/数学 第1课.mp4"); }));
    EXPECT_EQ(standin_calls().size(), 1);
    QFile(release_file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(eventually([&] { return QFile::exists(ended_file); }));
    EXPECT_FALSE(guard.let_go_by_guard());
}

} // namespace
