// Reading a year from the text of a field, as a Japanese reader reads it.
// Pure code: no Windows, no locale.
#pragma once

#include <cstdint>
#include <string_view>

// The year written at the start of `text`: blanks in front are skipped (white space and the
// ideographic space U+3000), then a sign may follow ('+' or '-', their full-width forms, or the
// minus sign U+2212), then decimal digits, ASCII or full-width (U+FF10 to U+FF19), up to the
// first character that is none ("２０２６年" reads as 2026). Text with no digit there reads as 0,
// and so does a number that does not fit in 32 bits.
std::int32_t YearFromText(std::wstring_view text);
