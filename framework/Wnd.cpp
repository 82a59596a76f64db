/*
 * Routes a window's messages: commands go to OnCmdMsg, others to the handler the message map has
 * for them, if any; F1 becomes the main window's help command.
 */
#include "Wnd.h"

#include "WinApp.h"

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND)
    {
        result = 0;
        return OnCmdMsg(HIWORD(wParam), LOWORD(wParam), wParam, lParam);
    }
    const MessageMapEntry* entry = FindMessageEntry(message, 0, 0);
    return entry && entry->invoke(*this, wParam, lParam, result);
}

BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    const CWinApp* app = AfxGetApp();
    const CWnd* mainWindow = app ? app->m_pMainWnd : nullptr;
    if (!mainWindow || (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD))
        return FALSE;
    // ID_HELP fits in the low word, so OnWndMsg reads a notification code of 0.
    mainWindow->SendMessage(WM_COMMAND, ID_HELP);
    return TRUE;
}
