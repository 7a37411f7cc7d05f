#include "NestedLoopWatch.h"

#include "CoreTestApplication.h"

#include <QEvent>
#include <QThread>

namespace {

// What only the event loop delivers, delivered within another event's delivery: events run
// from within a step. The filter runs within the event's own delivery. Windows' event
// dispatcher delivers timers from its window procedure, which the system also calls from within
// a call made during another event's delivery (a process started, say): there only the loop
// level tells a loop of the program's own.
bool within_another_delivery(const QEvent &event)
{
#ifdef Q_OS_WIN
    Q_UNUSED(event)
    return false;
#else
    const bool from_the_loop = event.type() == QEvent::Timer || event.type() == QEvent::SockAct
        || event.type() == QEvent::MetaCall;
    return from_the_loop && CoreTestApplication::delivery_depth() > 1;
#endif
}

} // namespace

void NestedLoopWatch::start()
{
    if (own_level_)
        return;
    own_level_ = QThread::currentThread()->loopLevel();
    // It goes with the watch.
    QCoreApplication::instance()->installEventFilter(this);
}

void NestedLoopWatch::look_away_during(const std::function<void()> &action)
{
    ++looking_away_;
    struct LookBack {
        int &looking_away;
        ~LookBack() { --looking_away; }
    } look_back{looking_away_};
    action();
}

bool NestedLoopWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (looking_away_ == 0
        && (QThread::currentThread()->loopLevel() > *own_level_ || within_another_delivery(*event)))
        ++nested_events_;
    return QObject::eventFilter(watched, event);
}
