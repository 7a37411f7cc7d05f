/*
 * Polls the condition about every 20 ms, checking at least once before giving up.
 */
#include "Eventually.h"

#include <QElapsedTimer>
#include <QThread>

bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}
