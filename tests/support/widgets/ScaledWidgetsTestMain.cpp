#include "HighDpiScaling.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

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
    // offscreen platform's own is larger.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
