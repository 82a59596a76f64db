#include "DialogDriver.h"

#include "KalvorDlg.h"
#include "RowControls.h"
#include "WinApp.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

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

int DialogDriver::FocusedId() const
{
    const HWND focus = ::GetFocus();
    return focus && ::IsChild(m_dialog, focus) ? ::GetDlgCtrlID(focus) : 0;
}

namespace
{

INPUT Key(WORD virtualKey, DWORD flags = 0)
{
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
    key.ki.dwFlags = flags;
    return key;
}

// A key press of a character, whatever the keyboard layout: the system turns it into WM_CHAR.
INPUT CharacterKey(wchar_t character, DWORD flags)
{
    INPUT key = Key(0, KEYEVENTF_UNICODE | flags);
    key.ki.wScan = character;
    return key;
}

// The middle of pixel `pixel` on a screen `size` pixels wide, in SendInput's 0-65535 scale.
LONG Normalised(LONG pixel, int size)
{
    return static_cast<LONG>((2 * pixel + 1) * 65536LL / (2 * size));
}

} // namespace

void DialogDriver::Send(std::vector<INPUT> inputs)
{
    const UINT count = static_cast<UINT>(inputs.size());
    EXPECT_EQ(::SendInput(count, inputs.data(), sizeof(INPUT)), count) << "the system refused the input";
    Pump();
}

void DialogDriver::Press(WORD virtualKey, std::initializer_list<WORD> modifiers)
{
    std::vector<INPUT> keys;
    for (WORD modifier : modifiers)
        keys.push_back(Key(modifier));
    keys.push_back(Key(virtualKey));
    keys.push_back(Key(virtualKey, KEYEVENTF_KEYUP));
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
        keys.push_back(Key(*modifier, KEYEVENTF_KEYUP));
    Send(keys);
}

void DialogDriver::Type(const std::wstring& characters)
{
    std::vector<INPUT> keys;
    for (wchar_t c : characters)
    {
        keys.push_back(CharacterKey(c, 0));
        keys.push_back(CharacterKey(c, KEYEVENTF_KEYUP));
    }
    if (!keys.empty())
        Send(keys);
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

void DialogDriver::Click(int id)
{
    const HWND control = Item(id);
    ASSERT_TRUE(::IsWindowVisible(control) && !::IsIconic(m_dialog))
        << "control " << id << " is not on the screen to be clicked";
    RECT place{};
    ::GetWindowRect(control, &place);
    // A user's next click comes seconds later, the driver's within milliseconds: successive
    // clicks alternate between two points further apart than a double click allows, so that
    // each is a click of its own.
    const LONG shift = (m_clicks++ % 2) ? ::GetSystemMetrics(SM_CXDOUBLECLK) + 1 : 0;
    INPUT mouse[3] = {};
    for (INPUT& input : mouse)
        input.type = INPUT_MOUSE;
    mouse[0].mi.dx = Normalised((place.left + place.right) / 2 + shift, ::GetSystemMetrics(SM_CXSCREEN));
    mouse[0].mi.dy = Normalised((place.top + place.bottom) / 2, ::GetSystemMetrics(SM_CYSCREEN));
    mouse[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    mouse[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    mouse[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send({std::begin(mouse), std::end(mouse)});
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
