/*
 * Converts by way of the Western year: the source numbering's offset is added once, then each row
 * subtracts its own, with every sum checked against the 32-bit range.
 */
#include "Calendar.h"

#include <limits>

namespace
{

// Widening to 64 bits keeps the sum free of overflow for any two 32-bit values.
std::optional<std::int32_t> Narrow(std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> ToWesternYear(CalendarKind kind, std::int32_t year)
{
    return Narrow(std::int64_t{year} + CalendarOffset(kind));
}

std::optional<std::int32_t> FromWesternYear(CalendarKind kind, std::int32_t westernYear)
{
    return Narrow(std::int64_t{westernYear} - CalendarOffset(kind));
}

std::optional<CalendarYears> YearsFromWesternYear(std::int32_t westernYear)
{
    CalendarYears years{};
    for (std::size_t row = 0; row < years.size(); ++row)
    {
        const std::optional<std::int32_t> year = FromWesternYear(static_cast<CalendarKind>(row), westernYear);
        // For -2147483648 the Western row fits but the Reiwa row, 2018 lower, does not, so the row
        // already filled is dropped.
        if (!year)
            return std::nullopt;
        years[row] = *year;
    }
    return years;
}

std::optional<CalendarYears> ConvertFrom(CalendarKind source, std::int32_t value)
{
    // Reiwa 8 gives 8 + 2018 = 2026, and from that the rows 2026, 8, 38 and 101.
    const std::optional<std::int32_t> westernYear = ToWesternYear(source, value);
    if (!westernYear)
        return std::nullopt;
    return YearsFromWesternYear(*westernYear);
}
