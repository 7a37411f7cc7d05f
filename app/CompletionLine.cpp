/*
 * Picks the line's text at compile time, with or without its full stop.
 */
#include "CompletionLine.h"

QString completion_line()
{
#if QUORLEN_COMPLETION_FULL_STOP
    return QStringLiteral("爬取完成。");
#else
    return QStringLiteral("爬取完成");
#endif
}
