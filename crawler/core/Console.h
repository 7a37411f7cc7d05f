#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Progress lines for the user's console: UTF-8 on standard output, flushed per line so
// that a console or a pipe shows each line at once.
namespace console {

// Writes text followed by a line break as one write.
void write_line(const QString &text);

// Passes on what a program Quorlen started wrote to its standard error (UTF-8), unchanged,
// to Quorlen's own standard error.
void pass_on_error_output(const QByteArray &text);

// Where finished lines (UTF-8, line break included) go. The default writes to stdout.
using Sink = std::function<void(const QByteArray &)>;

// Replaces the sink and returns the previous one; an empty sink restores stdout.
Sink set_sink(Sink sink);

} // namespace console
