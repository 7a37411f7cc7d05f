#pragma once

#include <QByteArray>
#include <QString>

// Whether the content of the record file holds the course id anywhere, as an exact,
// case-sensitive substring. The content is decoded as UTF-8 leniently: a bad byte
// becomes U+FFFD and does not hide the ids around it.
bool record_text_holds(const QByteArray &record_content, const QString &course_id);
