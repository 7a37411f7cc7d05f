#include "WindowRunHost.h"

#include "EventWait.h"
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

WindowRunHost::WindowRunHost(QPushButton *btn_down) : btn_down(btn_down), close_watch(btn_down) {}

void WindowRunHost::inform(const QString &text)
{
    QMessageBox::information(btn_down, QStringLiteral("提示"), text);
}

RepeatAnswer WindowRunHost::ask_repeat(const QString &question)
{
    switch (QMessageBox::warning(btn_down, QStringLiteral("提示"), question,
                                 QMessageBox::YesToAll | QMessageBox::Yes | QMessageBox::No
                                     | QMessageBox::NoToAll)) {
    case QMessageBox::YesToAll:
        return RepeatAnswer::SkipAll;
    case QMessageBox::Yes:
        return RepeatAnswer::Skip;
    case QMessageBox::NoToAll:
        return RepeatAnswer::DownloadAll;
    default:
        return RepeatAnswer::Download;
    }
}

void WindowRunHost::show_progress(const RunProgress &progress)
{
    if (progress_view)
        progress_view(progress);
}

void WindowRunHost::wait(const WaitDone &done)
{
    run_events_until(done);
}

bool WindowRunHost::let_user_act()
{
    QCoreApplication::processEvents();
    return !window_closed();
}
