#include "RecordText.h"

bool record_text_holds(const QByteArray &record_content, const QString &course_id)
{
    if (course_id.isEmpty())
        return true;
    return QString::fromUtf8(record_content).contains(course_id, Qt::CaseSensitive);
}
