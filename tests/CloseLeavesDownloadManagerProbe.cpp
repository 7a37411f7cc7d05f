// The program as the user runs it, closed while its run waits for a download manager that
// keeps running: grade 三年级 and subject 数学 chosen, 开始爬取 pressed, and once the status
// bar says that the run waits for the download manager, the window's close requested through
// the platform's input queue. The process then ends as the program does.
//
// Usage: quorlen_close_leaves_download_manager_probe <site address> <download manager> <save folder>
#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr,
                     "usage: quorlen_close_leaves_download_manager_probe <site address> "
                     "<download manager> <save folder>\n");
        return 2;
    }
    // Never destroyed, as the program's own (main.cpp).
    static RunBackground *const background = new RunBackground;
    Quorlen window({arguments.at(1), arguments.at(1)}, *background);
    window.idm = arguments.at(2);
    window.download_path = arguments.at(3);
    window.show();
    window.radio_3->click();
    window.cb_sx->click();

    QObject::connect(
        window.statusbar, &QStatusBar::messageChanged, &window, [&window](const QString &message) {
            if (message.endsWith(QStringLiteral("等待IDM接收")))
                QWindowSystemInterface::handleCloseEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(window.windowHandle());
        });
    QTimer::singleShot(0, window.btn_down, &QPushButton::click);
    return QApplication::exec();
}
