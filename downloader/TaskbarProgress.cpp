/*
 * Remembers the last look and percent asked for and draws them on the window's taskbar button
 * through COM. A call to show may come before the button exists: it stores the values, and the
 * native event filter draws them once Windows announces the button. The taskbar object is made at
 * the first announcement that succeeds and released in the destructor.
 */
#include "TaskbarProgress.h"

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>

TaskbarProgress::TaskbarProgress(QWidget *window)
    : window_(window), button_created_(RegisterWindowMessageW(L"TaskbarButtonCreated"))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TaskbarProgress::~TaskbarProgress()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (taskbar_)
        taskbar_->Release();
}

void TaskbarProgress::show(std::optional<int> percent, bool unfinished, bool failed)
{
    // A failure with no percent fills the bar, since an error at 0 would leave nothing to colour;
    // a failure at 40 stays at 40.
    const int shown_percent = failed && !percent ? 100 : percent.value_or(0);
    const Look look = failed ? Look::Error
        : !unfinished        ? Look::None
        : percent            ? Look::Bar
                             : Look::Moving;
    // Each call goes to Explorer: only a change is worth one.
    if (look == look_ && shown_percent == percent_)
        return;
    look_ = look;
    percent_ = shown_percent;
    apply();
}

bool TaskbarProgress::nativeEventFilter(const QByteArray &type, void *message, long *)
{
    // Registration returns 0 when it fails, and 0 is also the number of WM_NULL, which must not
    // pass for the announcement.
    if (type != "windows_generic_MSG" || button_created_ == 0)
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    // The attribute is tested before winId, which would otherwise create the native window.
    if (msg->message != button_created_ || !window_->testAttribute(Qt::WA_WState_Created)
        || msg->hwnd != reinterpret_cast<HWND>(window_->winId()))
        return false;
    // The button is there only from now on; Windows may make it again later.
    if (!taskbar_) {
        void *made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, &made)))
            return false;
        taskbar_ = static_cast<ITaskbarList3 *>(made);
        if (FAILED(taskbar_->HrInit())) {
            taskbar_->Release();
            // Null again, so that apply draws nothing and the next announcement tries anew.
            taskbar_ = nullptr;
            return false;
        }
    }
    apply();
    // The message is only watched: false lets Qt handle it as usual.
    return false;
}

void TaskbarProgress::apply()
{
    // Without its button (not yet made, or no taskbar at all) there is nothing to show on.
    if (!taskbar_ || !window_->testAttribute(Qt::WA_WState_Created))
        return;
    const auto button = reinterpret_cast<HWND>(window_->winId());
    const TBPFLAG flag = look_ == Look::Error ? TBPF_ERROR
        : look_ == Look::Bar                  ? TBPF_NORMAL
        : look_ == Look::Moving               ? TBPF_INDETERMINATE
                                              : TBPF_NOPROGRESS;
    taskbar_->SetProgressState(button, flag);
    if (look_ == Look::Bar || look_ == Look::Error)
        taskbar_->SetProgressValue(button, static_cast<ULONGLONG>(percent_), 100);
}
