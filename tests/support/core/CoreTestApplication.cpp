/*
 * Counts the event deliveries under way by wrapping notify().
 */
#include "CoreTestApplication.h"

namespace {

int depth = 0;

} // namespace

bool CoreTestApplication::notify(QObject *receiver, QEvent *event)
{
    ++depth;
    // Its destructor lowers depth on every way out, also when a handler throws.
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    return QCoreApplication::notify(receiver, event);
}

int CoreTestApplication::delivery_depth()
{
    return depth;
}
