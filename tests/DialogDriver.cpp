#include "DialogDriver.h"

#include "Bounds.h"
#include "Input.h"
#include "KalvorDlg.h"
#include "RowControls.h"
#include "TestSupport.h"
#include "WinApp.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// How long the dialog may take to become ready for the user, and another program to let go
// of the clipboard, on this machine.
constexpr DWORD kReadyMs = kStepMs;
constexpr DWORD kClipboardMs = 2000;

// The one scenario that is waiting for its dialog; the timer procedure has no other way to it.
struct PendingRun
{
    const std::function<void(DialogDriver&)>* scenario;
    CKalvorDlg* dialog;
    bool ran;
};
PendingRun* pendingRun = nullptr;

// What the input hook counts into while a run lasts; a hook procedure has no other way to it.
DialogDriver::Delivered* delivered = nullptr;

LRESULT CALLBACK CountDeliveredInput(int code, WPARAM removal, LPARAM lParam)
{
    const MSG& message = *reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && delivered)
    {
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
            delivered->keyDowns.push_back({static_cast<WORD>(message.wParam), message.hwnd});
        else if (message.message == WM_LBUTTONDOWN || message.message == WM_NCLBUTTONDOWN)
            delivered->buttonDowns.push_back(message.hwnd);
    }
    return ::CallNextHookEx(nullptr, code, removal, lParam);
}

// Ends the test program when a run outlasts its bound: a scenario that hangs (a modal loop that
// never ends, say) fails at once, naming its test, instead of at CTest's limit for the program.
class Watchdog
{
public:
    explicit Watchdog(DWORD milliseconds)
        : m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_milliseconds(milliseconds),
          m_thread(::CreateThread(nullptr, 0, &Watch, this, 0, nullptr))
    {
        EXPECT_NE(m_thread, nullptr) << "no watchdog: error " << ::GetLastError();
    }

    ~Watchdog()
    {
        ::SetEvent(m_done);
        if (m_thread)
        {
            ::WaitForSingleObject(m_thread, INFINITE);
            ::CloseHandle(m_thread);
        }
        ::CloseHandle(m_done);
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI Watch(void* self)
    {
        const Watchdog& watchdog = *static_cast<const Watchdog*>(self);
        if (::WaitForSingleObject(watchdog.m_done, watchdog.m_milliseconds) != WAIT_TIMEOUT)
            return 0;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::fflush(stdout);
        std::fprintf(
            stderr,
            "\n[  FAILED  ] %s.%s: the dialog's run did not end within %lu s; the test program ends\n",
            test ? test->test_suite_name() : "?", test ? test->name() : "?",
            static_cast<unsigned long>(watchdog.m_milliseconds / 1000));
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 3);
        return 0;
    }

    const HANDLE m_done;
    const DWORD m_milliseconds;
    const HANDLE m_thread;
};

} // namespace

// The first timer message of the modal loop: the dialog is shown. A user starts once it is
// active with the caret in the Western field; until then its first activation could still move
// the focus, or cancel a click in progress.
void CALLBACK DialogDriver::StartScenario(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    PendingRun& current = *pendingRun;
    DialogDriver driver(current.dialog->GetSafeHwnd(), *delivered);
    current.ran = true;
    const auto ready = [&] {
        driver.Pump();
        return ::GetActiveWindow() == driver.m_dialog && ::GetFocus() == driver.Item(IDC_WESTERN_YEAR);
    };
    if (Await(ready, kReadyMs))
        (*current.scenario)(driver);
    else
        ADD_FAILURE() << "the dialog did not become active with the focus in the Western field within "
                      << Bound(kReadyMs) / 1000 << " s";
    if (!driver.HasEnded())
        ::EndDialog(driver.m_dialog, kLeftOpen);
}

INT_PTR DialogDriver::Run(const std::function<void(DialogDriver&)>& scenario, DWORD limitMs)
{
    const Watchdog watchdog(Bound(limitMs));
    Delivered counts;
    delivered = &counts;
    const ThreadHook hook(WH_GETMESSAGE, &CountDeliveredInput);

    CKalvorDlg dialog;
    // As in the program: the dialog is the application's main window, when there is an application.
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_pMainWnd = &dialog;
    PendingRun run{&scenario, &dialog, false};
    pendingRun = &run;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, &StartScenario);
    EXPECT_NE(timer, 0u);
    const INT_PTR result = dialog.DoModal();
    const DWORD error = ::GetLastError();
    if (app)
        app->m_pMainWnd = nullptr;
    pendingRun = nullptr;
    delivered = nullptr;
    EXPECT_TRUE(run.ran) << "the dialog ended before the scenario could run: DoModal gave " << result
                         << ", the last error was " << error;
    return result;
}

std::wstring DialogDriver::Text(int id) const
{
    return WindowText(Item(id));
}

std::wstring DialogDriver::SelectedText(int id) const
{
    DWORD start = 0, end = 0;
    ::SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Text(id);
    return start < end && end <= text.size() ? text.substr(start, end - start) : std::wstring();
}

DialogDriver::RowTexts DialogDriver::FieldTexts() const
{
    RowTexts texts;
    for (int row = 0; row < CalendarKindCount; ++row)
        texts[static_cast<std::size_t>(row)] = Text(YearFieldId(row));
    return texts;
}

std::vector<int> DialogDriver::ShownMarkers() const
{
    std::vector<int> rows;
    for (int row = 0; row < CalendarKindCount; ++row)
    {
        if (IsVisible(MarkerId(row)))
            rows.push_back(row);
    }
    return rows;
}

int DialogDriver::MarkedRow() const
{
    const std::vector<int> shown = ShownMarkers();
    EXPECT_LE(shown.size(), 1u) << "several markers show";
    return shown.empty() ? -1 : shown.back();
}

int DialogDriver::FocusedId() const
{
    const HWND focus = ::GetFocus();
    return focus && ::IsChild(m_dialog, focus) ? ::GetDlgCtrlID(focus) : 0;
}

HWND DialogDriver::KeyboardTarget() const
{
    // Keys go to the window with the focus; without one, to the active window.
    const HWND focus = ::GetFocus();
    return focus ? focus : ::GetActiveWindow();
}

std::vector<HWND> DialogDriver::WindowsReachedSince(std::size_t keyDowns,
                                                    std::optional<WORD> virtualKey) const
{
    std::vector<HWND> reached;
    for (std::size_t i = keyDowns; i < m_delivered.keyDowns.size(); ++i)
    {
        if (!virtualKey || m_delivered.keyDowns[i].key == *virtualKey)
            reached.push_back(m_delivered.keyDowns[i].window);
    }
    return reached;
}

void DialogDriver::Press(WORD virtualKey, std::initializer_list<WORD> modifiers)
{
    const HWND target = KeyboardTarget();
    const std::size_t before = m_delivered.keyDowns.size();
    EXPECT_TRUE(Input::Press(virtualKey, modifiers)) << "the system refused the key";
    Pump();
    const std::vector<HWND> reached = WindowsReachedSince(before, virtualKey);
    EXPECT_TRUE(reached == std::vector<HWND>{target})
        << "key " << virtualKey << " was aimed at " << Describe(target)
        << ", the window with the focus, and reached " << Describe(reached);
}

void DialogDriver::Type(const std::wstring& characters)
{
    const HWND target = KeyboardTarget();
    const std::size_t before = m_delivered.keyDowns.size();
    EXPECT_TRUE(Input::Type(characters)) << "the system refused the keys";
    Pump();
    const std::vector<HWND> reached = WindowsReachedSince(before, std::nullopt);
    EXPECT_TRUE(reached == std::vector<HWND>(characters.size(), target))
        << "the characters typed were aimed at " << Describe(target)
        << ", the window with the focus, and reached " << Describe(reached);
}

void DialogDriver::TypeOver(const std::wstring& characters)
{
    Press(VK_HOME);
    Press(VK_END, {VK_SHIFT});
    Press(VK_DELETE);
    Type(characters);
}

void DialogDriver::Paste(const std::wstring& text)
{
    // Another program may hold the clipboard for a moment.
    ASSERT_TRUE(Await([&] { return ::OpenClipboard(m_dialog) != FALSE; }, kClipboardMs))
        << "the clipboard stayed busy: error " << ::GetLastError();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (void* const locked = memory ? ::GlobalLock(memory) : nullptr)
    {
        std::memcpy(locked, text.c_str(), bytes);
        ::GlobalUnlock(memory);
        // Once set, the clipboard owns the memory.
        put = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory);
    }
    const DWORD error = ::GetLastError();
    if (!put && memory)
        ::GlobalFree(memory);
    const bool closed = ::CloseClipboard() != FALSE;
    ASSERT_TRUE(put) << "the text was not put on the clipboard: error " << error;
    ASSERT_TRUE(closed) << "the clipboard was not closed: error " << ::GetLastError();
    Press('V', {VK_CONTROL});
}

void DialogDriver::ClickWindow(HWND window, std::optional<POINT> point)
{
    // A disabled window takes no mouse input: the system gives its click to the window beneath,
    // its parent.
    const HWND aim = ::IsWindowEnabled(window) ? window : ::GetParent(window);
    const std::size_t before = m_delivered.buttonDowns.size();
    const bool clicked = m_mouse.Click(window, point);
    EXPECT_TRUE(clicked) << Describe(window)
                         << " is not on the screen to be clicked, or the system refused the click";
    Pump();
    if (!clicked)
        return;
    const std::vector<HWND> reached(m_delivered.buttonDowns.begin() + static_cast<std::ptrdiff_t>(before),
                                    m_delivered.buttonDowns.end());
    EXPECT_TRUE(reached == std::vector<HWND>{aim})
        << "the click was aimed at " << Describe(window)
        << (aim == window ? "" : " (disabled: its parent, " + Describe(aim) + ", takes the click)")
        << " and reached " << Describe(reached);
}

std::string DialogDriver::Describe(HWND window) const
{
    if (!window)
        return "no window";
    if (window == m_dialog)
        return "the dialog";
    const std::string text = PrintableAscii(WindowText(window));
    const int id = ::GetDlgCtrlID(window);
    return (::IsChild(m_dialog, window) ? "control " + std::to_string(id) : "window") + " '" + text + "'";
}

std::string DialogDriver::Describe(const std::vector<HWND>& windows) const
{
    if (windows.empty())
        return "nothing (the input never reached the dialog's thread)";
    std::string all;
    for (const HWND window : windows)
        all += (all.empty() ? "" : ", then ") + Describe(window);
    return all;
}

void DialogDriver::Close()
{
    ::PostMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
}

void DialogDriver::Show(int showCommand)
{
    ::ShowWindow(m_dialog, showCommand);
    Pump();
}

void DialogDriver::Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (!::IsDialogMessageW(m_dialog, &message))
        {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}
