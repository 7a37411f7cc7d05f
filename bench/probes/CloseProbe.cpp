// The program as the user runs it, closed while its run waits for a slow fetch: the window
// shown, grade 三年级 and subject 数学 chosen, 开始爬取 pressed, and after the given time
// the window's close requested through the platform's input queue, as the window manager's
// close button does. Reports that moment (close_ns, on the steady clock); the starter times
// the end of the process from it.
//
// Usage: quorlen_bench_close_probe <site address> <download manager> <save folder> <close after ms>
#include "ProbeReport.h"

#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr,
                     "usage: quorlen_bench_close_probe <site address> <download manager> "
                     "<save folder> <close after ms>\n");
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

    QTimer::singleShot(0, window.btn_down, &QPushButton::click);
    QTimer::singleShot(arguments.at(4).toInt(), &window, [&window] {
        probe_report::write("close_ns", probe_report::steady_now_ns());
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window.windowHandle());
    });
    return QApplication::exec();
}
