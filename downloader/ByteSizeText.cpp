#include "ByteSizeText.h"

QString byte_size_text(double bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(static_cast<qint64>(bytes));
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = bytes / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2")
        .arg(value, 0, 'f', value < 10 ? 2 : 1)
        .arg(QLatin1String(units[unit]));
}
