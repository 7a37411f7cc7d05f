#include "ChineseQtTexts.h"
#include "HighDpiScaling.h"
#include "ProgressConsole.h"
#include "Quorlen.h"
#include "SiteSettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepare_progress_console();
    enable_high_dpi_scaling();
    QApplication app(argc, argv);
    install_chinese_qt_texts();
    // The window's status-bar link is built from the settings, so they come first.
    SiteSettings::set_current(SiteSettings::load(QCoreApplication::applicationDirPath()));

    Quorlen window;
    window.show();
    return app.exec();
}
