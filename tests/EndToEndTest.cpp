// The real program as a process under Wine, found and driven from this process
// as another program (or an accessibility tool) would.
#include "HttpsRecorder.h"
#include "KalvorConfig.h"
#include "KalvorWindow.h"
#include "resource.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <string>

namespace
{

// Every wait is bounded; the bounds leave room for an emulated machine, 10 to 30 times slower.
constexpr int kPollMs = 50;
constexpr int kPolls = 1200;
constexpr DWORD kStartMs = 60000;

// Polls `done` until it holds or the bound runs out; returns whether it held.
template <class Condition> bool Await(Condition done)
{
    for (int waited = 0; waited < kPolls; ++waited)
    {
        if (done())
            return true;
        ::Sleep(kPollMs);
    }
    return done();
}

class KalvorProcess
{
public:
    explicit KalvorProcess(const std::wstring& arguments)
    {
        const wchar_t* exe = _wgetenv(L"KALVOR_EXE");
        if (!exe)
        {
            ADD_FAILURE() << "KALVOR_EXE names no program";
            return;
        }
        std::wstring commandLine = L"\"" + std::wstring(exe) + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!::CreateProcessW(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &m_process))
        {
            ADD_FAILURE() << "cannot start the program: error " << ::GetLastError();
            return;
        }
        ::WaitForInputIdle(m_process.hProcess, kStartMs);
        if (!Await([&] { return (m_dialog = FindKalvorDialog(m_process.dwProcessId)) != nullptr; }))
        {
            ADD_FAILURE() << "the dialog did not appear";
            return;
        }
        // Ready for the user once it is the active window with the caret in the Western field.
        // Before that, its activation could still cancel a click in progress (WM_CANCELMODE).
        if (!Await([&] { return IsReady(); }))
            ADD_FAILURE() << "the dialog did not become active with the focus in the Western field";
    }

    ~KalvorProcess()
    {
        if (!m_process.hProcess)
            return;
        if (IsRunning())
            ::TerminateProcess(m_process.hProcess, 99);
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }

    KalvorProcess(const KalvorProcess&) = delete;
    KalvorProcess& operator=(const KalvorProcess&) = delete;

    HWND Dialog() const { return m_dialog; }
    bool IsReady() const
    {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof(thread);
        return ::GetGUIThreadInfo(m_process.dwThreadId, &thread) && thread.hwndActive == m_dialog &&
               thread.hwndFocus == Item(IDC_WESTERN_YEAR);
    }
    HWND Item(int id) const { return ::GetDlgItem(m_dialog, id); }
    bool IsRunning() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

    // The exit code once the process has ended, or -1 if it is still running after a while.
    long ExitCode() const
    {
        if (::WaitForSingleObject(m_process.hProcess, kStartMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

    std::wstring Text(int id) const
    {
        wchar_t text[64] = {};
        ::SendMessageW(Item(id), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // The focus moves to a field, in the program's own thread.
    void Focus(int id) const
    {
        ::SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
    }

    void TypeOver(int id, const std::wstring& characters) const
    {
        ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
        for (wchar_t c : characters)
            ::SendMessageW(Item(id), WM_CHAR, c, 1);
    }

    void PostKey(int id, UINT virtualKey) const
    {
        ::PostMessageW(Item(id), WM_KEYDOWN, virtualKey, 1);
        ::PostMessageW(Item(id), WM_KEYUP, virtualKey, 0xC0000001);
    }

    // Waits until a field shows `expected`; returns what it shows at the end.
    std::wstring AwaitText(int id, const std::wstring& expected) const
    {
        std::wstring text;
        Await([&] { return (text = Text(id)) == expected; });
        return text;
    }

    // Waits until the program has disabled Update, as it does after every conversion, or has ended.
    void AwaitUpdateDisabled() const
    {
        Await([&] { return !IsRunning() || !::IsWindowEnabled(Item(IDOK)); });
    }

private:
    PROCESS_INFORMATION m_process{};
    HWND m_dialog = nullptr;
};

class ConversionRunTest : public testing::TestWithParam<const wchar_t*>
{
};

TEST_P(ConversionRunTest, ConvertsThroughTheRunningProgramAndEndsWithExit)
{
    KalvorProcess kalvor(GetParam());
    ASSERT_NE(kalvor.Dialog(), nullptr);

    kalvor.Focus(IDC_REIWA_YEAR);
    EXPECT_TRUE(::IsWindowVisible(kalvor.Item(IDC_REIWA_MARK)));
    kalvor.TypeOver(IDC_REIWA_YEAR, L"5");
    kalvor.PostKey(IDC_REIWA_YEAR, VK_RETURN); // through the program's own dialog manager
    EXPECT_EQ(kalvor.AwaitText(IDC_WESTERN_YEAR, L"2023"), L"2023");
    EXPECT_EQ(kalvor.Text(IDC_REIWA_YEAR), L"5");
    EXPECT_EQ(kalvor.Text(IDC_HEISEI_YEAR), L"35");
    EXPECT_EQ(kalvor.Text(IDC_SHOWA_YEAR), L"98");
    EXPECT_FALSE(::IsWindowEnabled(kalvor.Item(IDOK)));

    ::SendMessageW(kalvor.Item(IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

// The program reads no command line: a stray one changes nothing.
INSTANTIATE_TEST_SUITE_P(CommandLines, ConversionRunTest,
                         testing::Values(L"", L"/stray --option=1 \"C:\\no such file.txt\" 2019"));

struct Ending
{
    const char* name;
    void (*end)(const KalvorProcess&);
};

class EndingRunTest : public testing::TestWithParam<Ending>
{
};

TEST_P(EndingRunTest, EndsTheProcess)
{
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);
    GetParam().end(kalvor);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ExitEscapeOrCloseBox, EndingRunTest,
    testing::Values(Ending{"ExitButton",
                           [](const KalvorProcess& k) { ::PostMessageW(k.Item(IDCANCEL), BM_CLICK, 0, 0); }},
                    Ending{"Escape", [](const KalvorProcess& k) { k.PostKey(IDC_WESTERN_YEAR, VK_ESCAPE); }},
                    Ending{"CloseBox",
                           [](const KalvorProcess& k) {
                               ::PostMessageW(k.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
                           }}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Each press is waited for: the program's own disabling of Update shows it was handled.
TEST(EndToEndTest, UpdatePressedManyTimesNeverEndsTheProcess)
{
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);
    for (int i = 0; i < 40; ++i)
    {
        const int field = IDC_WESTERN_YEAR + i % 4;
        kalvor.Focus(field);
        ASSERT_TRUE(::IsWindowEnabled(kalvor.Item(IDOK))) << "press " << i + 1;
        if (i % 2)
            kalvor.PostKey(field, VK_RETURN);
        else
            ::PostMessageW(kalvor.Item(IDOK), BM_CLICK, 0, 0);
        kalvor.AwaitUpdateDisabled();
        ASSERT_TRUE(kalvor.IsRunning()) << "press " << i + 1 << " ended the program";
        ASSERT_FALSE(::IsWindowEnabled(kalvor.Item(IDOK))) << "press " << i + 1 << " was not handled";
        ASSERT_TRUE(::IsWindowVisible(kalvor.Dialog())) << "press " << i + 1 << " closed the dialog";
    }
    ::PostMessageW(kalvor.Item(IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

// The program loads the shell only when the line is clicked.
TEST(EndToEndTest, ThePublisherLineOpensThePageThroughTheShell)
{
    HttpsRecorder shell;
    ASSERT_TRUE(shell.IsInstalled());
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);
    ::PostMessageW(kalvor.Item(IDC_PUBLISHER_LINK), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::PostMessageW(kalvor.Item(IDC_PUBLISHER_LINK), WM_LBUTTONUP, 0, 0);
    const std::wstring url = KALVOR_PUBLISHER_URL;
    EXPECT_EQ(shell.OpenedAddresses(), std::string(url.begin(), url.end()) + "\n");
    EXPECT_TRUE(kalvor.IsRunning());
    ::PostMessageW(kalvor.Item(IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

} // namespace
