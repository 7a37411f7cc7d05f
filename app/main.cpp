#include "ChineseQtTexts.h"
#include "HighDpiScaling.h"
#include "ProgressConsole.h"
#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteSettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepare_progress_console();
    enable_high_dpi_scaling();
    QApplication app(argc, argv);
    install_chinese_qt_texts();
    // Never destroyed, so that the program's end waits for none of the runs' work and kills
    // none of the download managers they let go (RunBackground); kept here, where the
    // sanitizer build sees it still held.
    static RunBackground *const background = new RunBackground;
    Quorlen window(SiteSettings::load(QCoreApplication::applicationDirPath()), *background);
    window.show();
    return app.exec();
}
