#include "RunHost.h"

#include <QTimer>

void at_event_point(RunHost &host, QObject *context, std::function<void()> then)
{
    QTimer::singleShot(0, context, [&host, context, then = std::move(then)] {
        guard_step(host, [&] { host.let_user_act(while_alive(host, context, then)); });
    });
}
