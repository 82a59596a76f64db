// Year arithmetic between the Western calendar and the Japanese eras.
// Pure integer code: no Windows, no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The year numberings, in the dialog's row order.
enum CalendarKind : int
{
    CalendarWestern,
    CalendarReiwa,
    CalendarHeisei,
    CalendarShowa,
};

inline constexpr int CalendarKindCount = 4;

// One year written in every numbering, indexed by CalendarKind.
using CalendarYears = std::array<std::int32_t, CalendarKindCount>;

// The number to add to a year of `kind` to get the Western year.
constexpr std::int32_t CalendarOffset(CalendarKind kind)
{
    constexpr std::int32_t offsets[CalendarKindCount] = {0, 2018, 1988, 1925};
    return offsets[kind];
}

// Each numbering runs on in both directions: zero and negative years are
// ordinary values. A result that does not fit in 32 bits has no value.
std::optional<std::int32_t> ToWesternYear(CalendarKind kind, std::int32_t year);
std::optional<std::int32_t> FromWesternYear(CalendarKind kind, std::int32_t westernYear);

// The Western year `westernYear` in every numbering; none unless all four fit.
std::optional<CalendarYears> YearsFromWesternYear(std::int32_t westernYear);

// The year `value` of the `source` numbering in every numbering. Every row is
// derived from the Western year, so the source row comes back as `value`.
std::optional<CalendarYears> ConvertFrom(CalendarKind source, std::int32_t value);
