#pragma once

#include "Console.h"

#include <QStringList>

// Collects the console lines written while it lives, instead of printing them.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Everything written, split into lines (a line written with an inner line break
    // gives two).
    QStringList lines() const;

private:
    QByteArray written_;
    console::Sink previous_;
};
