/*
 * Gathers the arguments as UTF-8 strings: on Windows from the wide command line, converted one by
 * one, and elsewhere straight from argv, whose bytes are taken as they are.
 */
#include "CommandLine.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <stdexcept>

std::vector<std::string> utf8_arguments(int, char **)
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    if (!wide)
        throw std::runtime_error("cannot read the command line");
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        const LPWSTR argument = wide.get()[i];
        // A length of -1 makes the size include the terminating null: "ab" gives 3, and the last
        // byte is dropped after the conversion.
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, argument, -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argument, -1, utf8.data(), size, nullptr, nullptr);
        utf8.pop_back();
        arguments.push_back(utf8);
    }
    return arguments;
}
#else
std::vector<std::string> utf8_arguments(int argc, char **argv)
{
    // Needs argc to be at least 1, or the range would run backwards.
    return std::vector<std::string>(argv + 1, argv + argc);
}
#endif
