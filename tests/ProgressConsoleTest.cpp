#include "ProgressConsole.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <windows.h>

#include <string>

namespace {

// The console as a user may have set it up: another code page, QuickEdit on.
constexpr UINT users_code_page = 936;

HANDLE console_input()
{
    return CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

bool quick_edit_on()
{
    const HANDLE input = console_input();
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    CloseHandle(input);
    return (mode & ENABLE_QUICK_EDIT_MODE) != 0;
}

// Each test gets a console of its own, which only this process is attached to.
class ProgressConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeConsole();
        if (!AllocConsole())
            GTEST_SKIP() << "no console can be made here (error " << GetLastError() << ")";
        SetConsoleOutputCP(users_code_page);
        if (GetConsoleOutputCP() != users_code_page)
            GTEST_SKIP() << "this console takes no code page (Wine's headless one does not)";
        const HANDLE input = console_input();
        DWORD mode = 0;
        GetConsoleMode(input, &mode);
        SetConsoleMode(input, mode | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS);
        CloseHandle(input);
        // Wine's console has no QuickEdit mode: there only the code page can be seen.
        has_quick_edit = quick_edit_on();
    }
    void TearDown() override { FreeConsole(); }

    bool has_quick_edit = false;
};

// As a double click gives it: the program alone on its console.
TEST_F(ProgressConsoleTest, OwnConsoleShowsUtf8AndLetsNoClickHoldTheProgram)
{
    prepare_progress_console();

    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    if (!has_quick_edit)
        GTEST_SKIP() << "this console has no QuickEdit mode (Wine's has none)";
    EXPECT_FALSE(quick_edit_on());
}

// As a command prompt shares it: the program is the second process on the console.
TEST_F(ProgressConsoleTest, SharedConsoleKeepsQuickEditAndGetsItsCodePageBack)
{
    QTemporaryDir folder;
    const QString report = folder.filePath("report");
    // Started so that it shares this console, as a command prompt starts a program.
    std::wstring command_line = L"\"" + QStringLiteral(QUORLEN_CONSOLE_PROBE).toStdWString()
        + L"\" \"" + report.toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION probe{};
    ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &probe));
    const DWORD waited = WaitForSingleObject(probe.hProcess, 30000);
    DWORD exit_code = 1;
    GetExitCodeProcess(probe.hProcess, &exit_code);
    CloseHandle(probe.hThread);
    CloseHandle(probe.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    ASSERT_EQ(exit_code, 0u);

    // While it ran: UTF-8, and QuickEdit as the user had it.
    QFile seen(report);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll(), has_quick_edit ? QByteArray("65001 1") : QByteArray("65001 0"));
    EXPECT_EQ(GetConsoleOutputCP(), users_code_page);
    if (!has_quick_edit)
        GTEST_SKIP() << "this console has no QuickEdit mode (Wine's has none)";
    EXPECT_TRUE(quick_edit_on());
}

} // namespace
