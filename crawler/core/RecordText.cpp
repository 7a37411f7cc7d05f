#include "RecordText.h"

bool record_text_holds(const QByteArray &record_content, const QString &course_id)
{
    if (course_id.isEmpty())
        return true;
    // With an explicit size: the QByteArray overload of fromUtf8 stops at the first NUL
    // byte, which would hide every id recorded after it.
    const QString content = QString::fromUtf8(record_content.constData(), record_content.size());
    return content.contains(course_id, Qt::CaseSensitive);
}
