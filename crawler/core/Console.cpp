/*
 * Sends each line through one replaceable sink shared by the whole program; error output bypasses
 * it and goes straight to stderr.
 */
#include "Console.h"

#include <cstdio>

namespace console {
namespace {

void write_to_stdout(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

Sink &current_sink()
{
    static Sink sink = write_to_stdout;
    return sink;
}

} // namespace

void write_line(const QString &text)
{
    current_sink()(text.toUtf8() + '\n');
}

void pass_on_error_output(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
}

Sink set_sink(Sink sink)
{
    Sink previous = current_sink();
    // Calling an empty std::function would throw, so the stdout writer takes its place.
    current_sink() = sink ? std::move(sink) : Sink(write_to_stdout);
    return previous;
}

} // namespace console
