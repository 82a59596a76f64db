// Thousands of random user actions against the real dialog. After every action
// the dialog's rules must hold. The expected state comes from an observer that
// sees the notifications reaching the dialog (a hook runs before its procedure),
// not from the dialog's own state.
//
// The seed is fixed and printed with any failure; KALVOR_SOAK_SEED and
// KALVOR_SOAK_ACTIONS replay or lengthen a run. Every action asked for is run: a run
// that the time limit (KALVOR_SOAK_SECONDS) cuts short fails and says so, and so does one
// in which too little of what it asked for arrived.
#include "Bounds.h"
#include "Calendar.h"
#include "DialogDriver.h"
#include "RowControls.h"
#include "TestSupport.h"
#include "YearText.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// What the notifications say the dialog's state must be.
struct Observer
{
    const DialogDriver& d;
    bool armed = true; // the dialog opens with the focus arriving in the Western field
    int inputRow = 0;

    struct Conversion
    {
        int source;
        std::int32_t value;
        DialogDriver::RowTexts before;
    };
    std::optional<Conversion> conversion; // during the current action

    // What arrived, to hold against what the soak asked for.
    struct Counts
    {
        unsigned focusArrivals = 0;
        unsigned updatePresses = 0;
        unsigned conversions = 0; // presses of Update that rewrote the other rows
    } counts;

    void OnCommand(WORD code, WORD id)
    {
        if (code == EN_SETFOCUS && RowOfYearField(id) >= 0)
        {
            armed = true;
            inputRow = RowOfYearField(id);
            ++counts.focusArrivals;
        }
        else if (code == BN_CLICKED && id == IDOK)
        {
            ++counts.updatePresses;
            conversion = Conversion{inputRow, YearFromText(d.Text(YearFieldId(inputRow))), d.FieldTexts()};
            armed = false;
        }
    }
};

Observer* observer = nullptr;

LRESULT CALLBACK WatchDialog(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && observer && sent->hwnd == observer->d.Dialog() && sent->message == WM_COMMAND)
        observer->OnCommand(HIWORD(sent->wParam), LOWORD(sent->wParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Texts of every shape that typing, pasting or another program can bring.
const wchar_t* const kShapes[] = {
    L"",           L"0",           L"7",          L"0042",        L"2019",       L"-",
    L"-5",         L"+5",          L"  12",       L"12  ",        L"1 2",        L"１２３",
    L"abc",        L"12a",         L"0x1F",       L"-0",          L"9999",       L"99999999999",
    L"2147483647", L"-2147483648", L"2147481629", L"-2147481630", L"2147483648", L"-2018",
    L"12017",      L"２０２６",    L"－１８",     L"　７",        L"２０２６年"};

class Soak
{
public:
    Soak(DialogDriver& d, unsigned seed) : m_d(d), m_random(seed) {}

    // Runs one random action; returns its description.
    std::string Act()
    {
        std::ostringstream what;
        switch (Pick(15))
        {
        case 0:
        case 1: {
            const int row = Pick(CalendarKindCount);
            RestoreForInput(what);
            what << "click into row " << row;
            m_d.Click(YearFieldId(row));
            ++asked.rowClicks;
            break;
        }
        case 2:
            RestoreForInput(what);
            what << "Tab";
            m_d.Press(VK_TAB);
            break;
        case 3:
            RestoreForInput(what);
            what << "Shift+Tab";
            m_d.Press(VK_TAB, {VK_SHIFT});
            break;
        case 4: {
            const std::wstring digits = RandomText(L"0123456789");
            RestoreForInput(what);
            what << "type " << Narrow(digits);
            m_d.Type(digits);
            break;
        }
        case 5: {
            const std::wstring other = RandomText(L"a-+. x１\b");
            RestoreForInput(what);
            what << "type non-digits " << Narrow(other);
            m_d.Type(other);
            break;
        }
        case 6: {
            const std::wstring digits = RandomText(L"0123456789");
            RestoreForInput(what);
            what << "type over with " << Narrow(digits);
            m_d.TypeOver(digits);
            break;
        }
        case 7: {
            const wchar_t* shape = kShapes[Pick(std::size(kShapes))];
            RestoreForInput(what);
            what << "paste '" << Narrow(shape) << "'";
            m_d.Paste(shape);
            break;
        }
        case 8: {
            const int row = Pick(CalendarKindCount);
            const wchar_t* shape = kShapes[Pick(std::size(kShapes))];
            // A message from another program, not the user's input.
            what << "another program sets row " << row << " to '" << Narrow(shape) << "'";
            ::SetDlgItemTextW(m_d.Dialog(), YearFieldId(row), shape);
            m_d.Pump();
            break;
        }
        case 9:
        case 10:
            RestoreForInput(what);
            what << "click Update";
            m_d.Click(IDOK);
            ++asked.updatePresses;
            break;
        case 11:
        case 12: {
            // Enter or Space on a focused Exit button ends the dialog, as the user asked: not
            // what this run is about.
            const bool enter = Pick(2) == 0;
            RestoreForInput(what);
            if (m_d.FocusedId() == IDCANCEL)
            {
                what << "Tab (from Exit)";
                m_d.Press(VK_TAB);
                break;
            }
            what << (enter ? "Enter" : "Space");
            m_d.Press(enter ? VK_RETURN : VK_SPACE);
            ++asked.updatePresses;
            break;
        }
        case 13:
            what << "minimise";
            m_d.Minimise();
            break;
        default:
            what << "restore";
            m_d.Restore();
            break;
        }
        return what.str();
    }

    // What the soak asked for, to hold against what arrived: clicks into a row, and presses of
    // Update (clicks on it, and Enter or Space, which press it when it is enabled and the focus
    // is in a field or on it).
    struct Asked
    {
        unsigned rowClicks = 0;
        unsigned updatePresses = 0;
    } asked;

private:
    // Nothing of a minimised dialog is on the screen to be clicked, and keys would go to whatever
    // program is active: a user restores it first. The input goes only to the active dialog.
    void RestoreForInput(std::ostringstream& what)
    {
        if (::IsIconic(m_d.Dialog()))
        {
            what << "restore, then ";
            m_d.Restore();
        }
        EXPECT_EQ(::GetActiveWindow(), m_d.Dialog()) << "the dialog is not active to take the input";
    }

    int Pick(std::size_t count) { return static_cast<int>(m_random() % count); }

    std::wstring RandomText(const wchar_t* alphabet)
    {
        const std::wstring letters = alphabet;
        std::wstring text(static_cast<std::size_t>(Pick(6)), L' ');
        for (wchar_t& c : text)
            c = letters[static_cast<std::size_t>(Pick(letters.size()))];
        return text;
    }

    static std::string Narrow(const std::wstring& text)
    {
        std::string out;
        for (wchar_t c : text)
            out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
        return out;
    }

    DialogDriver& m_d;
    std::mt19937 m_random;
};

// Every rule that must hold after an action; an empty string when all do.
std::string BrokenRule(const DialogDriver& d, Observer& seen)
{
    std::ostringstream broken;
    const std::vector<int> shown = d.ShownMarkers();
    if (shown != std::vector<int>{seen.inputRow})
        broken << shown.size() << " markers shown, expected the one of row " << seen.inputRow << "; ";
    if (d.IsEnabled(IDOK) != seen.armed)
        broken << "Update is " << (seen.armed ? "disabled" : "enabled") << "; ";
    if (seen.conversion)
    {
        const Observer::Conversion& c = *seen.conversion;
        const std::optional<CalendarYears> years = ConvertFrom(static_cast<CalendarKind>(c.source), c.value);
        const DialogDriver::RowTexts after = d.FieldTexts();
        for (std::size_t row = 0; row < after.size(); ++row)
        {
            const std::wstring expected = (static_cast<int>(row) == c.source || !years)
                                              ? c.before[row]
                                              : std::to_wstring((*years)[row]);
            if (after[row] != expected)
                broken << "row " << row << " is wrong after converting " << c.value << " from row "
                       << c.source << "; ";
        }
        if (years)
            ++seen.counts.conversions;
        seen.conversion.reset();
    }
    if (d.HasEnded())
        broken << "the dialog has ended; ";
    return broken.str();
}

TEST(SoakTest, RandomUseKeepsTheDialogsRules)
{
    const auto seed = static_cast<unsigned>(NumberFromEnvironment("KALVOR_SOAK_SEED", 20261215));
    const auto actions =
        static_cast<unsigned>(NumberFromEnvironment("KALVOR_SOAK_ACTIONS", KALVOR_SOAK_DEFAULT_ACTIONS));
    const auto seconds =
        static_cast<unsigned>(NumberFromEnvironment("KALVOR_SOAK_SECONDS", KALVOR_SOAK_DEFAULT_SECONDS));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);

    unsigned done = 0;
    Observer::Counts seenCounts{};
    Soak::Asked asked{};
    // The run's own bound outlasts its time limit, which already has the slowdown in it.
    const DWORD runLimitMs = seconds * 1000 / Slowdown() + DialogDriver::kRunMs;
    const INT_PTR result = DialogDriver::Run(
        [&](DialogDriver& d) {
            Observer seen{d};
            observer = &seen;
            const HHOOK hook =
                ::SetWindowsHookExW(WH_CALLWNDPROC, &WatchDialog, nullptr, ::GetCurrentThreadId());
            ASSERT_NE(hook, nullptr);

            Soak soak(d, seed);
            std::string broken = BrokenRule(d, seen);
            EXPECT_EQ(broken, "") << "as the dialog opened (seed " << seed << ")";
            for (; broken.empty() && done < actions && std::chrono::steady_clock::now() < deadline; ++done)
            {
                const std::string action = soak.Act();
                broken = BrokenRule(d, seen);
                EXPECT_EQ(broken, "")
                    << "after action " << done + 1 << ", " << action << " (seed " << seed << ")";
            }
            ::UnhookWindowsHookEx(hook);
            observer = nullptr;
            seenCounts = seen.counts;
            asked = soak.asked;
        },
        runLimitMs);
    EXPECT_EQ(result, DialogDriver::kLeftOpen);
    std::printf(
        "%u random actions of %u, seed %u: %u focus arrivals from %u clicks into a row; %u presses of "
        "Update, %u of them conversions, from %u asked\n",
        done, actions, seed, seenCounts.focusArrivals, asked.rowClicks, seenCounts.updatePresses,
        seenCounts.conversions, asked.updatePresses);
    // The rules hold trivially when nothing arrives: what arrived must reach a floor of what was
    // asked for (about 2 arrivals a click and 1 conversion in 2 presses of Update are usual; Tab
    // brings arrivals too, and most presses find Update disabled), once enough was asked to judge.
    constexpr unsigned kEnoughToJudge = 20;
    if (asked.rowClicks >= kEnoughToJudge)
        EXPECT_GE(seenCounts.focusArrivals * 2, asked.rowClicks)
            << "too few focus arrivals: the floor is half the clicks into a row";
    if (asked.updatePresses >= kEnoughToJudge)
        EXPECT_GE(seenCounts.updatePresses * 5, asked.updatePresses)
            << "too few presses of Update arrived: the floor is a fifth of those asked";
    if (seenCounts.updatePresses >= kEnoughToJudge)
        EXPECT_GE(seenCounts.conversions * 2, seenCounts.updatePresses)
            << "too few presses of Update converted: the floor is half of them";
    if (done < actions && !testing::Test::HasFailure())
        ADD_FAILURE() << "the time limit of " << seconds << " s (KALVOR_SOAK_SECONDS) ended the run after "
                      << done << " of " << actions << " actions";
}

} // namespace
