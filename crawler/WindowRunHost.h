#pragma once

#include "RunHost.h"
#include "WindowCloseWatch.h"

#include <functional>

class QPushButton;

// A run's host in the window: boxes parented to the start button, waits that keep the
// window painted and its timers running while leaving the user's input for the run's event
// points, and progress passed on to whoever shows it.
class WindowRunHost : public RunHost {
public:
    explicit WindowRunHost(QPushButton *btn_down);

    // Where the run's progress goes; nowhere until one is set.
    void set_progress_view(std::function<void(const RunProgress &)> view)
    {
        progress_view = std::move(view);
    }
    bool window_closed() const { return close_watch.window_closed(); }

    void inform(const QString &text) override;
    RepeatAnswer ask_repeat(const QString &question) override;
    void show_progress(const RunProgress &progress) override;
    void wait(const WaitDone &done) override;
    bool let_user_act() override;

private:
    QPushButton *btn_down;
    WindowCloseWatch close_watch;
    std::function<void(const RunProgress &)> progress_view;
};
