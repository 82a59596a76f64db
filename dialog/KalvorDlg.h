// The conversion dialog: one row per year numbering. The focus arriving in a
// row's field makes it the source row; Update rewrites the other three rows.
#pragma once

#include "Calendar.h"
#include "DialogEx.h"

#include <optional>

class CKalvorDlg : public CDialogEx
{
public:
    CKalvorDlg();

protected:
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSetfocusWesternYear();
    void OnSetfocusReiwaYear();
    void OnSetfocusHeiseiYear();
    void OnSetfocusShowaYear();
    void OnUpdateClicked();
    void OnPublisherLinkClicked();
    bool OnSysChar(UINT character, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    // Shows the input marker of `row` alone and enables Update.
    void SelectSourceRow(CalendarKind row);
    void HideMarkers() const;
    // The row whose input marker is shown, if any.
    std::optional<CalendarKind> FindSourceRow() const;
    void WriteYears(const CalendarYears& years, std::optional<CalendarKind> except) const;

    // The application icon: a shared resource icon, never destroyed.
    HICON m_hIcon;
};
