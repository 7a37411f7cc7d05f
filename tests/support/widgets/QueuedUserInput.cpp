#include "UserInput.h"

#include <QWidget>
#include <QWindow>

#include <private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Input put into Qt's window-system event queue as a platform plugin puts it there, to be
// taken out by the event dispatcher: asynchronous delivery, which may be asked for from any
// thread. The window must outlive the action.
class QueuedUserInput : public UserInput {
public:
    Action click_at(QWidget *widget, QPoint at) override
    {
        QWindow *window = widget->window()->windowHandle();
        Q_ASSERT_X(window, "click", "the widget's window is not shown");
        // The platform speaks in the screen's own pixels.
        const QPointF local =
            QHighDpi::toNativeLocalPosition(QPointF(widget->mapTo(widget->window(), at)), window);
        const QPointF global = QHighDpi::toNativePixels(QPointF(widget->mapToGlobal(at)), window);
        return [target = window, local, global] {
            using Queue = QWindowSystemInterface;
            Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
                target, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
                target, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        };
    }

    Action close_request(QWidget *window) override
    {
        QWindow *handle = window->windowHandle();
        Q_ASSERT_X(handle, "close_request", "the window is not shown");
        return [target = handle] {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                target);
        };
    }
};

} // namespace

std::unique_ptr<UserInput> platform_user_input()
{
    return std::make_unique<QueuedUserInput>();
}
