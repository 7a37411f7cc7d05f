/*
 * Watches the native messages of the whole application and picks out those that ask for the one
 * window to be closed. A request that comes while box_open_ answers true is swallowed and replaced
 * by a queued close() on the window; everything else goes on to Qt untouched. The filter is
 * installed in the constructor and removed in the destructor, so the application object must exist
 * before it and outlive it.
 */
#include "CloseThroughBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(QUORLEN_WITH_XCB)
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

#if defined(QUORLEN_WITH_XCB)
xcb_atom_t intern_atom(xcb_connection_t *connection, const char *name)
{
    // The 1 asks only for an atom that already exists: for an unknown name the server answers
    // XCB_ATOM_NONE, the same value a failed request gives below.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    // The reply is malloc'ed by xcb and belongs to the caller, so the atom is copied out before
    // the free.
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
#endif

} // namespace

CloseThroughBox::CloseThroughBox(QWidget *window, std::function<bool()> box_open)
    : window_(window), box_open_(std::move(box_open))
{
#if defined(QUORLEN_WITH_XCB)
    // A build with xcb can still run on another platform plugin, such as Wayland; the atoms then
    // stay 0 and no message matches.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *connection = static_cast<xcb_connection_t *>(
            QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
        if (connection) {
            wm_protocols_ = intern_atom(connection, "WM_PROTOCOLS");
            wm_delete_window_ = intern_atom(connection, "WM_DELETE_WINDOW");
        }
    }
#endif
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseThroughBox::~CloseThroughBox()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseThroughBox::nativeEventFilter(const QByteArray &event_type, void *message, long *result)
{
    // box_open_ is asked only once the message is known to be a close request, not for every
    // native event.
    if (!is_close_request(event_type, message) || !box_open_())
        return false;
    // Closed from the event loop, once the platform's handling of the message is over.
    QMetaObject::invokeMethod(
        window_, [window = window_] { window->close(); }, Qt::QueuedConnection);
    if (result)
        *result = 0;
    // True keeps the message from Qt, so the queued close is the only one this request causes.
    return true;
}

bool CloseThroughBox::is_close_request(const QByteArray &event_type, void *message) const
{
    // internalWinId() gives 0 while the window has no native handle; winId() would create one as a
    // side effect.
    const WId window = window_->internalWinId();
    if (!window)
        return false;
#if defined(Q_OS_WIN)
    if (event_type != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    // Windows uses the low four bits of wParam itself, so they are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE.
    return msg->hwnd == reinterpret_cast<HWND>(window)
        && (msg->message == WM_CLOSE
            || (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE));
#elif defined(QUORLEN_WITH_XCB)
    if (event_type != "xcb_generic_event_t" || wm_delete_window_ == XCB_ATOM_NONE)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as a window manager's are: 0xA1 becomes
    // 0x21, a client message.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client_message = static_cast<const xcb_client_message_event_t *>(message);
    return client_message->window == window && client_message->format == 32
        && client_message->type == wm_protocols_
        && client_message->data.data32[0] == wm_delete_window_;
#else
    Q_UNUSED(event_type)
    Q_UNUSED(message)
    return false;
#endif
}
