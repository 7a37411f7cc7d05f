// The built program itself: it reads quorlen.ini beside its executable, whatever the
// working folder, before it opens its window.
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

void write_ini(const QString &folder, const QByteArray &course_site_base)
{
    QFile ini(folder + "/quorlen.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("course_site_base=" + course_site_base + "\nvideo_service_base=http://video.test\n");
}

// What the program wrote to its console until it showed the line, or until it gave up.
struct Start {
    QString output;
    bool still_running = false;
};

Start start_program(const QString &program, const QString &working_folder,
                    const std::optional<QByteArray> &course_environment, const QString &awaited)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("QUORLEN_COURSE_SITE_BASE");
    environment.remove("QUORLEN_VIDEO_SERVICE_BASE");
    if (course_environment)
        environment.insert("QUORLEN_COURSE_SITE_BASE", QString::fromUtf8(*course_environment));
#ifdef Q_OS_WIN
    // The copy finds its DLLs where the build put them.
    environment.insert("PATH",
                       QFileInfo(QUORLEN_PROGRAM).absolutePath() + ";" + environment.value("PATH"));
#endif
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(working_folder);
    process.start(program, QStringList());
    Start start;
    if (!process.waitForStarted(20000))
        return start;
    const QDeadlineTimer deadline(30000);
    while (!start.output.contains(awaited) && process.state() == QProcess::Running
           && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        start.output += QString::fromUtf8(process.readAllStandardOutput());
    }
    // A program that fails to open its window has ended a second later.
    start.still_running = !process.waitForFinished(1000);
    process.kill();
    process.waitForFinished(10000);
    return start;
}

TEST(ProgramStartTest, ReadsTheIniBesideTheExecutableAndThenShowsItsWindow)
{
    // A copy of the program in a folder of its own, with its settings beside it, started
    // from another folder that holds other settings.
    QTemporaryDir program_folder;
    QTemporaryDir working_folder;
    const QString program =
        program_folder.filePath(QFileInfo(QStringLiteral(QUORLEN_PROGRAM)).fileName());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLEN_PROGRAM), program));
    write_ini(program_folder.path(), "http://beside.test/");
    write_ini(working_folder.path(), "http://working-folder.test/");

    const struct {
        const char *name;
        std::optional<QByteArray> course_environment;
        QString course_site_base;
    } cases[] = {
        {"the ini beside the program", std::nullopt, "http://beside.test"},
        {"the environment before the ini", QByteArray("http://environment.test/"),
         "http://environment.test"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A trailing "/" is taken off with a console line naming the address read.
        const QString line = "设置 course_site_base 末尾的“/”已去掉：" + c.course_site_base;
        const Start start =
            start_program(program, working_folder.path(), c.course_environment, line);

        EXPECT_TRUE(start.output.contains(line)) << start.output.toStdString();
        EXPECT_FALSE(start.output.contains("working-folder.test")) << start.output.toStdString();
        // Settings read, the window is up and waits for the user.
        EXPECT_TRUE(start.still_running);
    }
}

} // namespace
