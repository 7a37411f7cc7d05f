/*
 * Examines the file after a failed start; existence comes first, since a missing file would
 * otherwise be reported as lacking permission.
 */
#include "ProgramStartFailure.h"

#include <QFileInfo>

QString program_start_failure_reason(const QString &program)
{
    const QFileInfo file(program);
    if (!file.exists())
        return QStringLiteral("找不到这个文件，它可能已被移动或删除");
    if (file.isDir())
        return QStringLiteral("这是一个文件夹，不是程序");
    if (!file.isExecutable())
        return QStringLiteral("没有运行这个文件的权限");
    return QStringLiteral("这个文件不是可以运行的程序");
}
