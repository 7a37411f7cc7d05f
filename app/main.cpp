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
    Quorlen window(SiteSettings::load(QCoreApplication::applicationDirPath()));
    window.show();
    return app.exec();
}
