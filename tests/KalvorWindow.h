// Finds the conversion dialog of a running process from another process, by its caption.
#pragma once

#include <windows.h>

// The dialog box of process `processId` with the caption `caption`, or nullptr while it has none.
inline HWND FindDialogOfProcess(DWORD processId, const wchar_t* caption)
{
    for (HWND found = nullptr; (found = ::FindWindowExW(nullptr, found, L"#32770", caption));)
    {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == processId)
            return found;
    }
    return nullptr;
}
