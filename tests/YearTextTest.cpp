#include "YearText.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

struct Reading
{
    const char* name;
    const wchar_t* text;
    std::int32_t year;
};

void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << reading.name;
}

class YearFromTextTest : public testing::TestWithParam<Reading>
{
};

TEST_P(YearFromTextTest, ReadsTheYearAReaderSees)
{
    EXPECT_EQ(YearFromText(GetParam().text), GetParam().year);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Texts, YearFromTextTest,
    testing::Values(
        // What the keyboard gives.
        Reading{"Digits", L"2026", 2026}, Reading{"LeadingZeros", L"0042", 42}, Reading{"Zero", L"0", 0},
        Reading{"Minus", L"-18", -18}, Reading{"Plus", L"+7", 7},
        // Full-width forms, as Japanese text writes numbers.
        Reading{"FullWidthDigits", L"\uFF12\uFF10\uFF12\uFF16", 2026},
        Reading{"EveryFullWidthDigit", L"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19\uFF10",
                1234567890},
        Reading{"FullWidthAndAsciiMixed",
                L"\uFF12"
                L"0\uFF12"
                L"6",
                2026},
        Reading{"FullWidthMinus", L"\uFF0D\uFF11\uFF18", -18},
        Reading{"MinusSign", L"\u2212\uFF11\uFF18", -18},
        Reading{"MinusSignBeforeAsciiDigits",
                L"\u2212"
                L"18",
                -18},
        Reading{"FullWidthPlus", L"\uFF0B\uFF17", 7},
        // Blanks in front are skipped, the ideographic space among them.
        Reading{"IdeographicSpace", L"\u3000\uFF12\uFF10\uFF12\uFF16", 2026},
        Reading{"SpacesAndTab", L" \t 2026", 2026}, Reading{"BlanksThenSign", L"\u3000 -5", -5},
        // Another program may set a field's text with line breaks in front.
        Reading{"LineBreaksInFront", L"\r\n2026", 2026}, Reading{"LineFeedThenSign", L"\n-5", -5},
        // Reading stops at the first character that is no digit.
        Reading{"YearWithItsUnit", L"2026\u5E74", 2026},
        Reading{"FullWidthYearWithItsUnit", L"\uFF12\uFF10\uFF12\uFF16\u5E74", 2026},
        Reading{"DigitsThenLetters", L"12a3", 12}, Reading{"TrailingMinus", L"5-", 5},
        Reading{"TrailingBlank", L"5 6", 5},
        // Text that is no number reads as 0.
        Reading{"Empty", L"", 0}, Reading{"EraName", L"\u4EE4\u548C", 0}, Reading{"Letters", L"abc", 0},
        Reading{"SignAlone", L"-", 0}, Reading{"FullWidthSignAlone", L"\uFF0D", 0},
        Reading{"BlanksAlone", L"\u3000 ", 0}, Reading{"BlankAfterTheSign", L"- 5", 0},
        Reading{"TwoSigns", L"--5", 0},
        Reading{"UnitInFront",
                L"\u5E74"
                L"2026",
                0},
        // Other characters that look like digits or blanks are not read as such.
        Reading{"ArabicIndicDigit", L"\u0662", 0}, Reading{"SuperscriptTwo", L"\u00B2", 0},
        Reading{"CircledOne", L"\u2460", 0},
        Reading{"NoBreakSpaceInFront",
                L"\u00A0"
                L"5",
                0},
        // The 32-bit range, whole; past it the text reads as 0, however many digits follow.
        Reading{"Largest", L"2147483647", kMax}, Reading{"Smallest", L"-2147483648", kMin},
        Reading{"OnePastTheLargest", L"2147483648", 0}, Reading{"OnePastTheSmallest", L"-2147483649", 0},
        Reading{"FullWidthPastTheLargest", L"\uFF12\uFF11\uFF14\uFF17\uFF14\uFF18\uFF13\uFF16\uFF14\uFF18",
                0},
        Reading{"ManyDigits", L"99999999999999999999999999999999999999", 0},
        Reading{"ManyLeadingZeros", L"000000000000000000000000000000000002026", 2026}),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

} // namespace
