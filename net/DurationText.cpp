/*
 * Writes the first unit that divides the duration evenly, trying minutes, then seconds, then
 * milliseconds: 120000 gives 2分钟, 90000 gives 90秒.
 */
#include "DurationText.h"

QString duration_text(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    const qint64 count = duration.count();
    // Zero would divide evenly too; it is shown as 0毫秒.
    if (count != 0 && count % duration_cast<milliseconds>(minutes(1)).count() == 0)
        return QStringLiteral("%1分钟").arg(duration_cast<minutes>(duration).count());
    if (count != 0 && count % duration_cast<milliseconds>(seconds(1)).count() == 0)
        return QStringLiteral("%1秒").arg(duration_cast<seconds>(duration).count());
    return QStringLiteral("%1毫秒").arg(count);
}
