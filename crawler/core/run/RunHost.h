#pragma once

#include "StepGuard.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

// The user's answer to the question whether a recorded course is handed off again.
enum class RepeatAnswer { SkipAll, Skip, Download, DownloadAll };

// What a run shows of itself while it goes.
struct RunProgress {
    enum class Kind {
        // A new run: its log starts afresh.
        RunStarted,
        // A subject's list has been read: grade, subject and how many courses it holds.
        SubjectListed,
        // A course has ended: handed off, skipped as recorded, or failed and why.
        CourseEnded,
        // The run's summary.
        RunEnded,
        // Where the run now is: a list page, or a course of the subject's list.
        Place,
        // What the run waits for at its place.
        Step,
    };
    Kind kind;
    QString text;
};

// The side of a run that the user meets: the window, or a test in its place. A run talks
// to nothing else of the user's. Nothing of it blocks: what the user answers comes back
// through a callback, from the event loop.
class RunHost {
public:
    virtual ~RunHost() = default;

    // Tells the user of something the run met; then runs once the user has read it.
    virtual void inform(const QString &text, std::function<void()> then) = 0;
    // Asks whether a recorded course is handed off again.
    virtual void ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then) = 0;
    virtual void show_progress(const RunProgress &progress) = 0;
    // One of the run's event points: go_on runs once what the user asked for there is done
    // (a run started meanwhile runs first).
    virtual void let_user_act(std::function<void()> go_on) = 0;
    // A step of the run threw what nobody foresaw (guard_step): the host's handler ends the
    // run under way and says why; a host without one lets the failure go on to the caller.
    virtual void step_failed(std::exception_ptr failure) = 0;
};

template <class T>
struct NotDeduced {
    using type = T;
};

// then, called only while context lives: what a run left behind when it ended never runs.
// It is a step of the run, guarded (guard_step) for host. The arguments are named:
// while_alive<RepeatAnswer>(host, this, ...).
template <class... Args>
std::function<void(Args...)>
while_alive(RunHost &host, QObject *context,
            typename NotDeduced<std::function<void(Args...)>>::type then)
{
    return [&host, alive = QPointer<QObject>(context), then = std::move(then)](Args... args) {
        if (alive)
            guard_step(host, [&] { then(std::forward<Args>(args)...); });
    };
}

// Goes on through then at the run's next event point, from the event loop, so that every
// step is taken with the events that came before it handled.
void at_event_point(RunHost &host, QObject *context, std::function<void()> then);
