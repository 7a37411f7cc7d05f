/*
 * Shows a run's notices and questions as window-modal message boxes and carries on from callbacks
 * instead of blocking. Each box goes through open(), which keeps it in open_boxes until its
 * finished signal runs the answer. close_boxes(), which the destructor also calls, drops
 * unanswered boxes together with their callbacks. Progress, event points and failures go to
 * handlers set from outside, each with a fallback.
 */
#include "WindowRunHost.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

WindowRunHost::WindowRunHost(QPushButton *btn_down) : btn_down(btn_down) {}

WindowRunHost::~WindowRunHost()
{
    close_boxes();
}

void WindowRunHost::open(QMessageBox *box, const std::function<void(int)> &answered)
{
    open_boxes.append(box);
    QObject::connect(box, &QDialog::finished, box, [this, box, answered](int result) {
        // Off the list before the answer runs, since the answer may open the next box; deletion is
        // deferred because the box is still emitting this signal.
        open_boxes.removeAll(box);
        box->deleteLater();
        answered(result);
    });
    // Modal to the window, as the start button's boxes always were, without an event loop
    // of its own.
    box->open();
}

void WindowRunHost::close_boxes()
{
    const QVector<QPointer<QMessageBox>> boxes = std::exchange(open_boxes, {});
    for (const QPointer<QMessageBox> &box : boxes) {
        // Null when the box's parent, the start button, was destroyed first and took the box
        // along.
        if (!box)
            continue;
        // Disconnected first, so that no later finished signal runs the answer or reaches a
        // destroyed host.
        box->disconnect();
        box->hide();
        box->deleteLater();
    }
}

bool WindowRunHost::boxes_open() const
{
    return std::any_of(open_boxes.begin(), open_boxes.end(),
                       [](const QPointer<QMessageBox> &box) { return box && box->isVisible(); });
}

void WindowRunHost::inform(const QString &text, std::function<void()> then)
{
    open(new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok,
                         btn_down),
         [then](int) {
             if (then)
                 then();
         });
}

void WindowRunHost::ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then)
{
    open(new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), question,
                         QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::No
                             | QMessageBox::NoToAll,
                         btn_down),
         [then](int button) {
             switch (button) {
             case QMessageBox::YesToAll:
                 then(RepeatAnswer::SkipAll);
                 return;
             case QMessageBox::Yes:
                 then(RepeatAnswer::Skip);
                 return;
             case QMessageBox::NoToAll:
                 then(RepeatAnswer::DownloadAll);
                 return;
             // No lands here, as does any result without its own case.
             default:
                 then(RepeatAnswer::Download);
             }
         });
}

void WindowRunHost::show_progress(const RunProgress &progress)
{
    if (progress_view)
        progress_view(progress);
}

void WindowRunHost::let_user_act(std::function<void()> go_on)
{
    if (event_point_)
        event_point_(std::move(go_on));
    else
        go_on();
}

void WindowRunHost::step_failed(std::exception_ptr failure)
{
    if (!failure_handler_)
        std::rethrow_exception(failure);
    failure_handler_(failure_text(failure));
}
