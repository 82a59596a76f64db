/*
 * Checks the year conversions against tables of worked examples, using GoogleTest's
 * value-parameterised tests. Each table row runs as a test of its own: one suite compares all four
 * numberings of a year, the other expects no result when one of them would leave 32 bits. A last
 * test calls the single-year steps directly. The expected values rest on fixed distances from the
 * Western year: 2018 for Reiwa, 1988 for Heisei and 1925 for Showa.
 */
#include "Calendar.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Conversion
{
    CalendarKind source;
    std::int32_t value;
    CalendarYears expected; // Western, Reiwa, Heisei, Showa
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Conversion; without it a failing row would be shown as raw bytes.
void PrintTo(const Conversion& c, std::ostream* os)
{
    *os << "kind " << c.source << " year " << c.value;
}

class ConvertFromTest : public testing::TestWithParam<Conversion>
{
};

TEST_P(ConvertFromTest, GivesTheSameYearInEveryNumbering)
{
    const Conversion& c = GetParam();
    const std::optional<CalendarYears> years = ConvertFrom(c.source, c.value);
    // ASSERT rather than EXPECT: it leaves the test here, before an empty optional could be
    // dereferenced below.
    ASSERT_TRUE(years.has_value());
    EXPECT_EQ(*years, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EraBoundariesAndBeyond, ConvertFromTest,
    testing::Values(
        // The years in which one era ended and the next began.
        Conversion{CalendarWestern, 2019, {2019, 1, 31, 94}},
        Conversion{CalendarWestern, 1989, {1989, -29, 1, 64}},
        Conversion{CalendarReiwa, 1, {2019, 1, 31, 94}}, Conversion{CalendarHeisei, 1, {1989, -29, 1, 64}},
        Conversion{CalendarHeisei, 31, {2019, 1, 31, 94}}, Conversion{CalendarShowa, 1, {1926, -92, -62, 1}},
        Conversion{CalendarShowa, 64, {1989, -29, 1, 64}},
        // Zero and negative years are ordinary values.
        Conversion{CalendarWestern, 1925, {1925, -93, -63, 0}},
        Conversion{CalendarWestern, 0, {0, -2018, -1988, -1925}},
        Conversion{CalendarReiwa, -2018, {0, -2018, -1988, -1925}},
        Conversion{CalendarReiwa, 0, {2018, 0, 30, 93}},
        Conversion{CalendarWestern, -1, {-1, -2019, -1989, -1926}},
        // Eras are not bounded by their end.
        Conversion{CalendarShowa, 100, {2025, 7, 37, 100}},
        Conversion{CalendarHeisei, 40, {2028, 10, 40, 103}},
        Conversion{CalendarHeisei, 42, {2030, 12, 42, 105}},
        Conversion{CalendarWestern, 2024, {2024, 6, 36, 99}},
        Conversion{CalendarWestern, 2026, {2026, 8, 38, 101}},
        // The widest inputs that still convert.
        Conversion{CalendarWestern, kMax, {kMax, kMax - 2018, kMax - 1988, kMax - 1925}},
        Conversion{CalendarReiwa, kMax - 2018, {kMax, kMax - 2018, kMax - 1988, kMax - 1925}},
        Conversion{CalendarShowa, kMax - 1925, {kMax, kMax - 2018, kMax - 1988, kMax - 1925}},
        Conversion{CalendarWestern, kMin + 2018, {kMin + 2018, kMin, kMin + 30, kMin + 93}},
        Conversion{CalendarReiwa, kMin, {kMin + 2018, kMin, kMin + 30, kMin + 93}},
        Conversion{CalendarHeisei, kMin + 30, {kMin + 2018, kMin, kMin + 30, kMin + 93}},
        Conversion{CalendarShowa, kMin + 93, {kMin + 2018, kMin, kMin + 30, kMin + 93}}));

struct OutOfRange
{
    CalendarKind source;
    std::int32_t value;
};

// A suite of its own, since a fixture is tied to one parameter type and these rows carry no
// expected years.
class ConvertFromOutOfRangeTest : public testing::TestWithParam<OutOfRange>
{
};

TEST_P(ConvertFromOutOfRangeTest, HasNoResult)
{
    EXPECT_FALSE(ConvertFrom(GetParam().source, GetParam().value).has_value());
}

// The rows just past an edge miss by one. Heisei kMin + 29 is Western kMin + 2017, which fits, but
// its Reiwa year would be kMin - 1; Heisei kMax - 1987 already fails at the Western year, kMax +
// 1.
INSTANTIATE_TEST_SUITE_P(
    ResultsBeyond32Bits, ConvertFromOutOfRangeTest,
    testing::Values(OutOfRange{CalendarWestern, kMin}, OutOfRange{CalendarWestern, kMin + 2017},
                    OutOfRange{CalendarReiwa, kMax}, OutOfRange{CalendarReiwa, kMax - 2017},
                    OutOfRange{CalendarHeisei, kMax - 1987}, OutOfRange{CalendarHeisei, kMin + 29},
                    OutOfRange{CalendarShowa, kMax - 1924}, OutOfRange{CalendarShowa, kMax},
                    OutOfRange{CalendarShowa, kMin + 92}, OutOfRange{CalendarShowa, kMin}));

// The single-year steps on their own: past the top, a sum that wraps would be masked by the rows
// derived from it, so only here does an off-by-one at the edge show.
TEST(SingleYearConversionTest, ReportsOverflowOnlyWhereTheResultDoesNotFit)
{
    EXPECT_EQ(ToWesternYear(CalendarShowa, kMax - 1925), kMax);
    EXPECT_EQ(ToWesternYear(CalendarShowa, kMax - 1924), std::nullopt);
    EXPECT_EQ(ToWesternYear(CalendarReiwa, kMin), kMin + 2018);
    EXPECT_EQ(FromWesternYear(CalendarReiwa, kMin + 2018), kMin);
    EXPECT_EQ(FromWesternYear(CalendarReiwa, kMin + 2017), std::nullopt);
    // Western needs no shift, so even kMin passes this step, though ConvertFrom refuses it because
    // the era years would not fit.
    EXPECT_EQ(FromWesternYear(CalendarWestern, kMin), kMin);
    EXPECT_EQ(FromWesternYear(CalendarHeisei, kMax), kMax - 1988);
}

} // namespace
