#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QEvent;

// Counts the events that the thread delivers from an event loop nested in the one the watch
// was started at: a wait of the program's own (a QEventLoop run until a fetch or a pause is
// over) or a box's exec(). Under the core tests' application, except on Windows, it also
// counts what the loop delivers inside another event's delivery: events run from within a
// step (QCoreApplication::processEvents). A run goes on from one loop and never nests one.
class NestedLoopWatch : public QObject {
public:
    // Starts watching at the caller's loop level; once started, it goes on as it is.
    void start();
    int nested_events() const { return nested_events_; }
    // Runs a test's own action, which may run the events itself, unwatched.
    void look_away_during(const std::function<void()> &action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<int> own_level_;
    int nested_events_ = 0;
    int looking_away_ = 0;
};
