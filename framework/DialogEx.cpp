#include "DialogEx.h"

#include "PaintDC.h"
#include "WinApp.h"

BEGIN_MESSAGE_MAP(CDialogEx, CWnd)
ON_COMMAND(IDCANCEL, &CDialogEx::OnCancel)
END_MESSAGE_MAP()

namespace
{

// The messages whose dialog-procedure return value is the message's result;
// for all others it only says whether the message was handled. (WM_INITDIALOG,
// the other such message, never gets this far.)
bool ReturnsResultDirectly(UINT message)
{
    switch (message)
    {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return true;
    default:
        return false;
    }
}

} // namespace

INT_PTR CDialogEx::DoModal()
{
    const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_templateId), owner, &DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialogEx::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        auto* dialog = reinterpret_cast<CDialogEx*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        dialog->m_hWnd = hWnd;
        return dialog->OnInitDialog();
    }

    // Messages sent before WM_INITDIALOG (WM_SETFONT) find no dialog object yet.
    auto* dialog = reinterpret_cast<CDialogEx*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!dialog)
        return FALSE;
    if (message == WM_NCDESTROY)
    {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        return FALSE;
    }

    LRESULT result = 0;
    if (!dialog->OnWndMsg(message, wParam, lParam, result))
        return FALSE;
    if (ReturnsResultDirectly(message))
        return result;
    ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

bool CDialogEx::OnCmdMsg(UINT notifyCode, UINT id, WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCmdMsg(notifyCode, id, wParam, lParam))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(notifyCode, id, wParam, lParam);
}

BOOL CDialogEx::OnInitDialog()
{
    CenterWindow();
    return TRUE;
}

void CDialogEx::CenterWindow() const
{
    // In the work area (the screen less the taskbar) of the monitor the dialog is on;
    // should that monitor not answer, in the work area of the primary one.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT area{};
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor))
        area = monitor.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
    const int y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialogEx::OnPaint()
{
    CPaintDC dc(this);
}

void CDialogEx::OnCancel()
{
    EndDialog(IDCANCEL);
}
