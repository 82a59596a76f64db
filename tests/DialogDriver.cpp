#include "DialogDriver.h"

#include "KalvorDlg.h"
#include "RowControls.h"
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
    if (app)
        app->m_pMainWnd = nullptr;
    pendingRun = nullptr;
    EXPECT_TRUE(run.ran) << "the dialog ended before the scenario could run";
    return result;
}

std::wstring DialogDriver::Text(int id) const
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(m_dialog, id, text, 256);
    return text;
}

DialogDriver::RowTexts DialogDriver::FieldTexts() const
{
    RowTexts texts;
    for (int row = 0; row < kRows; ++row)
        texts[static_cast<std::size_t>(row)] = Text(YearFieldId(row));
    return texts;
}

std::vector<int> DialogDriver::ShownMarkers() const
{
    std::vector<int> rows;
    for (int row = 0; row < kRows; ++row)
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

void DialogDriver::Focus(int id)
{
    ::SetFocus(Item(id));
    Pump();
}

void DialogDriver::Type(const std::wstring& characters)
{
    const HWND focus = ::GetFocus();
    for (wchar_t c : characters)
        ::SendMessageW(focus, WM_CHAR, c, 1);
    Pump();
}

void DialogDriver::TypeOver(const std::wstring& characters)
{
    const HWND focus = ::GetFocus();
    ::SendMessageW(focus, EM_SETSEL, 0, -1);
    ::SendMessageW(focus, WM_CLEAR, 0, 0);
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
    ::SendMessageW(::GetFocus(), WM_PASTE, 0, 0);
    Pump();
}

void DialogDriver::Press(UINT virtualKey)
{
    const HWND focus = ::GetFocus();
    const UINT scanCode = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    ::PostMessageW(focus, WM_KEYDOWN, virtualKey, 1 | (scanCode << 16));
    ::PostMessageW(focus, WM_KEYUP, virtualKey, 1 | (scanCode << 16) | 0xC0000000);
    Pump();
}

void DialogDriver::PressOnKeyboard(WORD virtualKey)
{
    INPUT keys[2] = {};
    for (INPUT& key : keys)
    {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = virtualKey;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    EXPECT_EQ(::SendInput(2, keys, sizeof(INPUT)), 2u);
    Pump();
}

void DialogDriver::Click(int id)
{
    const HWND control = Item(id);
    if (!::IsWindowEnabled(control))
        return;
    RECT client{};
    ::GetClientRect(control, &client);
    const LPARAM point = MAKELPARAM(client.right / 2, client.bottom / 2);
    // A click into a control that takes the focus gives it the focus first.
    ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::PostMessageW(control, WM_LBUTTONUP, 0, point);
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
