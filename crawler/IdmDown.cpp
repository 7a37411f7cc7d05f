/*
 * Ties a run to the start button: message boxes take the button as parent, and a close watch on
 * its window tells the run whether to go on.
 */
#include "IdmDown.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

IdmDown::IdmDown(QString download_path, QString idm, QPushButton *btn_down)
    : download_path(std::move(download_path)), yes_to_all(0), idm(std::move(idm)),
      btn_down(btn_down), close_watch(std::make_unique<WindowCloseWatch>(btn_down))
{
}

bool IdmDown::run_window_events()
{
    // Events run before the check, so a close the user has just clicked already counts in the
    // answer.
    QCoreApplication::processEvents();
    return !window_closed();
}

void IdmDown::set_hand_off_pauses(std::chrono::milliseconds before_start,
                                  std::chrono::milliseconds after_end)
{
    pause_before_start = before_start;
    pause_after_end = after_end;
}

void IdmDown::show_information(const QString &text) const
{
    QMessageBox::information(btn_down, QStringLiteral("提示"), text);
}

void IdmDown::show_fetch_failure(const FetchError &error) const
{
    show_information(QStringLiteral("无法读取页面：%1\n原因：%2").arg(error.url(), error.reason()));
}
