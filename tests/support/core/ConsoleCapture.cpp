/*
 * Swaps the console's sink for one that appends to a buffer, and puts the previous sink back at
 * the end, so nested captures must end in reverse order.
 */
#include "ConsoleCapture.h"

#include <utility>

ConsoleCapture::ConsoleCapture()
{
    previous_ = console::set_sink([this](const QByteArray &line) {
        written_ += line;
        // The action is cleared before it runs, so it runs once and may itself call on_line for a
        // later line.
        if (action_ && line.startsWith(awaited_))
            std::exchange(action_, nullptr)();
    });
}

ConsoleCapture::~ConsoleCapture()
{
    console::set_sink(previous_);
}

void ConsoleCapture::on_line(const QString &text, std::function<void()> action)
{
    awaited_ = text.toUtf8();
    action_ = std::move(action);
}

QStringList ConsoleCapture::lines() const
{
    QString text = QString::fromUtf8(written_);
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split('\n');
}
