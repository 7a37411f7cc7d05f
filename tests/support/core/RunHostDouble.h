#pragma once

#include "NestedLoopWatch.h"
#include "RunHost.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// A run's host for the tests, without widgets: it keeps what the run told the user and
// showed of its progress, and answers from the event loop, as the window's boxes do: each
// information at once, the repeat question as a test says (skip, by default). A run goes on
// from the event loop it meets the host from first: any event delivered from a loop nested in
// that one afterwards (a step's wait of its own, a box's exec()) fails the test.
class RunHostDouble : public RunHost {
public:
    using RepeatAnswerer = std::function<RepeatAnswer(const QString &question)>;

    RunHostDouble() = default;
    ~RunHostDouble() override;
    RunHostDouble(const RunHostDouble &) = delete;
    RunHostDouble &operator=(const RunHostDouble &) = delete;

    void set_repeat_answer(RepeatAnswer answer)
    {
        answerer_ = [answer](const QString &) { return answer; };
    }
    void set_repeat_answerer(RepeatAnswerer answerer) { answerer_ = std::move(answerer); }
    // Runs action at each event point, before the run goes on; it may run the events itself.
    void on_event_point(std::function<void()> action) { on_event_point_ = std::move(action); }

    const QStringList &informed() const { return informed_; }
    const QStringList &questions() const { return questions_; }
    const QVector<RunProgress> &progress() const { return progress_; }
    QStringList progress_texts(RunProgress::Kind kind) const;
    int event_points() const { return event_points_; }

    void inform(const QString &text, std::function<void()> then) override;
    void ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then) override;
    void show_progress(const RunProgress &progress) override;
    void let_user_act(std::function<void()> go_on) override;
    // A failure no step foresaw goes on to the test, which it fails.
    void step_failed(std::exception_ptr failure) override { std::rethrow_exception(failure); }

private:
    RepeatAnswerer answerer_ = [](const QString &) { return RepeatAnswer::Skip; };
    QStringList informed_;
    QStringList questions_;
    QVector<RunProgress> progress_;
    std::function<void()> on_event_point_;
    int event_points_ = 0;
    NestedLoopWatch loop_watch_;
    // The answers are delivered through it: none after the host is gone.
    QObject answers_;
};
