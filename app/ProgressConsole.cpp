#include "ProgressConsole.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdlib>

namespace {

UINT code_page_found = 0;

void restore_code_page()
{
    SetConsoleOutputCP(code_page_found);
}

BOOL WINAPI restore_code_page_on_interrupt(DWORD)
{
    restore_code_page();
    return FALSE; // the default handler ends the program
}

// Windows made the console for this program alone, as for a double click.
bool console_is_own()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

// In QuickEdit mode a click in the console starts a selection, and every later write to the
// console waits until it ends. The writes come from the window's thread, so the whole
// program would stand still.
void switch_quick_edit_off()
{
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode))
        SetConsoleMode(input, (mode & ~DWORD(ENABLE_QUICK_EDIT_MODE)) | ENABLE_EXTENDED_FLAGS);
    CloseHandle(input);
}

} // namespace

void prepare_progress_console()
{
    code_page_found = GetConsoleOutputCP();
    // Zero: the program has no console.
    if (code_page_found == 0)
        return;
    // Progress lines are UTF-8; the console shows them as Chinese only in this code page.
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restore_code_page);
    SetConsoleCtrlHandler(restore_code_page_on_interrupt, TRUE);
    // A command prompt's console belongs to the user, QuickEdit included.
    if (console_is_own())
        switch_quick_edit_off();
}

#else

void prepare_progress_console() {}

#endif
