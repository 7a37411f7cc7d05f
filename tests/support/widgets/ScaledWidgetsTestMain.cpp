#include "HighDpiScaling.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cstdio>

// The window's tests at a Windows machine's display scaling. QT_FONT_DPI stands for the dpi
// that Windows reports (144, that is 150 %, unless the environment names another), and the
// program's own scaling set-up runs before the application object exists, as in main().
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "144");
    enable_high_dpi_scaling();
    QApplication app(argc, argv);
    // Windows' interface font, which Qt takes for the application there, is 9 pt; the
    // offscreen platform's own is larger. One font file for every system the suite runs on
    // (Wine reads the build machine's files too), so that the texts measure the same there.
    const int font_id = QFontDatabase::addApplicationFont(QStringLiteral(QUORLEN_TEST_FONT));
    if (font_id < 0) {
        std::fprintf(stderr, "cannot load the test font %s\n", QUORLEN_TEST_FONT);
        return 1;
    }
    QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font_id).value(0), 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
