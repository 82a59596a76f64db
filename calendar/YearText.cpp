#include "YearText.h"

#include <algorithm>
#include <limits>

namespace
{

bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\u3000';
}

// -1 for a minus, +1 for a plus, 0 for anything else.
int SignOf(wchar_t c)
{
    switch (c)
    {
    case L'+':
    case L'\uFF0B':
        return 1;
    case L'-':
    case L'\uFF0D':
    case L'\u2212':
        return -1;
    default:
        return 0;
    }
}

// 0 to 9 for a decimal digit, ASCII or full-width; -1 for anything else.
int DigitOf(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'\uFF10' && c <= L'\uFF19')
        return c - L'\uFF10';
    return -1;
}

} // namespace

std::int32_t YearFromText(std::wstring_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    int sign = 1;
    if (at < text.size() && SignOf(text[at]) != 0)
        sign = SignOf(text[at++]);

    // Past 2^31 no digit can bring the value back into 32 bits: stop growing there.
    constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
    std::int64_t magnitude = 0;
    for (; at < text.size() && DigitOf(text[at]) >= 0; ++at)
        magnitude = std::min(magnitude * 10 + DigitOf(text[at]), kBeyond);

    const std::int64_t value = sign * magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}
