#pragma once

#include <QByteArray>

// Files written in text mode, and what programs print, end their lines the platform's way:
// CR LF on Windows, LF elsewhere. Tests write what they expect with '\n' and compare with
// text_mode(expected).

inline QByteArray text_mode_line_end()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

// The text as a text-mode write puts it on disk.
inline QByteArray text_mode(QByteArray text)
{
    return text.replace('\n', text_mode_line_end());
}

// Lines as a text-mode read gives them back.
inline QByteArray from_text_mode(QByteArray text)
{
    return text.replace(text_mode_line_end(), "\n");
}
