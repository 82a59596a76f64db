// The smallest honest program that does what Kalvor does at start-up: the same
// dialog template and resources, the four rows filled from the current year and
// the first row armed, on nothing but the Windows API and the year offsets.
// Kalvor's costs are measured against it.
#include "RowControls.h"

#include <windows.h>

namespace
{

void HideMarkers(HWND dialog)
{
    for (int row = 0; row < CalendarKindCount; ++row)
        ::ShowWindow(::GetDlgItem(dialog, MarkerId(row)), SW_HIDE);
}

void ArmRow(HWND dialog, int row)
{
    HideMarkers(dialog);
    ::ShowWindow(::GetDlgItem(dialog, MarkerId(row)), SW_SHOW);
    ::EnableWindow(::GetDlgItem(dialog, IDOK), TRUE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG: {
        const HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
        ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        HideMarkers(dialog);
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        for (int row = 0; row < CalendarKindCount; ++row)
        {
            const int year = now.wYear - CalendarOffset(static_cast<CalendarKind>(row));
            ::SetDlgItemInt(dialog, YearFieldId(row), static_cast<UINT>(year), TRUE);
            ::SendDlgItemMessageW(dialog, YearFieldId(row), EM_LIMITTEXT, 4, 0);
        }
        ::EnableWindow(::GetDlgItem(dialog, IDOK), FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_SETFOCUS)
            ArmRow(dialog, RowOfYearField(LOWORD(wParam)));
        else if (LOWORD(wParam) == IDCANCEL)
            ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_KALVOR_DIALOG), nullptr, &DialogProc, 0);
    return 0;
}
