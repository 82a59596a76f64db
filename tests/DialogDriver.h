// Drives the real conversion dialog as a user would, through real Windows messages.
//
// The dialog runs modally, exactly as in the program. A scenario runs inside its
// modal loop, on its thread, from a one-shot timer that fires once the dialog is
// shown; keystrokes are posted and then pumped through IsDialogMessage, as the
// modal loop itself does, so Tab, Enter and Escape reach the dialog manager.
#pragma once

#include "Calendar.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class DialogDriver
{
public:
    // One row per year numbering.
    static constexpr int kRows = CalendarKindCount;
    using RowTexts = std::array<std::wstring, kRows>;

    // DoModal's result when a scenario returns with the dialog still open (the driver then ends it).
    static constexpr INT_PTR kLeftOpen = 0x4B4C;

    // Runs a new dialog until it ends; returns what DoModal returned.
    static INT_PTR Run(const std::function<void(DialogDriver&)>& scenario);

    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const { return ::GetDlgItem(m_dialog, id); }
    std::wstring Text(int id) const;
    // The four year fields' texts, in row order.
    RowTexts FieldTexts() const;
    int FocusedId() const { return ::GetDlgCtrlID(::GetFocus()); }
    bool IsEnabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool IsVisible(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    // The rows whose input markers show.
    std::vector<int> ShownMarkers() const;
    // The row whose input marker shows, or -1; fails the test when more than one shows.
    int MarkedRow() const;

    // The focus moves to a control, as by a click into it.
    void Focus(int id);
    // Characters typed into the focused control.
    void Type(const std::wstring& characters);
    // Select everything in the focused field, then type over it.
    void TypeOver(const std::wstring& characters);
    // Text pasted from the clipboard into the focused control.
    void Paste(const std::wstring& text);
    // A key pressed and released while the dialog has the keyboard.
    void Press(UINT virtualKey);
    // A key pressed and released on the keyboard itself: it goes through the system's
    // input queue as hardware input does, so the system's own key handling (F1) runs too.
    void PressOnKeyboard(WORD virtualKey);
    // A mouse click on a control. The system gives mouse input to enabled windows only.
    void Click(int id);
    // Delivers everything queued, through the dialog manager.
    void Pump();
    bool HasEnded() const { return !::IsWindowVisible(m_dialog); }

private:
    explicit DialogDriver(HWND dialog) : m_dialog(dialog) {}
    static void CALLBACK StartScenario(HWND, UINT, UINT_PTR timer, DWORD);
    HWND m_dialog;
};
