#include "UserInput.h"

#include <QByteArray>
#include <QWidget>
#include <QWindow>

#include <private/qhighdpiscaling_p.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <stdexcept>

namespace {

// A connection of its own to the X server, as another program has: one for each action,
// so that actions may run on any thread.
std::unique_ptr<Display, int (*)(Display *)> open_display()
{
    std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        throw std::runtime_error("cannot open the X display " + qgetenv("DISPLAY").toStdString());
    return display;
}

// Input made where the user makes it: the pointer moved and its button pressed through the
// X server's test extension (XTest), as a mouse does, and the close request sent as a
// window manager sends it when its close button is pressed.
class XServerUserInput : public UserInput {
public:
    Action click_at(QWidget *widget, QPoint at) override
    {
        QWindow *window = widget->window()->windowHandle();
        Q_ASSERT_X(window, "click", "the widget's window is not shown");
        const QPoint screen_at = QHighDpi::toNativePixels(widget->mapToGlobal(at), window);
        return [at = screen_at] {
            const auto display = open_display();
            const int screen = DefaultScreen(display.get());
            XTestFakeMotionEvent(display.get(), screen, at.x(), at.y(), CurrentTime);
            XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
            XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
            XSync(display.get(), False);
        };
    }

    Action close_request(QWidget *window) override
    {
        const auto x_window = static_cast<Window>(window->winId());
        return [x_window] {
            const auto display = open_display();
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = x_window;
            event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] =
                static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display.get(), x_window, False, NoEventMask, &event);
            XSync(display.get(), False);
        };
    }
};

} // namespace

std::unique_ptr<UserInput> platform_user_input()
{
    return std::make_unique<XServerUserInput>();
}
