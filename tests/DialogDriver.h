// Drives the real conversion dialog as a user would: every key and click goes through the
// system's input path (SendInput), and the system decides which window it reaches.
//
// The dialog runs modally, exactly as in the program. A scenario runs inside its modal
// loop, on its thread, once the dialog is active with the caret in the Western field, as a
// user first sees it; after each action the driver delivers everything queued through the
// dialog manager, as the modal loop itself does. A key that does not reach the window with
// the focus, or a click that does not reach the window it was aimed at, fails the test, and so
// does a run that outlasts its bound.
#pragma once

#include "Calendar.h"
#include "Input.h"

#include <windows.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class DialogDriver
{
public:
    // One text per year numbering, in row order.
    using RowTexts = std::array<std::wstring, CalendarKindCount>;

    // DoModal's result when a scenario returns with the dialog still open (the driver then ends it).
    static constexpr INT_PTR kLeftOpen = 0x4B4C;

    // What one run may take on this machine (widened by the slowdown), unless it says otherwise.
    static constexpr DWORD kRunMs = 30000;

    // Runs a new dialog until it ends; returns what DoModal returned. A run that has not ended
    // within Bound(limitMs) is reported and ends the test program: a hang fails at once.
    static INT_PTR Run(const std::function<void(DialogDriver&)>& scenario, DWORD limitMs = kRunMs);

    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const { return ::GetDlgItem(m_dialog, id); }
    std::wstring Text(int id) const;
    // The part of a field's text that is selected: what typing there would replace.
    std::wstring SelectedText(int id) const;
    // The four year fields' texts, in row order.
    RowTexts FieldTexts() const;
    // The control with the keyboard focus: 0 when no control of the dialog has it.
    int FocusedId() const;
    bool IsEnabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool IsVisible(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    // The rows whose input markers show.
    std::vector<int> ShownMarkers() const;
    // The row whose input marker shows, or -1; fails the test when more than one shows.
    int MarkedRow() const;

    // A key pressed and released, with the modifier keys held down around it. Fails the test
    // unless the key reached the window that had the focus (the dialog, when no control had it).
    void Press(WORD virtualKey, std::initializer_list<WORD> modifiers = {});
    // Characters typed on the keyboard, each as its own key press; each must reach the focus.
    void Type(const std::wstring& characters);
    // Everything in the focused field selected with Home and Shift+End, deleted, then typed over.
    void TypeOver(const std::wstring& characters);
    // Text put on the clipboard, then pasted with Ctrl+V.
    void Paste(const std::wstring& text);
    // A left click on a window as the screen shows it: at `point` of its client area, else at
    // its middle. Fails the test unless the click reached that window itself, or, when it is
    // disabled, its parent, where the system sends such a click (never a sibling beneath the
    // pointer), naming where it went instead; fails it too, and clicks nothing, when the window
    // is not on the screen to be clicked.
    void ClickWindow(HWND window, std::optional<POINT> point = std::nullopt);
    // A left click at the middle of a control.
    void Click(int id) { ClickWindow(Item(id)); }
    // Delivers everything queued, through the dialog manager.
    void Pump();
    // The window manager's part, for the driver has no frame of its own to click: closing,
    // minimising and restoring the dialog.
    void Close();
    void Minimise() { Show(SW_MINIMIZE); }
    void Restore() { Show(SW_RESTORE); }
    bool HasEnded() const { return !::IsWindowVisible(m_dialog); }

    // The input the system has handed to the dialog's thread, as the thread takes it from its
    // queue, in order: key presses by virtual key (a typed character is VK_PACKET), and presses
    // of the left mouse button, each with the window it reached.
    struct Delivered
    {
        struct Key
        {
            WORD key;
            HWND window;
        };
        std::vector<Key> keyDowns;
        std::vector<HWND> buttonDowns;
    };

private:
    DialogDriver(HWND dialog, const Delivered& delivered) : m_dialog(dialog), m_delivered(delivered) {}
    static void CALLBACK StartScenario(HWND, UINT, UINT_PTR timer, DWORD);
    void Show(int showCommand);
    // Where the system sends a key now.
    HWND KeyboardTarget() const;
    // The windows that presses of `virtualKey` (of any key, without one) reached, from the
    // `keyDowns`th key press on.
    std::vector<HWND> WindowsReachedSince(std::size_t keyDowns, std::optional<WORD> virtualKey) const;
    // A window as a failure names it: the dialog, or a control's id and text.
    std::string Describe(HWND window) const;
    std::string Describe(const std::vector<HWND>& windows) const;
    HWND m_dialog;
    const Delivered& m_delivered;
    Input::Mouse m_mouse;
};
