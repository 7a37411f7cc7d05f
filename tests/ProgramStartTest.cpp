// The built program itself: it reads quorlen.ini beside its executable, whatever the
// working folder, before it opens its window, and scales that window with the display.
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>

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

// The program's environment: headless, and no course site named unless given.
QProcessEnvironment program_environment(const std::optional<QByteArray> &course_environment)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("QUORLEN_COURSE_SITE_BASE");
    environment.remove("QUORLEN_VIDEO_SERVICE_BASE");
    if (course_environment)
        environment.insert("QUORLEN_COURSE_SITE_BASE", QString::fromUtf8(*course_environment));
#ifdef Q_OS_WIN
    // A copy of the program finds its DLLs where the build put them.
    environment.insert("PATH",
                       QFileInfo(QUORLEN_PROGRAM).absolutePath() + ";" + environment.value("PATH"));
#endif
    return environment;
}

Start start_program(const QString &program, const QString &working_folder,
                    const std::optional<QByteArray> &course_environment, const QString &awaited)
{
    const QProcessEnvironment environment = program_environment(course_environment);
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

// The size in pixels of the window as the program first draws it on a display of the given
// dpi. Qt's minimal platform, with QT_DEBUG_BACKINGSTORE set, saves every picture it is
// given to show into the working folder (output0000.png, ...).
std::optional<QSize> drawn_window_size(const QString &working_folder, int dpi)
{
    QProcessEnvironment environment = program_environment(std::nullopt);
    environment.insert("QT_QPA_PLATFORM", "minimal");
    environment.insert("QT_DEBUG_BACKINGSTORE", "1");
    environment.insert("QT_FONT_DPI", QString::number(dpi));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(working_folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORLEN_PROGRAM), QStringList());
    // A PNG file begins with its size: width and height, big-endian, at bytes 16 and 20.
    QFile picture(working_folder + "/output0000.png");
    QByteArray head;
    const QDeadlineTimer deadline(30000);
    while (process.waitForStarted(20000) && head.mid(12, 4) != "IHDR" && !deadline.hasExpired()) {
        process.waitForFinished(100);
        if (picture.open(QIODevice::ReadOnly)) {
            head = picture.read(24);
            picture.close();
        }
    }
    process.kill();
    process.waitForFinished(10000);
    if (head.size() < 24 || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    return QSize(qFromBigEndian<qint32>(head.constData() + 16),
                 qFromBigEndian<qint32>(head.constData() + 20));
}

// At 150 %, the default of most Windows laptops, the whole window is one and a half times as
// large, its layout kept: the program turns Qt's scaling on, unrounded, before its window.
TEST(ProgramStartTest, ScalesItsWindowWithTheDisplay)
{
    QTemporaryDir at_96_dpi;
    QTemporaryDir at_144_dpi;
    const std::optional<QSize> unscaled = drawn_window_size(at_96_dpi.path(), 96);
    const std::optional<QSize> scaled = drawn_window_size(at_144_dpi.path(), 144);
    ASSERT_TRUE(unscaled && scaled) << "the program drew no window";
    EXPECT_NEAR(scaled->width(), unscaled->width() * 1.5, 1);
    EXPECT_NEAR(scaled->height(), unscaled->height() * 1.5, 1);
}

} // namespace
