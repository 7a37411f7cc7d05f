#include "RunHostDouble.h"

#include <QCoreApplication>

QStringList RunHostDouble::progress_texts(RunProgress::Kind kind) const
{
    QStringList texts;
    for (const RunProgress &progress : progress_) {
        if (progress.kind == kind)
            texts << progress.text;
    }
    return texts;
}

RepeatAnswer RunHostDouble::ask_repeat(const QString &question)
{
    questions_ << question;
    return answerer_(question);
}

void RunHostDouble::wait(const WaitDone &done)
{
    ++waits_;
    run_events_until(done);
}

bool RunHostDouble::let_user_act()
{
    ++event_points_;
    QCoreApplication::processEvents();
    return !window_closed_;
}
