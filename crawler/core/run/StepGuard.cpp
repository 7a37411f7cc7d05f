/*
 * Runs steps under one process-wide handler, which receives the text of what they throw.
 */
#include "StepGuard.h"

#include <exception>

namespace {

UnforeseenFailureHandler &unforeseen_failure_handler()
{
    // Built on first use, so a handler can be set whatever the order in which static objects are
    // initialised.
    static UnforeseenFailureHandler handler;
    return handler;
}

} // namespace

void set_unforeseen_failure_handler(UnforeseenFailureHandler handler)
{
    unforeseen_failure_handler() = std::move(handler);
}

void guard_step(const std::function<void()> &step)
{
    const UnforeseenFailureHandler &handler = unforeseen_failure_handler();
    if (!handler) {
        step();
        return;
    }
    try {
        step();
    } catch (const std::exception &error) {
        handler(QString::fromUtf8(error.what()));
    } catch (...) {
        handler(QStringLiteral("未知错误"));
    }
}
