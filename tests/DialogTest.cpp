// The conversion dialog on real Windows controls, driven by real keyboard and mouse input.
#include "DialogDriver.h"
#include "DialogTemplate.h"
#include "HelpCountingApp.h"
#include "RowControls.h"
#include "TestSupport.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// The Western year in which each row's numbering reaches year 1, as a reader knows it (Reiwa
// began in 2019, Heisei in 1989, Showa in 1926): the tests' own facts, not the calendar's code.
constexpr std::array<int, CalendarKindCount> kYearOne = {1, 2019, 1989, 1926};

// The year `western` as the four rows show it: 2026 is 令和 8, 平成 38, 昭和 101.
DialogDriver::RowTexts RowTextsOf(int western)
{
    DialogDriver::RowTexts texts;
    for (std::size_t row = 0; row < texts.size(); ++row)
        texts[row] = std::to_wstring(western - kYearOne[row] + 1);
    return texts;
}

// The dialog opens with the local year. A run may set the clock and the time zone for a moment
// when the local year is not yet, or no longer, the UTC one (New Year's morning in Tokyo), and
// name that local year in KALVOR_LOCAL_YEAR: only there can the two be told apart.
TEST(KalvorDialogTest, OpensWithTheLocalYearAndTheWesternRowArmed)
{
    SYSTEMTIME local{}, utc{};
    ::GetLocalTime(&local);
    ::GetSystemTime(&utc);
    if (const long named = NumberFromEnvironment("KALVOR_LOCAL_YEAR", 0))
    {
        ASSERT_EQ(local.wYear, named) << "the run's clock or time zone did not reach Wine";
        ASSERT_NE(utc.wYear, local.wYear) << "at this moment the UTC year is the local one";
    }
    DialogDriver::Run([&](DialogDriver& d) {
        EXPECT_EQ(d.FieldTexts(), RowTextsOf(local.wYear));
        EXPECT_EQ(d.MarkedRow(), 0);
        EXPECT_EQ(d.FocusedId(), IDC_WESTERN_YEAR);
        EXPECT_EQ(d.SelectedText(IDC_WESTERN_YEAR), d.Text(IDC_WESTERN_YEAR))
            << "typing would not replace the year";
        EXPECT_TRUE(d.IsEnabled(IDOK));

        // Centred on the work area of its monitor: the centres differ by rounding alone.
        RECT window{};
        ::GetWindowRect(d.Dialog(), &window);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(d.Dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT& area = monitor.rcWork;
        EXPECT_LE(std::abs((window.left + window.right) - (area.left + area.right)), 1)
            << "not centred across";
        EXPECT_LE(std::abs((window.top + window.bottom) - (area.top + area.bottom)), 1) << "not centred down";
    });
}

// A run may ask for a Windows of another language than its lane's, and name its code page in
// KALVOR_CODE_PAGE: the cases it runs prove something only on that Windows.
TEST(KalvorDialogTest, RunsOnTheCodePageTheRunNames)
{
    const long named = NumberFromEnvironment("KALVOR_CODE_PAGE", 0);
    if (!named)
        GTEST_SKIP() << "the run names no code page";
    EXPECT_EQ(::GetACP(), static_cast<UINT>(named)) << "the run's locale did not reach Wine";
}

// How a text reaches a field.
enum class Arrival
{
    Typed,              // typed over the field's text
    Pasted,             // the field emptied, then the text pasted: the digit filter does not apply
    SetByAnotherProgram // WM_SETTEXT from another program: neither the filter nor the cap applies
};

// How Update is pressed after a year was written in a field.
enum class UpdateBy
{
    Click, // which leaves no control with the focus
    Enter  // in the field, which keeps the focus
};

void PressUpdate(DialogDriver& d, UpdateBy way)
{
    if (way == UpdateBy::Enter)
        d.Press(VK_RETURN);
    else
        d.Click(IDOK);
}

// One conversion: the focus arrives in a row, a text reaches its field, Update is pressed.
struct Conversion
{
    const char* name;
    CalendarKind source;
    Arrival arrival;
    const wchar_t* text;
    UpdateBy updateBy;
    // Every row's text afterwards; nullptr: as it was before Update.
    std::array<const wchar_t*, CalendarKindCount> expected;
};

// The longest text the dialog reads whole: 2026 behind 59 zeros.
const std::wstring kLongestTextRead = std::wstring(59, L'0') + L"2026";

void PrintTo(const Conversion& conversion, std::ostream* out)
{
    *out << conversion.name;
}

class ConversionTest : public testing::TestWithParam<Conversion>
{
};

TEST_P(ConversionTest, RewritesTheOtherRowsAndKeepsTheSourceAsItArrived)
{
    const Conversion& c = GetParam();
    const int field = YearFieldId(c.source);
    DialogDriver::Run([&](DialogDriver& d) {
        d.Click(field);
        EXPECT_EQ(d.MarkedRow(), c.source);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        switch (c.arrival)
        {
        case Arrival::Typed:
            d.TypeOver(c.text);
            break;
        case Arrival::Pasted:
            d.TypeOver(L"");
            d.Paste(c.text);
            break;
        case Arrival::SetByAnotherProgram:
            ::SetDlgItemTextW(d.Dialog(), field, c.text);
            break;
        }
        ASSERT_EQ(d.Text(field), c.text);
        const DialogDriver::RowTexts before = d.FieldTexts();
        PressUpdate(d, c.updateBy);
        for (std::size_t row = 0; row < CalendarKindCount; ++row)
            EXPECT_EQ(d.FieldTexts()[row], c.expected[row] ? c.expected[row] : before[row]) << "row " << row;
        EXPECT_EQ(d.MarkedRow(), c.source);
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.HasEnded());
    });
}

INSTANTIATE_TEST_SUITE_P(
    EachRowAsSource, ConversionTest,
    testing::Values(
        Conversion{
            "ReiwaOne", CalendarReiwa, Arrival::Typed, L"1", UpdateBy::Click, {L"2019", L"1", L"31", L"94"}},
        Conversion{"HeiseiLeadingZeros",
                   CalendarHeisei,
                   Arrival::Typed,
                   L"0042",
                   UpdateBy::Enter,
                   {L"2030", L"12", L"0042", L"105"}},
        Conversion{"EmptyWesternReadsAsZero",
                   CalendarWestern,
                   Arrival::Typed,
                   L"",
                   UpdateBy::Click,
                   {L"", L"-2018", L"-1988", L"-1925"}},
        Conversion{"ShowaPastItsEnd",
                   CalendarShowa,
                   Arrival::Typed,
                   L"100",
                   UpdateBy::Enter,
                   {L"2025", L"7", L"37", L"100"}},
        Conversion{"WesternEraChange",
                   CalendarWestern,
                   Arrival::Typed,
                   L"1989",
                   UpdateBy::Enter,
                   {L"1989", L"-29", L"1", L"64"}},
        Conversion{"ResultsLongerThanFourCharacters",
                   CalendarWestern,
                   Arrival::Typed,
                   L"1",
                   UpdateBy::Click,
                   {L"1", L"-2017", L"-1987", L"-1924"}},
        // Pasted text that is no number reads as 0.
        Conversion{"PastedLettersReadAsZero",
                   CalendarHeisei,
                   Arrival::Pasted,
                   L"abc",
                   UpdateBy::Enter,
                   {L"1988", L"-30", L"abc", L"63"}},
        Conversion{"PastedNegativeYear",
                   CalendarReiwa,
                   Arrival::Pasted,
                   L"-5",
                   UpdateBy::Enter,
                   {L"2013", L"-5", L"25", L"88"}},
        // Japanese text as a reader reads it, whatever the system's code page.
        Conversion{"PastedFullWidthYear",
                   CalendarWestern,
                   Arrival::Pasted,
                   L"\uFF12\uFF10\uFF12\uFF16",
                   UpdateBy::Click,
                   {L"\uFF12\uFF10\uFF12\uFF16", L"8", L"38", L"101"}},
        Conversion{"PastedFullWidthDigit",
                   CalendarReiwa,
                   Arrival::Pasted,
                   L"\uFF11",
                   UpdateBy::Enter,
                   {L"2019", L"\uFF11", L"31", L"94"}},
        Conversion{"PastedFullWidthMinus",
                   CalendarReiwa,
                   Arrival::Pasted,
                   L"\uFF0D\uFF11\uFF18",
                   UpdateBy::Click,
                   {L"2000", L"\uFF0D\uFF11\uFF18", L"12", L"75"}},
        Conversion{"PastedIdeographicSpaceInFront",
                   CalendarHeisei,
                   Arrival::Pasted,
                   L"\u3000\uFF13\uFF10",
                   UpdateBy::Enter,
                   {L"2018", L"0", L"\u3000\uFF13\uFF10", L"93"}},
        Conversion{"PastedFullWidthYearWithItsUnit",
                   CalendarReiwa,
                   Arrival::Pasted,
                   L"\uFF18\u5E74",
                   UpdateBy::Click,
                   {L"2026", L"\uFF18\u5E74", L"38", L"101"}},
        Conversion{"FullWidthWesternYearWithItsUnit",
                   CalendarWestern,
                   Arrival::SetByAnotherProgram,
                   L"\uFF12\uFF10\uFF12\uFF16\u5E74",
                   UpdateBy::Enter,
                   {L"\uFF12\uFF10\uFF12\uFF16\u5E74", L"8", L"38", L"101"}},
        Conversion{"PastedEraNameReadsAsZero",
                   CalendarShowa,
                   Arrival::Pasted,
                   L"\u4EE4\u548C",
                   UpdateBy::Click,
                   {L"1925", L"-93", L"-63", L"\u4EE4\u548C"}},
        // A year whose conversion does not fit in 32 bits leaves every row as it was.
        Conversion{"BeyondThirtyTwoBitsWritesNothing",
                   CalendarReiwa,
                   Arrival::SetByAnotherProgram,
                   L"2147483647",
                   UpdateBy::Enter,
                   {nullptr, nullptr, nullptr, nullptr}},
        // Another program may set more than the user can type: the dialog reads 63 characters.
        Conversion{"SixtyThreeCharactersWithZerosInFront",
                   CalendarWestern,
                   Arrival::SetByAnotherProgram,
                   kLongestTextRead.c_str(),
                   UpdateBy::Click,
                   {kLongestTextRead.c_str(), L"8", L"38", L"101"}},
        Conversion{"LargestWesternYear",
                   CalendarWestern,
                   Arrival::SetByAnotherProgram,
                   L"2147483647",
                   UpdateBy::Enter,
                   {L"2147483647", L"2147481629", L"2147481659", L"2147481722"}}),
    ByName());

// Every field takes four characters at most from the user, typed or pasted, and typing gives it
// digits only: the dialog's cap and the template's filter, at work in each row.
class YearFieldTest : public testing::TestWithParam<int>
{
};

TEST_P(YearFieldTest, TakesAtMostFourDigitsTypedOrPasted)
{
    const int field = YearFieldId(GetParam());
    DialogDriver::Run([&](DialogDriver& d) {
        d.Click(field);
        d.TypeOver(L"123456");
        EXPECT_EQ(d.Text(field), L"1234") << "typed";
        d.TypeOver(L"1a-2 b3");
        EXPECT_EQ(d.Text(field), L"123") << "typed among other characters";
        d.TypeOver(L"");
        d.Paste(L"987654");
        EXPECT_EQ(d.Text(field), L"9876") << "pasted";
        d.TypeOver(L"");
        d.Paste(L"\uFF0D\uFF12\uFF10\uFF12\uFF16");
        EXPECT_EQ(d.Text(field), L"\uFF0D\uFF12\uFF10\uFF12") << "pasted, the minus sign counted";
    });
}

std::string RowName(const testing::TestParamInfo<int>& info)
{
    constexpr const char* kRows[CalendarKindCount] = {"Western", "Reiwa", "Heisei", "Showa"};
    return kRows[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachRow, YearFieldTest, testing::Range(0, int{CalendarKindCount}), &RowName);

// After a conversion only the arrival of the focus in a field arms Update again, however
// the focus comes back; typing in the field it stayed in arms nothing.
struct FocusReturn
{
    const char* name;
    UpdateBy updateBy;
    const wchar_t* kept;                  // the source field's text as the focus comes back
    void (*comeBack)(DialogDriver&, int); // back into the source field
};

void PrintTo(const FocusReturn& way, std::ostream* out)
{
    *out << way.name;
}

class FocusReturnTest : public testing::TestWithParam<FocusReturn>
{
};

TEST_P(FocusReturnTest, ArmsTheSourceRowAgainWithItsTextUntouched)
{
    const FocusReturn& way = GetParam();
    DialogDriver::Run([&](DialogDriver& d) {
        d.Click(IDC_HEISEI_YEAR);
        d.TypeOver(L"5");
        PressUpdate(d, way.updateBy);
        ASSERT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"1993", L"-25", L"5", L"68"}));
        ASSERT_FALSE(d.IsEnabled(IDOK));
        if (way.updateBy == UpdateBy::Enter)
        {
            // Typing in the field that kept the focus arms nothing, and Enter then converts nothing
            // (a conversion from 7 would write 1995, -23 and 70).
            d.TypeOver(L"7");
            EXPECT_FALSE(d.IsEnabled(IDOK));
            d.Press(VK_RETURN);
            EXPECT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"1993", L"-25", L"7", L"68"}));
        }
        EXPECT_EQ(d.MarkedRow(), 2);

        way.comeBack(d, IDC_HEISEI_YEAR);
        EXPECT_EQ(d.FocusedId(), IDC_HEISEI_YEAR);
        EXPECT_EQ(d.MarkedRow(), 2);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_EQ(d.Text(IDC_HEISEI_YEAR), way.kept);
        // Armed again: a new year converts.
        d.TypeOver(L"9");
        d.Press(VK_RETURN);
        EXPECT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"1997", L"-21", L"9", L"72"}));
    });
}

// Another window, shown without taking the activation, takes it with a click, and a click on the
// dialog's background takes it back: the dialog manager gives the focus back to the field that
// had it.
void Reactivate(DialogDriver& d, int field)
{
    // SS_NOTIFY: a plain static is transparent to the mouse, which would click what lies under it.
    const HWND other = ::CreateWindowExW(0, L"Static", L"other", WS_POPUP | SS_NOTIFY, 0, 0, 50, 50, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ::ShowWindow(other, SW_SHOWNOACTIVATE);
    d.Pump();
    EXPECT_EQ(::GetActiveWindow(), d.Dialog()) << "showing the other window activated it";
    d.ClickWindow(other);
    EXPECT_EQ(::GetActiveWindow(), other) << "the click did not activate the other window";
    EXPECT_EQ(d.FocusedId(), 0);
    d.ClickWindow(d.Dialog(), POINT{2, 2});
    // Before the other window goes, which would give the activation back by itself.
    EXPECT_EQ(::GetActiveWindow(), d.Dialog());
    EXPECT_EQ(d.FocusedId(), field);
    ::DestroyWindow(other);
}

INSTANTIATE_TEST_SUITE_P(AfterAConversion, FocusReturnTest,
                         testing::Values(FocusReturn{"TabAwayAndShiftTabBack", UpdateBy::Enter, L"7",
                                                     [](DialogDriver& d, int) {
                                                         d.Press(VK_TAB);
                                                         EXPECT_EQ(d.MarkedRow(), 3);
                                                         d.Press(VK_TAB, {VK_SHIFT});
                                                     }},
                                         FocusReturn{"ClickBackAfterUpdate", UpdateBy::Click, L"5",
                                                     [](DialogDriver& d, int field) { d.Click(field); }},
                                         FocusReturn{"Reactivation", UpdateBy::Enter, L"7", &Reactivate}),
                         ByName());

TEST(KalvorDialogTest, TabVisitsTheFieldsAndButtonsInOrderAndSkipsADisabledUpdate)
{
    DialogDriver::Run([](DialogDriver& d) {
        std::vector<int> visited;
        for (int i = 0; i < 6; ++i)
        {
            d.Press(VK_TAB);
            const int focus = d.FocusedId();
            visited.push_back(focus);
            // The field's year selected, so that typing replaces it.
            if (RowOfYearField(focus) >= 0)
                EXPECT_EQ(d.SelectedText(focus), d.Text(focus)) << "Tab " << i + 1;
        }
        EXPECT_EQ(visited, (std::vector<int>{IDC_REIWA_YEAR, IDC_HEISEI_YEAR, IDC_SHOWA_YEAR, IDOK, IDCANCEL,
                                             IDC_WESTERN_YEAR}));

        d.Click(IDC_SHOWA_YEAR);
        d.Press(VK_RETURN);
        ASSERT_FALSE(d.IsEnabled(IDOK));
        d.Press(VK_TAB);
        EXPECT_EQ(d.FocusedId(), IDCANCEL);
        EXPECT_EQ(d.MarkedRow(), 3);
    });
}

// Tab from the field typed in to Update arms each field it passes: Update converts from the last
// one, Showa, and the year typed is overwritten with the conversion.
TEST(KalvorDialogTest, TabToUpdateConvertsFromTheLastFieldPassed)
{
    DialogDriver::Run([](DialogDriver& d) {
        ::SetDlgItemTextW(d.Dialog(), IDC_SHOWA_YEAR, L"100");
        d.Click(IDC_REIWA_YEAR);
        d.TypeOver(L"5");
        d.Press(VK_TAB);
        d.Press(VK_TAB);
        EXPECT_EQ(d.MarkedRow(), CalendarShowa);
        d.Press(VK_TAB);
        ASSERT_EQ(d.FocusedId(), IDOK);
        d.Press(VK_RETURN);
        EXPECT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"2025", L"7", L"37", L"100"}));
    });
}

TEST(KalvorDialogTest, UpdateNeverEndsTheDialog)
{
    const INT_PTR result = DialogDriver::Run([](DialogDriver& d) {
        for (int i = 0; i < 20; ++i)
        {
            const int row = i % CalendarKindCount;
            d.Click(YearFieldId(row));
            ASSERT_TRUE(d.IsEnabled(IDOK)) << "press " << i + 1;
            d.TypeOver(std::to_wstring(i + 1));
            if (i % 2)
                d.Press(VK_RETURN);
            else
                d.Click(IDOK);
            const DialogDriver::RowTexts converted = RowTextsOf(i + kYearOne[static_cast<std::size_t>(row)]);
            ASSERT_EQ(d.FieldTexts(), converted) << "press " << i + 1 << " converted nothing";
            ASSERT_FALSE(d.IsEnabled(IDOK)) << "press " << i + 1;
            // The system gives a click on the disabled Update to the dialog, and Enter (to the
            // field, or with no control focused after a click on Update) finds Update disabled.
            d.Click(IDOK);
            d.Press(VK_RETURN);
            ASSERT_FALSE(d.HasEnded()) << "press " << i + 1 << " ended the dialog";
            ASSERT_EQ(d.FieldTexts(), converted) << "press " << i + 1;
        }
    });
    EXPECT_EQ(result, DialogDriver::kLeftOpen);
}

// Update, pressed, disables itself; the keyboard goes on at once from where the focus was,
// whichever way Update took the focus.
struct WayToUpdate
{
    const char* name;
    void (*press)(DialogDriver&); // from the Showa field
};

// One thing the user does: a key pressed, with one modifier key held or none; or the window
// minimised or restored, as its caption buttons and the taskbar do it.
struct Step
{
    enum class Kind
    {
        Key,
        Minimise,
        Restore
    };
    Kind kind;
    WORD key = 0;
    WORD modifier = 0;
};

constexpr Step kTab{Step::Kind::Key, VK_TAB}, kShiftTab{Step::Kind::Key, VK_TAB, VK_SHIFT},
    kEnter{Step::Kind::Key, VK_RETURN}, kEscape{Step::Kind::Key, VK_ESCAPE},
    // The system's key that sends the active window behind the others.
    kAltEscape{Step::Kind::Key, VK_ESCAPE, VK_MENU}, kMinimise{Step::Kind::Minimise},
    kRestore{Step::Kind::Restore};

enum class Update
{
    Disabled,
    Armed
};

// Where the keys leave a dialog that stays open.
struct StaysOpen
{
    int focus; // the control with the focus, kNoControl for none
    Update update;
};

constexpr int kNoControl = 0;

struct KeyAfterUpdate
{
    const char* name;
    std::vector<Step> steps; // one after another
    std::optional<StaysOpen> open;
};

// The keys end the dialog with Cancel.
constexpr std::nullopt_t kEndsWithCancel = std::nullopt;

void PrintTo(const WayToUpdate& way, std::ostream* out)
{
    *out << way.name;
}

void PrintTo(const KeyAfterUpdate& key, std::ostream* out)
{
    *out << key.name;
}

class KeyboardAfterUpdateTest : public testing::TestWithParam<std::tuple<WayToUpdate, KeyAfterUpdate>>
{
};

TEST_P(KeyboardAfterUpdateTest, GoesOnFromUpdate)
{
    const auto& [way, key] = GetParam();
    const INT_PTR result = DialogDriver::Run([&](DialogDriver& d) {
        d.Click(IDC_SHOWA_YEAR);
        d.TypeOver(L"64");
        way.press(d);
        ASSERT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"1989", L"-29", L"1", L"64"}));
        ASSERT_FALSE(d.IsEnabled(IDOK));
        // Another program changes the source row, so that a second conversion would show (it would
        // write 1926, -92 and -62).
        ::SetDlgItemTextW(d.Dialog(), IDC_SHOWA_YEAR, L"1");
        const DialogDriver::RowTexts shown{L"1989", L"-29", L"1", L"1"};

        for (std::size_t i = 0; i < key.steps.size(); ++i)
        {
            // Only the last step may end the dialog: a key after the end would reach nothing.
            ASSERT_FALSE(d.HasEnded()) << "the dialog had ended before step " << i + 1;
            const Step& step = key.steps[i];
            switch (step.kind)
            {
            case Step::Kind::Key:
                d.Press(step.key, step.modifier ? std::initializer_list<WORD>{step.modifier}
                                                : std::initializer_list<WORD>{});
                break;
            case Step::Kind::Minimise:
                d.Minimise();
                // Keys still reach it: it stays the active window, with no control focused.
                ASSERT_TRUE(::IsIconic(d.Dialog()));
                ASSERT_EQ(::GetActiveWindow(), d.Dialog());
                break;
            case Step::Kind::Restore:
                d.Restore();
                ASSERT_FALSE(::IsIconic(d.Dialog()));
                break;
            }
        }
        if (!key.open)
            return;
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.FocusedId(), key.open->focus);
        // The marker stays on the Showa row until the focus arrives in another field; a field
        // that the keyboard reaches has its year selected, so that typing replaces it.
        const int focusRow = RowOfYearField(key.open->focus);
        EXPECT_EQ(d.MarkedRow(), focusRow >= 0 ? focusRow : CalendarShowa);
        if (focusRow >= 0)
            EXPECT_EQ(d.SelectedText(key.open->focus), d.Text(key.open->focus));
        EXPECT_EQ(d.IsEnabled(IDOK), key.open->update == Update::Armed);
        EXPECT_EQ(d.FieldTexts(), shown);
    });
    EXPECT_EQ(result, key.open ? DialogDriver::kLeftOpen : IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    EachWayAndKey, KeyboardAfterUpdateTest,
    testing::Combine(
        testing::Values(WayToUpdate{"Space",
                                    [](DialogDriver& d) {
                                        d.Press(VK_TAB);
                                        ASSERT_EQ(d.FocusedId(), IDOK);
                                        d.Press(VK_SPACE);
                                    }},
                        WayToUpdate{"EnterOnUpdate",
                                    [](DialogDriver& d) {
                                        d.Press(VK_TAB);
                                        ASSERT_EQ(d.FocusedId(), IDOK);
                                        d.Press(VK_RETURN);
                                    }},
                        WayToUpdate{"Click", [](DialogDriver& d) { d.Click(IDOK); }}),
        testing::Values(
            KeyAfterUpdate{"TabToExit", {kTab}, StaysOpen{IDCANCEL, Update::Disabled}},
            // Exit, reached by Tab, is the default button: Enter presses it.
            KeyAfterUpdate{"TabToExitThenEnterEnds", {kTab, kEnter}, kEndsWithCancel},
            KeyAfterUpdate{"ShiftTabToShowa", {kShiftTab}, StaysOpen{IDC_SHOWA_YEAR, Update::Armed}},
            // Past Exit, round to the first field.
            KeyAfterUpdate{"TabTwiceToWestern", {kTab, kTab}, StaysOpen{IDC_WESTERN_YEAR, Update::Armed}},
            KeyAfterUpdate{"EscapeEnds", {kEscape}, kEndsWithCancel},
            KeyAfterUpdate{"EnterDoesNothing", {kEnter}, StaysOpen{kNoControl, Update::Disabled}},
            // Keys with Alt, and keys that reach the minimised dialog, are the system's: they end
            // nothing and change nothing. After Alt+Esc the keyboard goes on from Update; restored,
            // the dialog gives the focus to its first field, as no control had it.
            KeyAfterUpdate{
                "AltEscapeThenTabToExit", {kAltEscape, kTab}, StaysOpen{IDCANCEL, Update::Disabled}},
            KeyAfterUpdate{"MinimisedTabAndEscapeThenRestoredToWestern",
                           {kMinimise, kTab, kEscape, kRestore},
                           StaysOpen{IDC_WESTERN_YEAR, Update::Armed}})),
    [](const testing::TestParamInfo<std::tuple<WayToUpdate, KeyAfterUpdate>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

int windowMenuOpenings = 0;

// Counts the openings of a window menu and closes it again: it runs a modal loop of its own,
// which the cancel mode ends.
LRESULT CALLBACK CountAndCloseWindowMenus(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_INITMENUPOPUP && HIWORD(sent->lParam))
    {
        ++windowMenuOpenings;
        ::PostMessageW(sent->hwnd, WM_CANCELMODE, 0, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Converts 昭和 64 with a click on Update, which then leaves no control with the focus.
void ConvertShowa64ByClick(DialogDriver& d)
{
    d.Click(IDC_SHOWA_YEAR);
    d.TypeOver(L"64");
    d.Click(IDOK);
    ASSERT_EQ(d.FocusedId(), 0);
}

// A key with Alt is the system's, also while no control has the focus after Update.
TEST(KalvorDialogTest, AltSpaceOpensTheWindowMenuAfterUpdate)
{
    DialogDriver::Run([](DialogDriver& d) {
        ASSERT_NO_FATAL_FAILURE(ConvertShowa64ByClick(d));
        windowMenuOpenings = 0;
        {
            const ThreadHook hook(WH_CALLWNDPROC, &CountAndCloseWindowMenus);
            ASSERT_TRUE(hook.IsInstalled());
            d.Press(VK_SPACE, {VK_MENU});
        }
        EXPECT_EQ(windowMenuOpenings, 1);
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(d.FieldTexts(), (DialogDriver::RowTexts{L"1989", L"-29", L"1", L"64"}));
    });
}

// Run by enter_after_update_makes_no_beep, which counts the display's beeps from outside: after
// Update no control has the focus, and Enter there is the dialog's to take, or the system answers
// it with a beep. The test's own beep at the end proves that the count hears this program's.
TEST(KalvorDialogTest, DISABLED_EnterAfterUpdateMakesNoBeepButTheTestsOwn)
{
    DialogDriver::Run([](DialogDriver& d) {
        ASSERT_NO_FATAL_FAILURE(ConvertShowa64ByClick(d));
        for (int press = 0; press < 3; ++press)
            d.Press(VK_RETURN);
        EXPECT_FALSE(d.HasEnded());
        ::MessageBeep(MB_OK);
        // Wine sends the beeps to the display with its next drawing.
        ::RedrawWindow(d.Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        d.Pump();
    });
}

class EndingTest : public testing::TestWithParam<Ending<DialogDriver>>
{
};

TEST_P(EndingTest, EndsTheDialogWithCancel)
{
    EXPECT_EQ(DialogDriver::Run([](DialogDriver& d) { GetParam().end(d); }), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(ExitEscapeOrCloseBox, EndingTest, testing::ValuesIn(Endings<DialogDriver>()),
                         ByName());

int iconErasures = 0;

LRESULT CALLBACK CountIconErasures(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_ICONERASEBKGND)
        ++iconErasures;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Sends the dialog a paint and says whether it painted its minimised icon: that paint
// erases the icon's background first (WM_ICONERASEBKGND, which nothing else sends a dialog).
bool PaintsItsIcon(HWND dialog)
{
    iconErasures = 0;
    const ThreadHook hook(WH_CALLWNDPROC, &CountIconErasures);
    ::SendMessageW(dialog, WM_PAINT, 0, 0);
    return iconErasures == 1;
}

TEST(KalvorDialogTest, MinimisedItShowsItsIconAndKeepsItsState)
{
    const HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    DialogDriver::Run([&](DialogDriver& d) {
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(d.Dialog(), WM_GETICON, ICON_BIG, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(d.Dialog(), WM_GETICON, ICON_SMALL, 0)), icon);
        EXPECT_FALSE(PaintsItsIcon(d.Dialog()));
        const auto before = d.FieldTexts();

        d.Minimise();
        ASSERT_TRUE(::IsIconic(d.Dialog()));
        EXPECT_TRUE(PaintsItsIcon(d.Dialog()));
        // The dialog procedure answers WM_QUERYDRAGICON with the icon itself.
        EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(d.Dialog(), WM_QUERYDRAGICON, 0, 0)), icon);

        d.Restore();
        EXPECT_FALSE(::IsIconic(d.Dialog()));
        EXPECT_FALSE(PaintsItsIcon(d.Dialog()));
        EXPECT_EQ(d.FieldTexts(), before);
        EXPECT_FALSE(d.HasEnded());
    });
}

// F1 in any control reaches the application's help command once, through the dialog's
// default WM_HELP handling, and changes nothing in the dialog.
TEST(KalvorDialogTest, F1AsksTheApplicationForHelpOnce)
{
    HelpCountingApp app;
    DialogDriver::Run([&](DialogDriver& d) {
        const auto before = d.FieldTexts();
        d.Press(VK_F1);
        EXPECT_EQ(app.helpRequests, 1);
        d.Click(IDC_HEISEI_YEAR);
        d.Press(VK_TAB);
        d.Press(VK_TAB);
        ASSERT_EQ(d.FocusedId(), IDOK);
        d.Press(VK_F1);
        EXPECT_EQ(app.helpRequests, 2);
        EXPECT_EQ(d.FieldTexts(), before);
        EXPECT_EQ(d.MarkedRow(), 3);
        EXPECT_FALSE(d.HasEnded());
    });
}

bool IsEdit(const TemplateControl& control)
{
    return _wcsicmp(control.className.c_str(), L"Edit") == 0;
}

// The live dialog as Windows built it from the module's own template: its caption and frame,
// and every control's class, id, text, style and place, in template order. Each place is the
// one the dialog manager maps from the template's units, and the one the layout test below
// computes for the screen's resolution: so that computation is credible at the others.
TEST(KalvorDialogTest, ControlsAreBuiltAsTheTemplateSays)
{
    const std::optional<DialogTemplate> dialog = LoadDialogTemplate(IDD_KALVOR_DIALOG);
    ASSERT_TRUE(dialog.has_value()) << "no extended dialog template " << IDD_KALVOR_DIALOG;
    const HDC screen = ::GetDC(nullptr);
    const DialogFont font(*dialog, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    DialogDriver::Run([&](DialogDriver& d) {
        EXPECT_EQ(WindowText(d.Dialog()), dialog->caption);
        const LONG style = ::GetWindowLongW(d.Dialog(), GWL_STYLE);
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_SYSMENU),
                  WS_MINIMIZEBOX | WS_SYSMENU);
        EXPECT_TRUE(::GetWindowLongW(d.Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
        RECT client{};
        ::GetClientRect(d.Dialog(), &client);
        EXPECT_EQ(client, font.ToPixels({0, 0, dialog->units.right, dialog->units.bottom}));

        HWND child = ::GetWindow(d.Dialog(), GW_CHILD);
        for (const TemplateControl& want : dialog->controls)
        {
            ASSERT_NE(child, nullptr) << "fewer controls than the template has";
            SCOPED_TRACE(testing::Message() << "control " << (&want - dialog->controls.data()) + 1);
            wchar_t className[32] = {};
            ::GetClassNameW(child, className, 32);
            EXPECT_EQ(_wcsicmp(className, want.className.c_str()), 0) << "class";
            EXPECT_EQ(static_cast<short>(::GetDlgCtrlID(child)), want.id);
            // The year fields show the dialog's own texts, checked elsewhere.
            if (!IsEdit(want))
                EXPECT_EQ(WindowText(child), want.text);
            // Visibility and the enabled state are the dialog's run-time state, checked elsewhere.
            // An edit control trades WS_BORDER for the sunken WS_EX_CLIENTEDGE as it is created.
            DWORD childStyle = static_cast<DWORD>(::GetWindowLongW(child, GWL_STYLE));
            if (::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
                childStyle |= WS_BORDER;
            const DWORD mask = ~static_cast<DWORD>(WS_VISIBLE | WS_DISABLED);
            EXPECT_EQ(childStyle & mask, want.style & mask) << std::hex << "style";
            // The dialog manager maps the position and the size from dialog units separately.
            RECT mapped{want.units.left, want.units.top, want.units.right, want.units.bottom};
            ::MapDialogRect(d.Dialog(), &mapped);
            RECT actual{};
            ::GetWindowRect(child, &actual);
            ::MapWindowPoints(nullptr, d.Dialog(), reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual,
                      (RECT{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom}))
                << "as mapped";
            EXPECT_EQ(actual, font.ToPixels(want.units)) << "as computed";
            child = ::GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(child, nullptr) << "more controls than the template has";
    });
}

// The layout as users see it, at the common screen resolutions: every control inside the
// client area, no two overlapping, every text on one line inside its control, in the
// dialog's own font. (The template cannot say any of this; a moved control can break it.)
class LayoutTest : public testing::TestWithParam<int>
{
};

TEST_P(LayoutTest, EveryControlFitsAndNoneOverlaps)
{
    const std::optional<DialogTemplate> dialog = LoadDialogTemplate(IDD_KALVOR_DIALOG);
    ASSERT_TRUE(dialog.has_value());
    const DialogFont font(*dialog, GetParam());
    const RECT client = font.ToPixels({0, 0, dialog->units.right, dialog->units.bottom});
    std::vector<RECT> places;
    for (const TemplateControl& control : dialog->controls)
    {
        const RECT place = font.ToPixels(control.units);
        const std::size_t number = places.size() + 1;
        EXPECT_TRUE(place.left >= client.left && place.top >= client.top && place.right <= client.right &&
                    place.bottom <= client.bottom)
            << "control " << number << " reaches outside the client area";
        for (std::size_t other = 0; other < places.size(); ++other)
        {
            RECT overlap{};
            EXPECT_FALSE(::IntersectRect(&overlap, &place, &places[other]))
                << "controls " << other + 1 << " and " << number << " overlap";
        }
        places.push_back(place);
        if (IsEdit(control) || control.text.empty())
            continue;
        const SIZE text = font.TextSize(control.text);
        EXPECT_LE(text.cx, place.right - place.left)
            << "the text of control " << number << " is too wide: " << control.text;
        EXPECT_LE(text.cy, place.bottom - place.top)
            << "the text of control " << number << " is too high: " << control.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutTest, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A scenario that hangs ends the test program at its run's bound, naming the test. Run on its own,
// by the test dialog_run_bound, which expects exactly that.
TEST(DialogDriverTest, DISABLED_ARunThatHangsEndsTheProgramAtItsBound)
{
    DialogDriver::Run(
        [](DialogDriver&) {
            for (;;)
                ::Sleep(100);
        },
        1000);
}

// Of the static texts only the publisher line reports clicks.
TEST(KalvorDialogTest, OnlyThePublisherLineNotifiesClicks)
{
    DialogDriver::Run([](DialogDriver& d) {
        int notifying = 0;
        for (HWND child = ::GetWindow(d.Dialog(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        {
            wchar_t className[32] = {};
            ::GetClassNameW(child, className, 32);
            if (_wcsicmp(className, L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_NOTIFY))
            {
                EXPECT_EQ(::GetDlgCtrlID(child), IDC_PUBLISHER_LINK);
                ++notifying;
            }
        }
        EXPECT_EQ(notifying, 1);
    });
}

} // namespace
