// The real program as a process under Wine, found and driven from this process as another
// program (or an accessibility tool) would: with messages to its windows. (How the system
// routes a user's keys and clicks is proven in-process, by the dialog tests and the soak.)
#include "Bounds.h"
#include "ExpectedCaption.h"
#include "HttpsRecorder.h"
#include "KalvorWindow.h"
#include "PlantedDll.h"
#include "RowControls.h"
#include "TestFolder.h"
#include "TestSupport.h"

#include <windows.h>

#include <cwchar>
#include <gtest/gtest.h>
#include <string>
#include <tlhelp32.h>

namespace
{

// The program as users run it: a copy of the KALVOR_EXE under test, unpacked into a Downloads
// folder (whose name has Japanese characters and a space, as a Japanese user's folders do) where
// a web page has also dropped a DLL.
class DownloadsFolder : public testing::Environment
{
public:
    static std::wstring Folder() { return FolderOfThisProgram() + L"ダウンロード フォルダー\\"; }
    static std::wstring Program() { return Folder() + L"Kalvor.exe"; }
    // The file name of the DLL planted beside it.
    static std::wstring PlantedDll() { return m_plantedDll; }

    void SetUp() override
    {
        const wchar_t* exe = _wgetenv(L"KALVOR_EXE");
        const wchar_t* dll = _wgetenv(L"KALVOR_PLANTED_DLL");
        ASSERT_TRUE(exe && dll) << "KALVOR_EXE and KALVOR_PLANTED_DLL name the program and the DLL to plant";
        const std::wstring dllPath = dll;
        m_plantedDll = dllPath.substr(dllPath.find_last_of(L"\\/") + 1);
        ::CreateDirectoryW(Folder().c_str(), nullptr); // left over if an earlier run was killed
        ASSERT_TRUE(::CopyFileW(exe, Program().c_str(), FALSE))
            << "cannot copy the program: " << ::GetLastError();
        ASSERT_TRUE(::CopyFileW(dll, (Folder() + m_plantedDll).c_str(), FALSE))
            << "cannot plant the DLL: " << ::GetLastError();
    }

    void TearDown() override
    {
        ::DeleteFileW(Program().c_str());
        ::DeleteFileW((Folder() + m_plantedDll).c_str());
        ::RemoveDirectoryW(Folder().c_str());
    }

private:
    static inline std::wstring m_plantedDll;
};

[[maybe_unused]] const testing::Environment* const downloadsFolder =
    testing::AddGlobalTestEnvironment(new DownloadsFolder);

class KalvorProcess
{
public:
    explicit KalvorProcess(const std::wstring& arguments)
    {
        // Started from its folder, as a double click in Explorer starts it.
        const std::wstring exe = DownloadsFolder::Program();
        std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              DownloadsFolder::Folder().c_str(), &startup, &m_process))
        {
            ADD_FAILURE() << "cannot start the program: error " << ::GetLastError();
            return;
        }
        ::WaitForInputIdle(m_process.hProcess, Bound(kStepMs));
        const auto appeared = [&] {
            m_dialog = FindDialogOfProcess(m_process.dwProcessId, KALVOR_EXPECTED_CAPTION);
            return m_dialog != nullptr;
        };
        if (!Await(appeared, kStepMs))
        {
            ADD_FAILURE() << "the dialog did not appear";
            return;
        }
        // Ready for the user once it is the active window with the caret in the Western field.
        // Before that, its activation could still cancel a click in progress (WM_CANCELMODE).
        if (!Await([&] { return IsReady(); }, kStepMs))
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
        if (::WaitForSingleObject(m_process.hProcess, Bound(kStepMs)) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

    std::wstring Text(int id) const { return WindowText(Item(id)); }

    // A click on a button, a key in the Western field (where the focus is as the program
    // starts), the window manager's close: as this other program gives them.
    void Click(int id) const { ::PostMessageW(Item(id), BM_CLICK, 0, 0); }
    void Press(UINT virtualKey) const { PostKey(IDC_WESTERN_YEAR, virtualKey); }
    void Close() const { ::PostMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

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
        ::PostMessageW(Item(id), WM_KEYDOWN, virtualKey, KeyMessageLParam(virtualKey, false));
        ::PostMessageW(Item(id), WM_KEYUP, virtualKey, KeyMessageLParam(virtualKey, true));
    }

    // Waits until a field shows `expected`; returns what it shows at the end.
    std::wstring AwaitText(int id, const std::wstring& expected) const
    {
        std::wstring text;
        Await([&] { return (text = Text(id)) == expected; }, kStepMs);
        return text;
    }

    // Whether the program has a module of this file name loaded.
    bool HasModule(const wchar_t* name) const
    {
        const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, m_process.dwProcessId);
        if (snapshot == INVALID_HANDLE_VALUE)
        {
            ADD_FAILURE() << "cannot list the program's modules: error " << ::GetLastError();
            return false;
        }
        MODULEENTRY32W module{};
        module.dwSize = sizeof(module);
        bool found = false;
        for (BOOL more = ::Module32FirstW(snapshot, &module); more && !found;
             more = ::Module32NextW(snapshot, &module))
            found = _wcsicmp(module.szModule, name) == 0;
        ::CloseHandle(snapshot);
        return found;
    }

    // The program loads a DLL by its bare name, as any of its code that loads a DLL by name
    // would: on a thread started in it at LoadLibraryW. Returns whether the load succeeded.
    bool LoadsByName(const wchar_t* dll) const
    {
        const SIZE_T bytes = (std::wcslen(dll) + 1) * sizeof(wchar_t);
        void* name =
            ::VirtualAllocEx(m_process.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!name || !::WriteProcessMemory(m_process.hProcess, name, dll, bytes, nullptr))
        {
            ADD_FAILURE() << "cannot write into the program: error " << ::GetLastError();
            return false;
        }
        // KERNEL32 lies at the same address in every process of one architecture.
        const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        const HANDLE thread =
            ::CreateRemoteThread(m_process.hProcess, nullptr, 0, loadLibrary, name, 0, nullptr);
        if (!thread)
        {
            ADD_FAILURE() << "cannot start a thread in the program: error " << ::GetLastError();
            return false;
        }
        // The thread's exit code is the low half of the module handle: zero when the load was refused.
        DWORD module = 0;
        EXPECT_EQ(::WaitForSingleObject(thread, Bound(kStepMs)), WAIT_OBJECT_0)
            << "LoadLibraryW did not return";
        ::GetExitCodeThread(thread, &module);
        ::CloseHandle(thread);
        ::VirtualFreeEx(m_process.hProcess, name, 0, MEM_RELEASE);
        return module != 0;
    }

    // Waits until the program has disabled Update, as it does after every conversion, or has ended.
    void AwaitUpdateDisabled() const
    {
        Await([&] { return !IsRunning() || !::IsWindowEnabled(Item(IDOK)); }, kStepMs);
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

    kalvor.Click(IDCANCEL);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

// The program reads no command line: a stray one changes nothing.
INSTANTIATE_TEST_SUITE_P(CommandLines, ConversionRunTest,
                         testing::Values(L"", L"/stray --option=1 \"C:\\no such file.txt\" 2019"));

class EndingRunTest : public testing::TestWithParam<Ending<KalvorProcess>>
{
};

TEST_P(EndingRunTest, EndsTheProcess)
{
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);
    GetParam().end(kalvor);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(ExitEscapeOrCloseBox, EndingRunTest, testing::ValuesIn(Endings<KalvorProcess>()),
                         ByName());

// Each press is waited for: the program's own disabling of Update shows it was handled.
TEST(EndToEndTest, UpdatePressedManyTimesNeverEndsTheProcess)
{
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);
    for (int i = 0; i < 40; ++i)
    {
        const int field = YearFieldId(i % CalendarKindCount);
        kalvor.Focus(field);
        ASSERT_TRUE(::IsWindowEnabled(kalvor.Item(IDOK))) << "press " << i + 1;
        if (i % 2)
            kalvor.PostKey(field, VK_RETURN);
        else
            kalvor.Click(IDOK);
        kalvor.AwaitUpdateDisabled();
        ASSERT_TRUE(kalvor.IsRunning()) << "press " << i + 1 << " ended the program";
        ASSERT_FALSE(::IsWindowEnabled(kalvor.Item(IDOK))) << "press " << i + 1 << " was not handled";
        ASSERT_TRUE(::IsWindowVisible(kalvor.Dialog())) << "press " << i + 1 << " closed the dialog";
    }
    kalvor.Click(IDCANCEL);
    EXPECT_EQ(kalvor.ExitCode(), 0);
}

// From a Downloads folder where a web page has dropped a DLL: the program loads no DLL from its
// own folder, even when asked for one by name, and loads the shell only when the publisher line
// is clicked, which opens the page once.
TEST(EndToEndTest, LoadsNothingPlantedBesideItAndTheShellOnlyForThePublisherLine)
{
    const HANDLE plantedDllRan = ::CreateEventW(nullptr, TRUE, FALSE, kPlantedDllRanEvent);
    ASSERT_NE(plantedDllRan, nullptr);
    HttpsRecorder shell;
    ASSERT_TRUE(shell.IsInstalled());
    KalvorProcess kalvor(L"");
    ASSERT_NE(kalvor.Dialog(), nullptr);

    EXPECT_FALSE(kalvor.LoadsByName(DownloadsFolder::PlantedDll().c_str()))
        << "a DLL was loaded from the program's own folder";
    EXPECT_EQ(::WaitForSingleObject(plantedDllRan, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the planted DLL ran";
    EXPECT_FALSE(kalvor.HasModule(L"shell32.dll")) << "the shell was loaded before it was needed";

    ::PostMessageW(kalvor.Item(IDC_PUBLISHER_LINK), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::PostMessageW(kalvor.Item(IDC_PUBLISHER_LINK), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(shell.OpenedAddresses(), HttpsRecorder::OnePublisherPageOpening());
    EXPECT_TRUE(kalvor.HasModule(L"shell32.dll"));
    EXPECT_TRUE(kalvor.IsRunning());
    kalvor.Click(IDCANCEL);
    EXPECT_EQ(kalvor.ExitCode(), 0);
    ::CloseHandle(plantedDllRan);
}

} // namespace
