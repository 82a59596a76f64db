#include "DialogDriver.h"

#include "Input.h"
#include "KalvorDlg.h"
#include "RowControls.h"
#include "TestSupport.h"
#include "WinApp.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// The one scenario that is waiting for its dialog; the timer procedure has no other way to it.
struct PendingRun
{
    const std::function<void(DialogDriver&)>* scenario;
    CKalvorDlg* dialog;
    bool ran;
};
PendingRun* pendingRun = nullptr;

} // namespace

// The first timer message of the modal loop: the dialog is shown and waits for input.
void CALLBACK DialogDriver::StartScenario(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    PendingRun& current = *pendingRun;
    DialogDriver driver(current.dialog->GetSafeHwnd());
    current.ran = true;
    driver.Pump();
    (*current.scenario)(driver);
    if (!driver.HasEnded())
        ::EndDialog(driver.m_dialog, kLeftOpen);
}

INT_PTR DialogDriver::Run(const std::function<void(DialogDriver&)>& scenario)
{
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
    EXPECT_TRUE(run.ran) << "the dialog ended before the scenario could run: DoModal gave " << result
                         << ", the last error was " << error;
    return result;
}

std::wstring DialogDriver::Text(int id) const
{
    return WindowText(Item(id));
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

void DialogDriver::Press(WORD virtualKey, std::initializer_list<WORD> modifiers)
{
    EXPECT_TRUE(Input::Press(virtualKey, modifiers)) << "the system refused the key";
    Pump();
}

void DialogDriver::Type(const std::wstring& characters)
{
    EXPECT_TRUE(Input::Type(characters)) << "the system refused the keys";
    Pump();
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
    ASSERT_TRUE(::OpenClipboard(m_dialog));
    ::EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    Press('V', {VK_CONTROL});
}

void DialogDriver::ClickWindow(HWND window, std::optional<POINT> point)
{
    EXPECT_TRUE(m_mouse.Click(window, point))
        << "window " << ::GetDlgCtrlID(window)
        << " is not on the screen to be clicked, or the system refused the click";
    Pump();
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
