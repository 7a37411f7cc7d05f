#include "CourseDispatcher.h"

#include "EventWait.h"

CourseDispatcher::CourseDispatcher(QString download_path, QString idm, RunHost &host)
    : download_path(std::move(download_path)), yes_to_all(0), idm(std::move(idm)), host_(host),
      http_session([this](const WaitDone &done) { host_.wait(done); })
{
}

void CourseDispatcher::set_hand_off_pauses(std::chrono::milliseconds before_start,
                                           std::chrono::milliseconds after_end)
{
    pause_before_start = before_start;
    pause_after_end = after_end;
}

void CourseDispatcher::show_step(const QString &step) const
{
    host_.show_progress({RunProgress::Kind::Step, step});
}

void CourseDispatcher::pause(std::chrono::milliseconds duration) const
{
    pause_for(duration, [this](const WaitDone &done) { host_.wait(done); });
}
