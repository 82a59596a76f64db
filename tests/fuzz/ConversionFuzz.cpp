// libFuzzer target: any source numbering and any 32-bit year. The conversion must
// stay free of undefined behaviour (the build adds the sanitizers) and agree with
// a 64-bit model: a result exactly when every row fits in 32 bits.
#include "Calendar.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

bool Fits(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (; size >= 5; data += 5, size -= 5)
    {
        const auto source = static_cast<CalendarKind>(data[0] % CalendarKindCount);
        std::int32_t value;
        std::memcpy(&value, data + 1, sizeof(value));

        const std::int64_t western = std::int64_t{value} + CalendarOffset(source);
        bool allFit = Fits(western);
        for (int row = 0; row < CalendarKindCount; ++row)
            allFit = allFit && Fits(western - CalendarOffset(static_cast<CalendarKind>(row)));

        const std::optional<CalendarYears> years = ConvertFrom(source, value);
        Check(years.has_value() == allFit);
        if (!years)
            continue;
        Check((*years)[static_cast<std::size_t>(source)] == value);
        for (std::size_t row = 0; row < years->size(); ++row)
            Check((*years)[row] == western - CalendarOffset(static_cast<CalendarKind>(row)));
        Check(ToWesternYear(source, value) == (*years)[CalendarWestern]);
    }
    return 0;
}
