#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

class QWidget;

// Lets the user's close of the window get through while one of its boxes is open. Qt drops a
// window system's close request for a window that a modal box blocks; this filter sees the
// request as the platform sends it (on X the window manager's WM_DELETE_WINDOW message, on
// Windows WM_CLOSE or the system menu's close) and closes the window as a close at any other
// time does: through its close event, from the event loop. Outside such a box it lets every
// request pass.
//
// Why native messages and not Qt's own events: Qt turns the platform's request into a close
// event only for a window that no modal box blocks (QGuiApplicationPrivate::processCloseEvent
// returns early for a window blocked by a modal one), so no event filter on the window, its
// QWindow or the application ever sees the request while the box is open. The platform's
// message, before Qt drops it, is the one place where it can be seen. On X the atoms of the
// request are looked up on Qt's own connection to the display, which Qt hands out only
// through its platform's native interface (qpa/qplatformnativeinterface.h, of Qt's private
// GUI module); on Windows the message names its window and the request itself.
class CloseThroughBox : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application for window, as long as it lives; box_open says
    // whether a box that should let the close through is open.
    CloseThroughBox(QWidget *window, std::function<bool()> box_open);
    ~CloseThroughBox() override;
    CloseThroughBox(const CloseThroughBox &) = delete;
    CloseThroughBox &operator=(const CloseThroughBox &) = delete;

    bool nativeEventFilter(const QByteArray &event_type, void *message, long *result) override;

private:
    // Whether message is the platform's request to close window.
    bool is_close_request(const QByteArray &event_type, void *message) const;

    QWidget *window_;
    std::function<bool()> box_open_;
    // The X atoms of the request, looked up once on an X display; 0 elsewhere.
    unsigned int wm_protocols_ = 0;
    unsigned int wm_delete_window_ = 0;
};
