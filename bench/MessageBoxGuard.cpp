#include "MessageBoxGuard.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxGuard::MessageBoxGuard()
{
    // A modal box runs its own event loop, in which this timer keeps firing.
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, &MessageBoxGuard::close_active_box);
    poll_.start();
}

void MessageBoxGuard::close_active_box()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    texts_.append(box->text());
    box->done(QMessageBox::Ok);
}
