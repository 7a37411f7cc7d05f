#include "CourseLink.h"

#include <limits>

namespace course_link {

QString clean_title(const QString &title)
{
    QString cleaned;
    cleaned.reserve(title.size());
    for (QChar c : title) {
        const char16_t u = c.unicode();
        if (u != '?' && u != '*' && u != '\t' && u != '\n' && u != '\r')
            cleaned.append(c);
    }
    return cleaned;
}

std::optional<QString> course_id(const QString &href)
{
    // Fields 0 to 2 end at the first three "/"; the id runs to the next "/" or the end.
    int start = 0;
    for (int field = 0; field < 3; ++field) {
        const int slash = href.indexOf(QLatin1Char('/'), start);
        if (slash < 0)
            return std::nullopt;
        start = slash + 1;
    }
    const int end = href.indexOf(QLatin1Char('/'), start);
    return href.mid(start, end < 0 ? -1 : end - start);
}

std::optional<int> page_count(const QString &value)
{
    const QString number = value.trimmed();
    int position = 0;
    bool negative = false;
    if (position < number.size()
        && (number[position] == QLatin1Char('+') || number[position] == QLatin1Char('-'))) {
        negative = number[position] == QLatin1Char('-');
        ++position;
    }
    if (position == number.size())
        return std::nullopt;

    // Accumulated as a negative magnitude, so that the lowest int fits as well.
    const qint64 lowest = std::numeric_limits<int>::min();
    const qint64 limit = negative ? lowest : -qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    for (; position < number.size(); ++position) {
        const char16_t u = number[position].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        magnitude = magnitude * 10 - (u - '0');
        if (magnitude < limit)
            return std::nullopt;
    }
    return static_cast<int>(negative ? magnitude : -magnitude);
}

} // namespace course_link
