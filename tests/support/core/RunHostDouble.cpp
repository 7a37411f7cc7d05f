/*
 * Records what a run reports and hands control back to it. After an information or a question the
 * run goes on from a zero timer, so the step that asked returns first; let_user_act() goes on
 * directly. Whichever call comes first sets the watch's loop level, and the destructor checks what
 * it counted.
 */
#include "RunHostDouble.h"

#include <gtest/gtest.h>

#include <QTimer>

RunHostDouble::~RunHostDouble()
{
    EXPECT_EQ(loop_watch_.nested_events(), 0) << "a run's step ran an event loop of its own";
}

QStringList RunHostDouble::progress_texts(RunProgress::Kind kind) const
{
    QStringList texts;
    for (const RunProgress &progress : progress_) {
        if (progress.kind == kind)
            texts << progress.text;
    }
    return texts;
}

void RunHostDouble::inform(const QString &text, std::function<void()> then)
{
    loop_watch_.start();
    informed_ << text;
    if (then)
        QTimer::singleShot(0, &answers_, std::move(then));
}

void RunHostDouble::ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then)
{
    loop_watch_.start();
    questions_ << question;
    // The answerer runs within the asking step; only its answer waits for the event loop.
    const RepeatAnswer answer = answerer_(question);
    QTimer::singleShot(0, &answers_, [then = std::move(then), answer] { then(answer); });
}

void RunHostDouble::show_progress(const RunProgress &progress)
{
    loop_watch_.start();
    progress_ << progress;
}

void RunHostDouble::let_user_act(std::function<void()> go_on)
{
    loop_watch_.start();
    ++event_points_;
    // The test's own action there may run the events, as a run the user starts may.
    if (on_event_point_)
        loop_watch_.look_away_during(on_event_point_);
    // Outside look_away_during(), so nested events of the run's next step count again.
    go_on();
}
