#include "CompletionLine.h"

QString completion_line()
{
    return QStringLiteral(QUORLEN_COMPLETION_LINE);
}
