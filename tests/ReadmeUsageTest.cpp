// The release's readme (res/readme.txt.in), done as a first reader does it: each path that its
// ■ 使い方 names, key by key and click by click, with real input, and what the reader must then
// see. Each case is named by the readme's section and step, in the order they are written:
//   ShortPath  □ かんたんな使い方   Notes    □ 操作の注意
//   Input      □ 入力について       Results  □ 結果について
// A step reworded there is changed here too.
#include "DialogDriver.h"
#include "RowControls.h"
#include "TestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// One thing the reader does, or what the reader then sees.
struct Step
{
    enum class Kind
    {
        Type,            // characters typed
        Press,           // a key pressed, with a modifier key held or none
        Click,           // a click on a control
        Paste,           // a text pasted with Ctrl+V
        Erase,           // Backspace, then Delete, each pressed four times: wherever a click left the
                         // caret, a field of four characters at most is emptied
        SeeRows,         // the four fields' texts
        SeeOpening,      // the four fields' texts as the dialog opened
        SeeFocus,        // the control with the focus (0: none)
        SeeYearSelected, // the focus in a field, its whole text selected: typing replaces it
        SeeText,         // a field's text
        SeeWhole,        // a field's text fits in the field, none of it hidden
        SeeCopied,       // the clipboard's text
        SeeEnded         // the dialog has ended
    };
    Kind kind;
    int id = 0;
    WORD key = 0;
    WORD modifier = 0;
    std::wstring text;
    DialogDriver::RowTexts rows{};
};

Step Type(std::wstring text)
{
    return {Step::Kind::Type, 0, 0, 0, std::move(text)};
}
Step Press(WORD key, WORD modifier = 0)
{
    return {Step::Kind::Press, 0, key, modifier};
}
Step Click(int id)
{
    return {Step::Kind::Click, id};
}
Step Paste(std::wstring text)
{
    return {Step::Kind::Paste, 0, 0, 0, std::move(text)};
}
Step Erase()
{
    return {Step::Kind::Erase};
}
Step SeeRows(DialogDriver::RowTexts rows)
{
    return {Step::Kind::SeeRows, 0, 0, 0, {}, std::move(rows)};
}
Step SeeOpening()
{
    return {Step::Kind::SeeOpening};
}
Step SeeFocus(int id)
{
    return {Step::Kind::SeeFocus, id};
}
Step SeeYearSelected(int field)
{
    return {Step::Kind::SeeYearSelected, field};
}
Step SeeText(int field, std::wstring text)
{
    return {Step::Kind::SeeText, field, 0, 0, std::move(text)};
}
Step SeeWhole(int field)
{
    return {Step::Kind::SeeWhole, field};
}
Step SeeCopied(std::wstring text)
{
    return {Step::Kind::SeeCopied, 0, 0, 0, std::move(text)};
}
Step SeeEnded()
{
    return {Step::Kind::SeeEnded};
}

const Step kTab = Press(VK_TAB), kShiftTab = Press(VK_TAB, VK_SHIFT), kEnter = Press(VK_RETURN);

struct ReadmePath
{
    const char* name;
    const char* section; // where the readme says it, for a failure's message
    std::vector<Step> steps;
};

void PrintTo(const ReadmePath& path, std::ostream* out)
{
    *out << path.name;
}

// Whether a field shows its whole text: its width in the field's font within the field's
// formatting rectangle.
bool ShowsWholeText(HWND field)
{
    const std::wstring text = WindowText(field);
    RECT room{};
    ::SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    const HDC dc = ::GetDC(field);
    const HGDIOBJ font =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(field, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, font);
    ::ReleaseDC(field, dc);
    return size.cx <= room.right - room.left;
}

// The clipboard's text; empty when it holds none.
std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!::OpenClipboard(owner))
        return text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* locked = static_cast<const wchar_t*>(::GlobalLock(data)))
        {
            text = locked;
            ::GlobalUnlock(data);
        }
    ::CloseClipboard();
    return text;
}

void Do(DialogDriver& d, const Step& step, const DialogDriver::RowTexts& opening)
{
    using Kind = Step::Kind;
    switch (step.kind)
    {
    case Kind::Type:
        d.Type(step.text);
        break;
    case Kind::Press:
        if (step.modifier)
            d.Press(step.key, {step.modifier});
        else
            d.Press(step.key);
        break;
    case Kind::Click:
        d.Click(step.id);
        break;
    case Kind::Paste:
        d.Paste(step.text);
        break;
    case Kind::Erase:
        for (int i = 0; i < 4; ++i)
            d.Press(VK_BACK);
        for (int i = 0; i < 4; ++i)
            d.Press(VK_DELETE);
        break;
    case Kind::SeeRows:
        EXPECT_EQ(d.FieldTexts(), step.rows);
        break;
    case Kind::SeeOpening:
        EXPECT_EQ(d.FieldTexts(), opening);
        break;
    case Kind::SeeFocus:
        EXPECT_EQ(d.FocusedId(), step.id);
        break;
    case Kind::SeeYearSelected:
        EXPECT_EQ(d.FocusedId(), step.id);
        EXPECT_EQ(d.SelectedText(step.id), d.Text(step.id)) << "typing would not replace the year";
        break;
    case Kind::SeeText:
        EXPECT_EQ(d.Text(step.id), step.text);
        break;
    case Kind::SeeWhole:
        EXPECT_TRUE(ShowsWholeText(d.Item(step.id)))
            << "the field hides part of " << PrintableAscii(d.Text(step.id));
        break;
    case Kind::SeeCopied:
        EXPECT_EQ(ClipboardText(d.Dialog()), step.text);
        break;
    case Kind::SeeEnded:
        EXPECT_TRUE(d.HasEnded());
        break;
    }
}

class ReadmeUsageTest : public testing::TestWithParam<ReadmePath>
{
};

TEST_P(ReadmeUsageTest, DoneLiterallyReachesWhatItSays)
{
    const ReadmePath& path = GetParam();
    SCOPED_TRACE(path.section);
    const INT_PTR result = DialogDriver::Run([&](DialogDriver& d) {
        const DialogDriver::RowTexts opening = d.FieldTexts();
        for (std::size_t i = 0; i < path.steps.size(); ++i)
        {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            // A key or click after the end would reach nothing.
            if (path.steps[i].kind < Step::Kind::SeeRows)
                ASSERT_FALSE(d.HasEnded()) << "the dialog had ended before this step";
            ASSERT_NO_FATAL_FAILURE(Do(d, path.steps[i], opening));
        }
    });
    // A path that ends the dialog ends it as Exit does; any other leaves it open.
    const bool ends = path.steps.back().kind == Step::Kind::SeeEnded;
    EXPECT_EQ(result, ends ? IDCANCEL : DialogDriver::kLeftOpen);
}

// The years that the readme's steps type, and what the four rows then show (the readme's own
// examples where it has them): 令和 1 is 2019, 平成 1 is 1989, 昭和 1 is 1926.
INSTANTIATE_TEST_SUITE_P(
    Readme, ReadmeUsageTest,
    testing::Values(
        ReadmePath{"ShortPath_1_TypeOverTheWesternYear_3_Enter",
                   "かんたんな使い方 1, 3",
                   {SeeYearSelected(IDC_WESTERN_YEAR), Type(L"2019"), kEnter,
                    SeeRows({L"2019", L"1", L"31", L"94"})}},
        ReadmePath{"ShortPath_2_TabToAnotherField_3_ClickUpdate",
                   "かんたんな使い方 2, 3",
                   {kTab, kTab, SeeYearSelected(IDC_HEISEI_YEAR), Type(L"5"), Click(IDOK),
                    SeeRows({L"1993", L"-25", L"5", L"68"})}},
        ReadmePath{"ShortPath_2_ClickAFieldAndEraseItsYear",
                   "かんたんな使い方 2",
                   {Click(IDC_SHOWA_YEAR), SeeFocus(IDC_SHOWA_YEAR), Erase(), SeeText(IDC_SHOWA_YEAR, L""),
                    Type(L"64"), kEnter, SeeRows({L"1989", L"-29", L"1", L"64"})}},
        ReadmePath{"ShortPath_4_AgainFromAnotherField",
                   "かんたんな使い方 4",
                   {Type(L"2019"), kEnter, kTab, SeeYearSelected(IDC_REIWA_YEAR), Type(L"3"), kEnter,
                    SeeRows({L"2021", L"3", L"33", L"96"})}},
        // Step 4 sends a reader who converts from the same field again to the second and third notes.
        ReadmePath{"ShortPath_4_AgainFromTheSameFieldAfterEnter",
                   "かんたんな使い方 4, 操作の注意 2, キーボードでは",
                   {kTab, Type(L"5"), kEnter, SeeRows({L"2023", L"5", L"35", L"98"}), kTab, kShiftTab,
                    SeeYearSelected(IDC_REIWA_YEAR), Type(L"6"), kEnter,
                    SeeRows({L"2024", L"6", L"36", L"99"})}},
        // From the last field, Tab passes the disabled Update and lands on Exit: Shift+Tab still
        // brings the focus back.
        ReadmePath{"ShortPath_4_AgainFromTheShowaFieldAfterEnter",
                   "かんたんな使い方 4, 操作の注意 2, キーボードでは",
                   {kTab, kTab, kTab, SeeYearSelected(IDC_SHOWA_YEAR), Type(L"64"), kEnter,
                    SeeRows({L"1989", L"-29", L"1", L"64"}), kTab, kShiftTab, SeeYearSelected(IDC_SHOWA_YEAR),
                    Type(L"1"), kEnter, SeeRows({L"1926", L"-92", L"-62", L"1"})}},
        ReadmePath{"ShortPath_4_AgainFromTheSameFieldAfterEnter_WithTheMouse",
                   "かんたんな使い方 4, 操作の注意 2, マウスでは",
                   {kTab, Type(L"5"), kEnter, SeeRows({L"2023", L"5", L"35", L"98"}), Click(IDC_HEISEI_YEAR),
                    Click(IDC_REIWA_YEAR), Erase(), SeeText(IDC_REIWA_YEAR, L""), Type(L"6"), Click(IDOK),
                    SeeRows({L"2024", L"6", L"36", L"99"})}},
        ReadmePath{"ShortPath_4_AgainFromTheSameFieldAfterClickingUpdate",
                   "かんたんな使い方 4, 操作の注意 3",
                   {kTab, Type(L"5"), Click(IDOK), SeeRows({L"2023", L"5", L"35", L"98"}),
                    Click(IDC_REIWA_YEAR), Erase(), Type(L"6"), kEnter,
                    SeeRows({L"2024", L"6", L"36", L"99"})}},
        ReadmePath{
            "ShortPath_5_ClickExit", "かんたんな使い方 5", {Type(L"2019"), Click(IDCANCEL), SeeEnded()}},
        ReadmePath{"ShortPath_5_Escape",
                   "かんたんな使い方 5",
                   {Type(L"2019"), Click(IDOK), Press(VK_ESCAPE), SeeEnded()}},
        ReadmePath{"Notes_1_TabToUpdateAndEnterConvertsFromShowa",
                   "操作の注意 1",
                   {kTab, Type(L"5"), kTab, kTab, kTab, SeeFocus(IDOK), kEnter, SeeOpening()}},
        // Typed in the Heisei field, the last one passed before Showa.
        ReadmePath{"Notes_1_TabToUpdateAndClickItConvertsFromShowa",
                   "操作の注意 1",
                   {kTab, kTab, Type(L"5"), kTab, kTab, SeeFocus(IDOK), Click(IDOK), SeeOpening()}},
        ReadmePath{"Notes_2_EnterAgainInTheSameFieldConvertsNothing_ThenTabAndShiftTab",
                   "操作の注意 2",
                   {kTab, Type(L"5"), kEnter, SeeRows({L"2023", L"5", L"35", L"98"}), Press(VK_BACK),
                    Type(L"6"), kEnter, SeeRows({L"2023", L"6", L"35", L"98"}), kTab, kShiftTab,
                    SeeYearSelected(IDC_REIWA_YEAR), Type(L"6"), kEnter,
                    SeeRows({L"2024", L"6", L"36", L"99"})}},
        // The same field clicked again after Enter: the focus was already there, and Update stays
        // grey; another field first, then this one, converts.
        ReadmePath{"Notes_2_AClickInTheSameFieldAndAGreyUpdateConvertNothing_ThenAnotherFieldFirst",
                   "操作の注意 2",
                   {kTab, Type(L"5"), kEnter, SeeRows({L"2023", L"5", L"35", L"98"}), Click(IDC_REIWA_YEAR),
                    Erase(), Type(L"6"), Click(IDOK), SeeRows({L"2023", L"6", L"35", L"98"}),
                    Click(IDC_HEISEI_YEAR), Click(IDC_REIWA_YEAR), Erase(), Type(L"6"), kEnter,
                    SeeRows({L"2024", L"6", L"36", L"99"})}},
        ReadmePath{"Notes_3_AfterUpdateTabToExitAndEnterQuits",
                   "操作の注意 3",
                   {Type(L"2019"), Click(IDOK), SeeFocus(0), kTab, SeeFocus(IDCANCEL), kEnter, SeeEnded()}},
        ReadmePath{"Notes_3_AfterUpdateClickAField",
                   "操作の注意 3",
                   {Type(L"2019"), Click(IDOK), Click(IDC_HEISEI_YEAR), Erase(), Type(L"1"), kEnter,
                    SeeRows({L"1989", L"-29", L"1", L"64"})}},
        ReadmePath{"Notes_3_AfterUpdateTabTwiceToWestern",
                   "操作の注意 3",
                   {Type(L"2019"), Click(IDOK), kTab, kTab, SeeYearSelected(IDC_WESTERN_YEAR), Type(L"2000"),
                    kEnter, SeeRows({L"2000", L"-18", L"12", L"75"})}},
        ReadmePath{"Notes_3_AfterUpdateShiftTabToShowa",
                   "操作の注意 3",
                   {Type(L"2019"), Click(IDOK), kShiftTab, SeeYearSelected(IDC_SHOWA_YEAR), Type(L"100"),
                    kEnter, SeeRows({L"2025", L"7", L"37", L"100"})}},
        ReadmePath{"Input_1_TheKeyboardTypesDigitsOnly",
                   "入力について 1",
                   {Type(L"-18"), SeeText(IDC_WESTERN_YEAR, L"18")}},
        ReadmePath{"Input_2_PastedFullWidthDigitsAndMinus",
                   "入力について 2",
                   {kTab, Paste(L"\uFF0D\uFF11\uFF18"), kEnter,
                    SeeRows({L"2000", L"\uFF0D\uFF11\uFF18", L"12", L"75"})}},
        ReadmePath{"Input_3_FourCharactersAtMost",
                   "入力について 3",
                   {Paste(L"-100"), Type(L"5"), SeeText(IDC_WESTERN_YEAR, L"-100"), kTab,
                    Paste(L"\uFF0D\uFF12\uFF10\uFF12\uFF16"),
                    SeeText(IDC_REIWA_YEAR, L"\uFF0D\uFF12\uFF10\uFF12"), kEnter,
                    SeeRows({L"1816", L"\uFF0D\uFF12\uFF10\uFF12", L"-172", L"-109"})}},
        ReadmePath{"Input_4_ALeadingBlankCountsAsACharacter",
                   "入力について 4",
                   {Paste(L" 2026"), SeeText(IDC_WESTERN_YEAR, L" 202"), kEnter,
                    SeeRows({L" 202", L"-1816", L"-1786", L"-1723"})}},
        // A clicked field keeps its year unselected: typed digits are added to it, wherever the
        // click put the caret ("1" and "1" make "11" either way), and a field of 4 takes none.
        ReadmePath{"Input_5_TypedIntoAClickedFieldWithoutErasing",
                   "入力について 5",
                   {Type(L"2019"), kEnter, Click(IDC_WESTERN_YEAR), SeeFocus(IDC_WESTERN_YEAR), Type(L"5"),
                    SeeText(IDC_WESTERN_YEAR, L"2019"), Click(IDC_REIWA_YEAR), Type(L"1"),
                    SeeText(IDC_REIWA_YEAR, L"11"), kEnter, SeeRows({L"2029", L"11", L"41", L"104"})}},
        ReadmePath{"Input_6_TextAfterTheDigitsIgnoredTextBeforeThemReadsAsZero",
                   "入力について 6",
                   {Paste(L"\uFF18\u5E74"), kEnter, SeeRows({L"\uFF18\u5E74", L"-2010", L"-1980", L"-1917"}),
                    kTab, Paste(L"\u4EE4\u548C\uFF18\u5E74"), kEnter,
                    SeeRows({L"2018", L"\u4EE4\u548C\uFF18\u5E74", L"30", L"93"}), kTab, Press(VK_DELETE),
                    kEnter, SeeRows({L"1988", L"-30", L"", L"63"})}},
        ReadmePath{"Results_1_TheYearAnEraChangedInBothRows",
                   "結果について 1",
                   {Type(L"2019"), kEnter, SeeRows({L"2019", L"1", L"31", L"94"}), kTab, kShiftTab,
                    Type(L"1989"), kEnter, SeeRows({L"1989", L"-29", L"1", L"64"}), kTab, kShiftTab,
                    Type(L"1926"), kEnter, SeeRows({L"1926", L"-92", L"-62", L"1"})}},
        ReadmePath{"Results_2_TheFirstYearTypedAndShownAsOne",
                   "結果について 2",
                   {kTab, Type(L"1"), kEnter, SeeRows({L"2019", L"1", L"31", L"94"})}},
        ReadmePath{"Results_3_YearsBeforeAndAfterAnEraCounted",
                   "結果について 3",
                   {Type(L"2000"), kEnter, SeeRows({L"2000", L"-18", L"12", L"75"}), kTab, kTab, kTab,
                    Type(L"100"), kEnter, SeeRows({L"2025", L"7", L"37", L"100"})}},
        ReadmePath{"Results_4_LongerThanFourCharactersShownWhole",
                   "結果について 4",
                   {Type(L"0"), kEnter, SeeRows({L"0", L"-2018", L"-1988", L"-1925"}),
                    SeeWhole(IDC_REIWA_YEAR), SeeWhole(IDC_HEISEI_YEAR), SeeWhole(IDC_SHOWA_YEAR)}},
        ReadmePath{"Results_5_CopiedWithTabAndCtrlC",
                   "結果について 5",
                   {Type(L"0"), kEnter, kTab, SeeYearSelected(IDC_REIWA_YEAR), Press('C', VK_CONTROL),
                    SeeCopied(L"-2018")}}),
    ByName());

} // namespace
