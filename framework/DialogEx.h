// A dialog box made from a dialog template in the executable's resources.
#pragma once

#include "Wnd.h"

class CDialogEx : public CWnd
{
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr)
        : m_templateId(templateId), m_pParentWnd(parent)
    {
    }

    // Creates the dialog and runs its modal loop until it ends; returns the
    // value it ended with, or -1 when it could not be created.
    INT_PTR DoModal();

    // Commands the dialog's maps leave unhandled go on to the application object.
    bool OnCmdMsg(UINT notifyCode, UINT id, WPARAM wParam, LPARAM lParam) override;

protected:
    // Called once the controls exist, before the dialog is shown. Centres the
    // dialog; return TRUE to let the system focus the first tab stop.
    virtual BOOL OnInitDialog();

    // Validates the window: the dialog's background and its controls paint themselves.
    void OnPaint();

    // Escape, the close box and a button with IDCANCEL end the dialog with IDCANCEL.
    void OnCancel();

    void EndDialog(int result) const { ::EndDialog(m_hWnd, result); }

    // Moves the focus to a control as Tab does: a push button that gets it becomes the default one.
    void GotoDlgCtrl(const CWnd& control) const
    {
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control.m_hWnd), TRUE);
    }

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CenterWindow() const;

    UINT m_templateId;
    CWnd* m_pParentWnd;
};
