#pragma once

#include "EventWait.h"

#include <QString>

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
// to nothing else of the user's.
class RunHost {
public:
    virtual ~RunHost() = default;

    // Tells the user of something the run met, and returns once the user has read it.
    virtual void inform(const QString &text) = 0;
    // Asks whether a recorded course is handed off again.
    virtual RepeatAnswer ask_repeat(const QString &question) = 0;
    virtual void show_progress(const RunProgress &progress) = 0;
    // Runs the events until what the run waits for (a fetch, a pause, the download manager)
    // is done. The user cannot act meanwhile: only the run's event points let them.
    virtual void wait(const WaitDone &done) = 0;
    // One of the run's event points, where the user may act. Answers false once the run
    // must end: its window was closed.
    virtual bool let_user_act() = 0;
};
