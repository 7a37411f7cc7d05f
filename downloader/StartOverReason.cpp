/*
 * Returns fixed texts, so that every caller shows the same wording.
 */
#include "StartOverReason.h"

QString server_file_changed_reason()
{
    return QStringLiteral("服务器上的文件变了，从头下载");
}

QString partial_file_changed_reason()
{
    return QStringLiteral("下载中的临时文件被别的程序改动了，从头下载");
}
