// The Windows that the tests run on speaks the language their lane was set up for: Japanese
// where the program we ship is tested, as its users run it; English in the other lane, so
// that every run proves both.
#include <windows.h>

#include <gtest/gtest.h>

namespace
{

TEST(WindowsLanguageTest, IsTheOneThisLaneRunsOn)
{
    EXPECT_EQ(::GetACP(), static_cast<UINT>(KALVOR_WINDOWS_CODE_PAGE)) << "the code page of narrow texts";
    EXPECT_EQ(::GetUserDefaultLCID(), static_cast<LCID>(KALVOR_WINDOWS_LANGUAGE)) << "the user's locale";
    EXPECT_EQ(::GetSystemDefaultLCID(), static_cast<LCID>(KALVOR_WINDOWS_LANGUAGE)) << "the system's locale";
    EXPECT_EQ(::GetUserDefaultUILanguage(), static_cast<LANGID>(KALVOR_WINDOWS_LANGUAGE))
        << "the language of the user interface";
}

} // namespace
