#pragma once

// The console that shows the progress lines, made ready while the program runs. On Windows
// it shows UTF-8; a console of the program's own (a double click started it) lets no click
// hold up the program; a console shared with a command prompt gets its code page back when
// the program ends, also by Ctrl+C. Elsewhere the terminal needs nothing.
class ProgressConsole {
public:
    ProgressConsole();
    ~ProgressConsole();
    ProgressConsole(const ProgressConsole &) = delete;
    ProgressConsole &operator=(const ProgressConsole &) = delete;
};
