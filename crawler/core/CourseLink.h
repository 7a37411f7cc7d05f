#pragma once

#include <QString>

#include <optional>

// What a course link of a list page says about one course.
namespace course_link {

// The title with every "?", "*", TAB, LF and CR removed; nothing else changes.
QString clean_title(const QString &title);

// The fourth "/"-separated field of the href (empty fields counted), or nothing when the
// href has fewer than four fields.
std::optional<QString> course_id(const QString &href);

// A "data-maxpages" value as a decimal whole number, blanks around it ignored; nothing
// when it is not one.
std::optional<int> page_count(const QString &value);

} // namespace course_link
