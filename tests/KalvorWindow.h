// Finds the conversion dialog of a running Kalvor process from another process.
#pragma once

#include "resource.h"

#include <windows.h>

// The dialog box of process `processId` with Kalvor's caption, or nullptr while it has none.
inline HWND FindKalvorDialog(DWORD processId)
{
    for (HWND found = nullptr;
         (found = ::FindWindowExW(nullptr, found, L"#32770", L"" KALVOR_DIALOG_CAPTION));)
    {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(found, &owner);
        if (owner == processId)
            return found;
    }
    return nullptr;
}
