/*
 * Records each call first, then answers through zero-length timers bound to answers_, so a
 * callback runs only after the caller has returned to the event loop.
 */
#include "RunHostDouble.h"

#include <QTimer>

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
    informed_ << text;
    if (then)
        QTimer::singleShot(0, &answers_, std::move(then));
}

void RunHostDouble::ask_repeat(const QString &question, std::function<void(RepeatAnswer)> then)
{
    questions_ << question;
    // The answer is chosen now; only its delivery waits.
    const RepeatAnswer answer = answerer_(question);
    QTimer::singleShot(0, &answers_, [then = std::move(then), answer] { then(answer); });
}

void RunHostDouble::let_user_act(std::function<void()> go_on)
{
    ++event_points_;
    if (on_event_point_)
        on_event_point_();
    // Unlike the answers, this continues directly, within the caller's own call.
    go_on();
}
