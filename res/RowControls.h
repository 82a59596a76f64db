// The controls of the dialog's rows: row r, the CalendarKind r, has the year field
// YearFieldId(r) and the input marker MarkerId(r). Each kind of control has consecutive
// identifiers in row order (see resource.h); these are the only place that relies on it.
#pragma once

#include "Calendar.h"
#include "resource.h"

constexpr int YearFieldId(int row)
{
    return IDC_WESTERN_YEAR + row;
}

constexpr int MarkerId(int row)
{
    return IDC_WESTERN_MARK + row;
}

// The row whose year field has this identifier, or -1 when it is no year field.
constexpr int RowOfYearField(int id)
{
    return id >= YearFieldId(0) && id < YearFieldId(CalendarKindCount) ? id - YearFieldId(0) : -1;
}

static_assert(YearFieldId(CalendarWestern) == IDC_WESTERN_YEAR &&
                  YearFieldId(CalendarReiwa) == IDC_REIWA_YEAR &&
                  YearFieldId(CalendarHeisei) == IDC_HEISEI_YEAR &&
                  YearFieldId(CalendarShowa) == IDC_SHOWA_YEAR,
              "the year fields' identifiers follow the row order");
static_assert(MarkerId(CalendarWestern) == IDC_WESTERN_MARK && MarkerId(CalendarReiwa) == IDC_REIWA_MARK &&
                  MarkerId(CalendarHeisei) == IDC_HEISEI_MARK && MarkerId(CalendarShowa) == IDC_SHOWA_MARK,
              "the input markers' identifiers follow the row order");
static_assert(
    YearFieldId(CalendarKindCount - 1) < IDC_PUBLISHER_LINK && IDC_PUBLISHER_LINK < MarkerId(0),
    "every row needs identifiers of its own: a row more runs the year fields into the publisher line's");
