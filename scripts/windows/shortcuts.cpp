// Prints every shortcut (.lnk) in the folders given as Windows' shell reads it, a line each in
// UTF-8: the shortcut's file name, its target, its arguments and its working folder, separated
// by tabs. The installer's test (installer-test) builds it with MinGW and runs it under Wine.
// Usage: shortcuts.exe <folder>...
#include <windows.h>

#include <shlobj.h>

#include <string>

namespace {

void write_utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link)))
        || FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))))
        return 1;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring folder = argv[i];
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder + L"\\*.lnk").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            wchar_t target[MAX_PATH] = L"";
            wchar_t arguments[MAX_PATH] = L"";
            wchar_t working_folder[MAX_PATH] = L"";
            PIDLIST_ABSOLUTE items = nullptr;
            // The target as the shortcut's item list names it: the list keeps every name in
            // UTF-16, where the plain path that Wine writes beside it is in the ANSI code page.
            const bool read =
                SUCCEEDED(file->Load((folder + L"\\" + found.cFileName).c_str(), STGM_READ))
                && SUCCEEDED(link->GetIDList(&items)) && SHGetPathFromIDListW(items, target)
                && SUCCEEDED(link->GetArguments(arguments, MAX_PATH))
                && SUCCEEDED(link->GetWorkingDirectory(working_folder, MAX_PATH));
            CoTaskMemFree(items);
            if (!read) {
                status = 1;
                continue;
            }
            write_utf8(std::wstring(found.cFileName) + L"\t" + target + L"\t" + arguments + L"\t"
                       + working_folder + L"\n");
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    file->Release();
    link->Release();
    CoUninitialize();
    return status;
}
