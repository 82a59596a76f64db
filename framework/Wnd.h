// A window: its handle and thin inline calls of the Windows API on it.
#pragma once

#include "CmdTarget.h"

class CWnd : public CCmdTarget
{
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}

    HWND GetSafeHwnd() const { return m_hWnd; }

    // The child window with this control identifier (a null window when there is none).
    CWnd GetDlgItem(int id) const { return CWnd(::GetDlgItem(m_hWnd, id)); }

    // The next (or, with `previous`, the preceding) tab stop of the dialog after `control`,
    // which may itself be disabled.
    CWnd GetNextDlgTabItem(const CWnd& control, BOOL previous = FALSE) const
    {
        return CWnd(::GetNextDlgTabItem(m_hWnd, control.m_hWnd, previous));
    }

    BOOL ShowWindow(int showCommand) const { return ::ShowWindow(m_hWnd, showCommand); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }

    // Writes a control's text as decimal digits; with `isSigned`, the value is an int.
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) const
    {
        ::SetDlgItemInt(m_hWnd, id, value, isSigned);
    }
    // A control's text, cut to `size` - 1 characters and always terminated; returns its length.
    int GetDlgItemText(int id, LPWSTR text, int size) const
    {
        return ::GetDlgItemTextW(m_hWnd, id, text, size);
    }

    HWND m_hWnd = nullptr;

protected:
    // Runs the mapped handler of a message; false leaves the message to the system's default handling.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // F1 (WM_HELP, which child controls pass up to their window): a top-level window asks
    // the application's main window for the help command, ID_HELP. TRUE once asked.
    BOOL OnHelpInfo(HELPINFO* helpInfo);

    DECLARE_MESSAGE_MAP()
};
