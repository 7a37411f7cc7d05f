#include "HighDpiScaling.h"
#include "Quorlen.h"
#include "SiteSettings.h"

#include <QApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Progress lines are UTF-8; the console shows them as Chinese only in this code page.
    SetConsoleOutputCP(CP_UTF8);
#endif
    enable_high_dpi_scaling();
    QApplication app(argc, argv);
    // The window's status-bar link is built from the settings, so they come first.
    SiteSettings::set_current(SiteSettings::load(QCoreApplication::applicationDirPath()));

    Quorlen window;
    window.show();
    return app.exec();
}
