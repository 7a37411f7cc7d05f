// The program's start-up as app/main.cpp does it, ended as soon as the window has been
// painted for the first time. Reports the steady-clock moment of that (shown_ns), so that
// the starter can tell start-up from tear-down, and the peak memory so far.
//
// The event loop's first zero-timer comes too early for this: on the offscreen platform
// the window is exposed and painted only a few milliseconds after it.
#include "ProbeReport.h"

#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteSettings.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Reports and quits from a zero-timer after the watched widget's first paint, so that
// the paint is complete when the moment is taken.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                probe_report::write("shown_ns", probe_report::steady_now_ns());
                probe_report::write("peak_rss_kib", probe_report::peak_rss_kib());
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Never destroyed, as the program's own (main.cpp).
    static RunBackground *const background = new RunBackground;
    Quorlen window(SiteSettings::load(QCoreApplication::applicationDirPath()), *background);
    FirstPaint first_paint;
    window.installEventFilter(&first_paint);
    window.show();
    return app.exec();
}
