#pragma once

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
    // A step of the run threw what nobody foresaw (StepChain): the host's handler ends the
    // run under way and says why; a host without one lets the failure go on to the caller.
    virtual void step_failed(std::exception_ptr failure) = 0;
};

// What a failure says to the user: the exception's own text, or that nothing is known of it.
QString failure_text(const std::exception_ptr &failure);
