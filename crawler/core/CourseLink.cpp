#include "CourseLink.h"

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
    // Qt's own conversion ignores white space around the number and takes an optional
    // sign, ASCII digits only and nothing else; out-of-range numbers fail as well.
    bool is_number = false;
    const int count = value.toInt(&is_number, 10);
    if (!is_number)
        return std::nullopt;
    return count;
}

} // namespace course_link
