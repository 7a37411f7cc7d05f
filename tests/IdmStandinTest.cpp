#include "CourseSite.h"
#include "QStringPrinter.h"
#include "TextMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace site_double;

namespace {

struct StandinRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Waits up to 30 seconds for the program to end and gathers its output. The check on the wait is
// an EXPECT because an ASSERT returns without a value and cannot stand in a function that returns
// one.
StandinRun run_standin(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Passing the arguments as a list keeps spaces and Chinese characters intact without any
    // quoting. The macro must expand to a string literal for QStringLiteral to take it.
    process.start(QStringLiteral(QUORLEN_IDM_STANDIN), arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << "the stand-in did not end";
    // After a crash exitCode means nothing, so -1 is reported in its place.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class IdmStandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // The folder name has Chinese characters and a space, so every path given to the program
        // does too.
        folder = workspace.filePath(QStringLiteral("三年级/语文 第一单元"));
        ASSERT_TRUE(QDir().mkpath(folder));
        site.add_subject("G", "S", {{{"C1", "第1课 春", {}}}});
        // The length 17 is given because the first byte is NUL, which would otherwise end the data
        // at once. The last byte, FF, is not valid UTF-8, so the video cannot pass through a text
        // conversion unharmed.
        site.set_media_bytes(QByteArray("\x00\x01 lesson video \xff", 17));
    }

    // Hidden files are listed as well, so a leftover partial file with a hidden name would also
    // show up.
    QStringList saved_files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir workspace;
    QString folder;
    CourseSite site;
    // A copy for each test: variables inserted here reach the child but neither the test process
    // nor other tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(IdmStandinTest, DownloadsTheVideoAndLogsItsArguments)
{
    // Lies beside the download folder's tree and not in the folder itself, so saved_files does not
    // list it.
    const QString log = workspace.filePath("idm-arguments.jsonl");
    environment.insert("QUORLEN_IDM_STANDIN_LOG", log);
    const QString file_name = QStringLiteral("第1课 春 (上).mp4");
    const QStringList arguments = {"/d", site.mp4_url("C1"), "/p", folder,
                                   "/f", file_name,          "/n", "/a"};

    // Two runs, switches in another order the second time: the log keeps both lists.
    const StandinRun first = run_standin(arguments, environment);
    const QStringList reordered = {"/a", "/f",   file_name, "/n",
                                   "/p", folder, "/d",      site.mp4_url("C1")};
    const StandinRun second = run_standin(reordered, environment);

    const QString path = folder + "/" + file_name;
    for (const StandinRun &run : {first, second}) {
        EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out,
                  QString::fromUtf8(
                      text_mode(QStringLiteral("IDMan stand-in: saved %1 to %2 (17 bytes)\n")
                                    .arg(site.mp4_url("C1"), path)
                                    .toUtf8())));
    }
    // Both runs save under the same name, so one file must remain, with no second copy and no
    // temporary file.
    EXPECT_EQ(saved_files(), QStringList{file_name});
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("\x00\x01 lesson video \xff", 17));

    QFile log_file(log);
    ASSERT_TRUE(log_file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log_file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty text after the last break
    EXPECT_TRUE(lines[0].contains(file_name.toUtf8()))
        << "not plain UTF-8: " << lines[0].toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).array().toVariantList(),
              QJsonArray::fromStringList(arguments).toVariantList());
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).array().toVariantList(),
              QJsonArray::fromStringList(reordered).toVariantList());
}

// The site has no such file, so the 404 must show up in the error output, with no success message
// and no partial file.
TEST_F(IdmStandinTest, FailedDownloadLeavesNothingAndExitsNonZero)
{
    const StandinRun run = run_standin(
        {"/d", site.url("/media/missing.mp4"), "/p", folder, "/f", "missing.mp4", "/n", "/a"},
        environment);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_TRUE(run.err.contains("404")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(saved_files().isEmpty());
}

TEST_F(IdmStandinTest, RejectsArgumentListsItCannotFollow)
{
    struct Case {
        QStringList arguments;
        QString message;
    };
    // A working address, so that a refused run can be put down to the argument list and not to the
    // download.
    const QString url = site.mp4_url("C1");
    const Case cases[] = {
        {{"/d", url, "/p", folder, "/f", "a.mp4", "/x"}, "unknown switch \"/x\""},
        {{"/p", folder, "/f", "a.mp4", "/d"}, "/d needs a value"},
        {{"/d", url, "/p", folder}, "/f file is missing"},
        {{"/d", url, "/d", url, "/p", folder, "/f", "a.mp4"}, "/d is given twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StandinRun run = run_standin(c.arguments, environment);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // Checked once after all four runs: none of them may have saved a file or even asked the site,
    // so the arguments are checked before any download starts.
    EXPECT_TRUE(saved_files().isEmpty());
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(IdmStandinTest, ExitsWithTheCodeItIsGivenAfterDoingItsWork)
{
    // The code replaces the result of a run that otherwise succeeds: the file must be there
    // although the program ends with 3. A caller's handling of a failing exit can be tried this
    // way.
    environment.insert("QUORLEN_IDM_STANDIN_EXIT_CODE", "3");
    const StandinRun run = run_standin(
        {"/d", site.mp4_url("C1"), "/p", folder, "/f", "a.mp4", "/n", "/a"}, environment);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(saved_files(), QStringList{"a.mp4"});
}
