#pragma once

#include "RunHost.h"

#include <QStringList>
#include <QVector>

#include <functional>

// A run's host for the tests, without widgets: it keeps what the run told the user and
// showed of its progress, answers the repeat question as a test says (skip, by default),
// waits by running the event loop as the window does, and lets a test close the window.
class RunHostDouble : public RunHost {
public:
    using RepeatAnswerer = std::function<RepeatAnswer(const QString &question)>;

    void set_repeat_answer(RepeatAnswer answer)
    {
        answerer_ = [answer](const QString &) { return answer; };
    }
    void set_repeat_answerer(RepeatAnswerer answerer) { answerer_ = std::move(answerer); }
    // From the next event point on, the run must end.
    void close_window() { window_closed_ = true; }

    const QStringList &informed() const { return informed_; }
    const QStringList &questions() const { return questions_; }
    const QVector<RunProgress> &progress() const { return progress_; }
    QStringList progress_texts(RunProgress::Kind kind) const;
    int waits() const { return waits_; }
    int event_points() const { return event_points_; }

    void inform(const QString &text) override { informed_ << text; }
    RepeatAnswer ask_repeat(const QString &question) override;
    void show_progress(const RunProgress &progress) override { progress_ << progress; }
    void wait(const WaitDone &done) override;
    bool let_user_act() override;

private:
    RepeatAnswerer answerer_ = [](const QString &) { return RepeatAnswer::Skip; };
    QStringList informed_;
    QStringList questions_;
    QVector<RunProgress> progress_;
    int waits_ = 0;
    int event_points_ = 0;
    bool window_closed_ = false;
};
