#pragma once

#include "RunHost.h"

#include <QPointer>
#include <QVector>

#include <functional>

class QMessageBox;
class QPushButton;

// A run's host in the window: boxes parented to the start button and modal to the window,
// opened with open() and answered through their finished signal, so that the event loop
// and the user's input go on meanwhile; progress passed on to whoever shows it; and the
// run's event points handed to whoever decides what happens there.
class WindowRunHost : public RunHost {
public:
    using EventPoint = std::function<void(std::function<void()> go_on)>;
    // Ends the run under way when one of its steps threw what nobody foresaw; what is the
    // failure's text.
    using FailureHandler = std::function<void(const QString &what)>;

    explicit WindowRunHost(QPushButton *btn_down);
    ~WindowRunHost() override;
    WindowRunHost(const WindowRunHost &) = delete;
    WindowRunHost &operator=(const WindowRunHost &) = delete;

    // Where the run's progress goes; nowhere until one is set.
    void set_progress_view(std::function<void(const RunProgress &)> view)
    {
        progress_view = std::move(view);
    }
    // What happens at an event point; until one is set, the run goes on at once.
    void set_event_point(EventPoint event_point) { event_point_ = std::move(event_point); }
    // Who ends a run whose step failed; until one is set, the failure goes on to the caller.
    void set_failure_handler(FailureHandler handler) { failure_handler_ = std::move(handler); }
    // Closes every box still open, unanswered: what waits for its answer never runs.
    void close_boxes();
    // Whether one of the run's boxes is open.
    bool boxes_open() const;

    void inform(const QString &text, std::function<void()> then) override;
    void ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then) override;
    void show_progress(const RunProgress &progress) override;
    void let_user_act(std::function<void()> go_on) override;
    void step_failed(std::exception_ptr failure) override;

private:
    void open(QMessageBox *box, const std::function<void(int)> &answered);

    QPushButton *btn_down;
    std::function<void(const RunProgress &)> progress_view;
    EventPoint event_point_;
    FailureHandler failure_handler_;
    QVector<QPointer<QMessageBox>> open_boxes;
};
