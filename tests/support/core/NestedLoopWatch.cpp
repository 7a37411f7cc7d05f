#include "NestedLoopWatch.h"

#include "CoreTestApplication.h"

#include <QEvent>
#include <QThread>

namespace {

// What only the event loop delivers.
bool from_the_loop(const QEvent &event)
{
    return event.type() == QEvent::Timer || event.type() == QEvent::SockAct
        || event.type() == QEvent::MetaCall;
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
    // The filter runs within the event's own delivery.
    const bool within_another = CoreTestApplication::delivery_depth() > 1 && from_the_loop(*event);
    if (looking_away_ == 0
        && (QThread::currentThread()->loopLevel() > *own_level_ || within_another))
        ++nested_events_;
    return QObject::eventFilter(watched, event);
}
