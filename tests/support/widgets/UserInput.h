#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

// What a user does to the window, delivered the way the platform delivers it: as input that
// waits in the window system's queue until the program's event loop takes it, never as a
// direct call. Aiming happens on the GUI thread, while the widget is shown; the returned
// action may then run on any thread, so that a test can act while the program waits, for
// example from the course-site double's request handler while a fetch is under way.
class UserInput {
public:
    using Action = std::function<void()>;

    virtual ~UserInput() = default;

    // A click of the left mouse button in the middle of widget.
    Action click(QWidget *widget) { return click_at(widget, widget->rect().center()); }
    // The same at a point of widget, in its own coordinates: a row of a table, say.
    virtual Action click_at(QWidget *widget, QPoint at) = 0;
    // The close request that the window manager sends when the user closes window.
    virtual Action close_request(QWidget *window) = 0;
};

// The input of the platform this test program runs on: Qt's window-system queue on the
// offscreen platform, the X server on xcb. Each test program links one.
std::unique_ptr<UserInput> platform_user_input();
