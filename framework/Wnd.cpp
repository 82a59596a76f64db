#include "Wnd.h"

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND)
    {
        result = 0;
        return OnCmdMsg(HIWORD(wParam), LOWORD(wParam), wParam, lParam);
    }
    const MessageMapEntry* entry = FindMessageEntry(message, 0, 0);
    if (!entry)
        return false;
    result = entry->invoke(*this, wParam, lParam);
    return true;
}
