#include "ConsoleCapture.h"

ConsoleCapture::ConsoleCapture()
{
    previous_ = console::set_sink([this](const QByteArray &line) { written_ += line; });
}

ConsoleCapture::~ConsoleCapture()
{
    console::set_sink(previous_);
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
