#include "WindowCloseWatch.h"

#include <QCloseEvent>
#include <QWidget>

WindowCloseWatch::WindowCloseWatch(QWidget *widget) : window_(widget ? widget->window() : nullptr)
{
    if (window_)
        window_->installEventFilter(this);
}

bool WindowCloseWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The window accepts every close; the event is passed on untouched.
    if (watched == window_ && event->type() == QEvent::Close)
        window_closed_ = true;
    return QObject::eventFilter(watched, event);
}
