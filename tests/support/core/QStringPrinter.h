#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show texts in failure messages as readable UTF-8 instead of bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
