#include "KalvorDlg.h"

#include "KalvorConfig.h"
#include "PaintDC.h"
#include "RowControls.h"
#include "Shell.h"
#include "WinApp.h"
#include "YearText.h"

namespace
{

// What the user may type or paste into a year field; the dialog itself writes longer results.
constexpr WPARAM kYearFieldInputLimit = 4;

// How much of a year field's text is read: every year the dialog writes, and far more than the
// user can type, with room for blanks and zeros in front of a text another program set.
constexpr int kYearTextCapacity = 64;

} // namespace

BEGIN_MESSAGE_MAP(CKalvorDlg, CDialogEx)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_EN_SETFOCUS(IDC_WESTERN_YEAR, &CKalvorDlg::OnSetfocusWesternYear)
ON_BN_CLICKED(IDOK, &CKalvorDlg::OnUpdateClicked)
ON_EN_SETFOCUS(IDC_REIWA_YEAR, &CKalvorDlg::OnSetfocusReiwaYear)
ON_EN_SETFOCUS(IDC_HEISEI_YEAR, &CKalvorDlg::OnSetfocusHeiseiYear)
ON_EN_SETFOCUS(IDC_SHOWA_YEAR, &CKalvorDlg::OnSetfocusShowaYear)
ON_STN_CLICKED(IDC_PUBLISHER_LINK, &CKalvorDlg::OnPublisherLinkClicked)
ON_WM_SYSCHAR()
END_MESSAGE_MAP()

CKalvorDlg::CKalvorDlg()
    : CDialogEx(IDD_KALVOR_DIALOG),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME)))
{
}

BOOL CKalvorDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    HideMarkers();

    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    if (const std::optional<CalendarYears> years = YearsFromWesternYear(now.wYear))
        WriteYears(*years, std::nullopt);

    for (int row = 0; row < CalendarKindCount; ++row)
        GetDlgItem(YearFieldId(row)).SendMessage(EM_LIMITTEXT, kYearFieldInputLimit);

    GetDlgItem(IDOK).EnableWindow(FALSE);
    // The system now focuses the Western field, whose EN_SETFOCUS makes it the source row.
    return TRUE;
}

void CKalvorDlg::OnPaint()
{
    if (!IsIconic())
    {
        CDialogEx::OnPaint();
        return;
    }

    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CKalvorDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CKalvorDlg::OnSetfocusWesternYear()
{
    SelectSourceRow(CalendarWestern);
}

void CKalvorDlg::OnSetfocusReiwaYear()
{
    SelectSourceRow(CalendarReiwa);
}

void CKalvorDlg::OnSetfocusHeiseiYear()
{
    SelectSourceRow(CalendarHeisei);
}

void CKalvorDlg::OnSetfocusShowaYear()
{
    SelectSourceRow(CalendarShowa);
}

void CKalvorDlg::SelectSourceRow(CalendarKind row)
{
    HideMarkers();
    GetDlgItem(MarkerId(row)).ShowWindow(SW_SHOW);
    GetDlgItem(IDOK).EnableWindow(TRUE);
}

void CKalvorDlg::OnUpdateClicked()
{
    if (const std::optional<CalendarKind> source = FindSourceRow())
    {
        // Read as a Japanese reader reads it, full-width digits included, whatever the system's
        // code page; text that is no number reads as 0. The source field keeps its text as it arrived.
        wchar_t text[kYearTextCapacity];
        GetDlgItemText(YearFieldId(*source), text, kYearTextCapacity);
        const std::int32_t value = YearFromText(text);
        // A year whose conversion does not fit in 32 bits leaves every row as it is.
        if (const std::optional<CalendarYears> years = ConvertFrom(*source, value))
            WriteYears(*years, source);
    }
    // Armed again only when the focus next arrives in a field.
    GetDlgItem(IDOK).EnableWindow(FALSE);
}

void CKalvorDlg::OnPublisherLinkClicked()
{
    // A constant of the build, never anything the user typed.
    AfxShellExecute(m_hWnd, L"open", KALVOR_PUBLISHER_URL, nullptr, nullptr, SW_SHOWNORMAL);
}

// Update, pressed while it has the focus (a click, or Space or Enter on it), disables itself
// and so leaves no control with the focus. (Enter in a field presses it too, and the field keeps
// the focus.) With no control focused, the system gives every key to the dialog as a system key,
// which the dialog manager ignores: without this, Tab, Enter and Escape would do nothing until
// the mouse came back. The keyboard goes on from Update as from a control that had kept the
// focus. (A key with Alt, or one reaching a minimised dialog, is the system's own.)
bool CKalvorDlg::OnSysChar(UINT character, UINT flags)
{
    if ((flags & KF_ALTDOWN) || IsIconic() || ::GetFocus())
        return false;
    switch (character)
    {
    case '\t':
        GotoDlgCtrl(GetNextDlgTabItem(GetDlgItem(IDOK), ::GetKeyState(VK_SHIFT) < 0));
        return true;
    case '\x1b':
        OnCancel();
        return true;
    case '\r':
        // The default button is Update, and it is disabled: nothing to press.
        return true;
    default:
        return false;
    }
}

void CKalvorDlg::HideMarkers() const
{
    for (int row = 0; row < CalendarKindCount; ++row)
        GetDlgItem(MarkerId(row)).ShowWindow(SW_HIDE);
}

std::optional<CalendarKind> CKalvorDlg::FindSourceRow() const
{
    for (int row = 0; row < CalendarKindCount; ++row)
    {
        if (GetDlgItem(MarkerId(row)).IsWindowVisible())
            return static_cast<CalendarKind>(row);
    }
    return std::nullopt;
}

void CKalvorDlg::WriteYears(const CalendarYears& years, std::optional<CalendarKind> except) const
{
    for (int row = 0; row < CalendarKindCount; ++row)
    {
        if (row != except)
            SetDlgItemInt(YearFieldId(row), static_cast<UINT>(years[row]));
    }
}
