// Prepares the progress console as the program does, in the console it shares with the test
// that starts it, and writes into the file named by its argument what it then finds there:
// the output code page and whether QuickEdit is on ("65001 0").
#include "ProgressConsole.h"

#include <windows.h>

#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    prepare_progress_console();
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    std::ofstream(argv[1]) << GetConsoleOutputCP() << ' ' << ((mode & ENABLE_QUICK_EDIT_MODE) != 0);
    return 0;
}
