#include "UserInput.h"

#include <QWidget>
#include <QWindow>

#include <private/qhighdpiscaling_p.h>

#include <windows.h>

namespace {

// Input made where the user makes it, through Windows' own input: the pointer moved and its
// button pressed with SendInput, as a mouse does, and the close box's request posted to the
// window as the system posts it when the box is clicked (WM_SYSCOMMAND with SC_CLOSE, which
// the window's procedure turns into WM_CLOSE).
class WindowsUserInput : public UserInput {
public:
    Action click_at(QWidget *widget, QPoint at) override
    {
        QWindow *window = widget->window()->windowHandle();
        Q_ASSERT_X(window, "click", "the widget's window is not shown");
        const QPoint screen_at = QHighDpi::toNativePixels(widget->mapToGlobal(at), window);
        return [at = screen_at] {
            // SendInput's absolute positions run from 0 to 65535 across the primary screen.
            const int width = GetSystemMetrics(SM_CXSCREEN);
            const int height = GetSystemMetrics(SM_CYSCREEN);
            INPUT inputs[3] = {};
            for (INPUT &input : inputs)
                input.type = INPUT_MOUSE;
            inputs[0].mi.dx = MulDiv(at.x(), 65535, width - 1);
            inputs[0].mi.dy = MulDiv(at.y(), 65535, height - 1);
            inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            SendInput(3, inputs, sizeof(INPUT));
        };
    }

    Action close_request(QWidget *window) override
    {
        const auto handle = reinterpret_cast<HWND>(window->winId());
        return [handle] { PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0); };
    }
};

} // namespace

std::unique_ptr<UserInput> platform_user_input()
{
    return std::make_unique<WindowsUserInput>();
}
