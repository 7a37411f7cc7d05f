#include "StepChain.h"

#include "RunHost.h"

#include <QTimer>

StepChain::StepChain(RunHost &host) : host_(host), context_(std::make_unique<QObject>()) {}

StepChain::~StepChain() = default;

void StepChain::take(RunHost &host, const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        host.step_failed(std::current_exception());
    }
}

void StepChain::after(std::chrono::milliseconds pause, std::function<void()> step)
{
    QTimer::singleShot(pause, Qt::PreciseTimer, context_.get(), then<>(std::move(step)));
}

void StepChain::at_event_point(std::function<void()> go_on)
{
    QTimer::singleShot(0, context_.get(), then<>([this, go_on = std::move(go_on)] {
                           host_.let_user_act(then<>(go_on));
                       }));
}

void StepChain::cancel()
{
    context_ = std::make_unique<QObject>();
}
