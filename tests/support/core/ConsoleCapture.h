#pragma once

#include "Console.h"

#include <QString>
#include <QStringList>

#include <functional>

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

    // Runs action, on the writing thread, the next time a line that starts with text is
    // written: between the program's announcing a step and taking it.
    void on_line(const QString &text, std::function<void()> action);

private:
    QByteArray written_;
    QByteArray awaited_;
    std::function<void()> action_;
    console::Sink previous_;
};
