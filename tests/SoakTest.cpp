// Random user actions against the real dialog, as many as the build asks for (fewer in the
// slow 32-bit lane). After every action the dialog's rules must hold. Which marker shows and
// whether Update is enabled come from an observer that sees the notifications reaching the
// dialog (a hook runs before its procedure), not from the dialog's own state. The years a
// press of Update must write come from YearFromText and ConvertFrom, the code the dialog
// calls: the literal years are DialogTest.cpp's conversion tables.
//
// The seed is fixed and printed with any failure; KALVOR_SOAK_SEED and
// KALVOR_SOAK_ACTIONS replay or lengthen a run. Every action asked for is run: a run
// that the time limit (KALVOR_SOAK_SECONDS) cuts short fails and says so. A click into a row
// must leave the focus in that row's field, and every press of an enabled Update (a click on
// it, Enter, Space) must press it once, nothing else pressing it; a run in which too few focus
// arrivals came from clicks into a row, or from Tab, fails too.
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
#include <utility>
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
        std::optional<CalendarYears> years; // none: the rows stay as they were
    };
    std::optional<Conversion> conversion; // pressed during the current action, not yet checked

    // What arrived, to hold against what the soak asked for.
    struct Counts
    {
        unsigned focusArrivals = 0;
        unsigned updatePresses = 0;
        unsigned conversions = 0; // presses of Update whose year converts: the other rows are rewritten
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
            const std::int32_t value = YearFromText(d.Text(YearFieldId(inputRow)));
            conversion = Conversion{inputRow, value, d.FieldTexts(),
                                    ConvertFrom(static_cast<CalendarKind>(inputRow), value)};
            if (conversion->years)
                ++counts.conversions;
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

// The kinds of action whose effects the run counts apart: the focus arrivals of each against a
// floor, and a press of Update exactly where one is meant.
enum class Step
{
    ClickIntoRow,
    Tab, // Tab or Shift+Tab
    // Presses of an enabled Update, each of which must arrive.
    ClickOnUpdate,
    Enter,
    Space,
    Other,
    Count
};

class Soak
{
public:
    Soak(DialogDriver& d, unsigned seed) : m_d(d), m_random(seed) {}

    // Runs one random action; returns its description. A click into a row that leaves the focus
    // anywhere but in that row's field is a broken rule of its own (Misplaced()).
    std::string Act()
    {
        std::ostringstream what;
        step = Step::Other;
        m_misplaced.clear();
        switch (Pick(15))
        {
        case 0:
        case 1: {
            const int row = Pick(CalendarKindCount);
            RestoreForInput(what);
            what << "click into row " << row;
            m_d.Click(YearFieldId(row));
            step = Step::ClickIntoRow;
            if (m_d.FocusedId() != YearFieldId(row))
                m_misplaced = "the focus is in control " + std::to_string(m_d.FocusedId()) + ", not in row " +
                              std::to_string(row) + "'s field " + std::to_string(YearFieldId(row)) + "; ";
            break;
        }
        case 2:
            RestoreForInput(what);
            what << "Tab";
            m_d.Press(VK_TAB);
            step = Step::Tab;
            break;
        case 3:
            RestoreForInput(what);
            what << "Shift+Tab";
            m_d.Press(VK_TAB, {VK_SHIFT});
            step = Step::Tab;
            break;
        case 4: {
            const std::wstring digits = RandomText(L"0123456789");
            RestoreForInput(what);
            what << "type " << PrintableAscii(digits);
            m_d.Type(digits);
            break;
        }
        case 5: {
            const std::wstring other = RandomText(L"a-+. x１\b");
            RestoreForInput(what);
            what << "type non-digits " << PrintableAscii(other);
            m_d.Type(other);
            break;
        }
        case 6: {
            const std::wstring digits = RandomText(L"0123456789");
            RestoreForInput(what);
            what << "type over with " << PrintableAscii(digits);
            m_d.TypeOver(digits);
            break;
        }
        case 7: {
            const wchar_t* shape = kShapes[Pick(std::size(kShapes))];
            RestoreForInput(what);
            what << "paste '" << PrintableAscii(shape) << "'";
            m_d.Paste(shape);
            break;
        }
        case 8: {
            const int row = Pick(CalendarKindCount);
            const wchar_t* shape = kShapes[Pick(std::size(kShapes))];
            // A message from another program, not the user's input.
            what << "another program sets row " << row << " to '" << PrintableAscii(shape) << "'";
            ::SetDlgItemTextW(m_d.Dialog(), YearFieldId(row), shape);
            m_d.Pump();
            break;
        }
        case 9:
        case 10: {
            RestoreForInput(what);
            what << "click Update";
            const bool presses = m_d.IsEnabled(IDOK);
            m_d.Click(IDOK);
            step = presses ? Step::ClickOnUpdate : Step::Other;
            break;
        }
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
            // Only an enabled Update is pressed: Enter presses it as the default button from a
            // field or from itself, Space only when it has the focus (in a field, Space is typed).
            const int focus = m_d.FocusedId();
            const bool presses =
                m_d.IsEnabled(IDOK) && (focus == IDOK || (enter && RowOfYearField(focus) >= 0));
            what << (enter ? "Enter" : "Space");
            m_d.Press(enter ? VK_RETURN : VK_SPACE);
            step = !presses ? Step::Other : enter ? Step::Enter : Step::Space;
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

    // The kind of the last action.
    Step step = Step::Other;
    // What the last action's click into a row left wrong, or an empty string.
    const std::string& Misplaced() const { return m_misplaced; }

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

    DialogDriver& m_d;
    std::mt19937 m_random;
    std::string m_misplaced;
};

// Every rule that must hold after an action, with the conversion it pressed, if any; an empty
// string when all do.
std::string BrokenRule(const DialogDriver& d, const Observer& seen,
                       const std::optional<Observer::Conversion>& conversion)
{
    std::ostringstream broken;
    const std::vector<int> shown = d.ShownMarkers();
    if (shown != std::vector<int>{seen.inputRow})
        broken << shown.size() << " markers shown, expected the one of row " << seen.inputRow << "; ";
    if (d.IsEnabled(IDOK) != seen.armed)
        broken << "Update is " << (seen.armed ? "disabled" : "enabled") << "; ";
    if (conversion)
    {
        const Observer::Conversion& c = *conversion;
        const DialogDriver::RowTexts after = d.FieldTexts();
        for (std::size_t row = 0; row < after.size(); ++row)
        {
            const std::wstring expected = (static_cast<int>(row) == c.source || !c.years)
                                              ? c.before[row]
                                              : std::to_wstring((*c.years)[row]);
            if (after[row] != expected)
                broken << "row " << row << " is wrong after converting " << c.value << " from row "
                       << c.source << "; ";
        }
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
    // Seconds of this machine, widened by the slowdown like every bound.
    const auto seconds =
        static_cast<unsigned>(NumberFromEnvironment("KALVOR_SOAK_SECONDS", KALVOR_SOAK_DEFAULT_SECONDS));
    const DWORD limitMs = Bound(seconds * 1000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);

    unsigned done = 0;
    // What each kind of action was asked for, and the focus arrivals it brought. (Each press of
    // an enabled Update is checked at its step: a pressing kind presses as often as it was asked.)
    struct Tally
    {
        unsigned asked = 0;
        unsigned focusArrivals = 0;
    };
    std::array<Tally, static_cast<std::size_t>(Step::Count)> tallies{};
    unsigned conversions = 0;
    // The run's own bound outlasts its time limit.
    const DWORD runLimitMs = seconds * 1000 + DialogDriver::kRunMs;
    const INT_PTR result = DialogDriver::Run(
        [&](DialogDriver& d) {
            Observer seen{d};
            observer = &seen;
            const ThreadHook hook(WH_CALLWNDPROC, &WatchDialog);
            ASSERT_TRUE(hook.IsInstalled());

            Soak soak(d, seed);
            std::string broken = BrokenRule(d, seen, std::nullopt);
            EXPECT_EQ(broken, "") << "as the dialog opened (seed " << seed << ")";
            for (; broken.empty() && done < actions && std::chrono::steady_clock::now() < deadline; ++done)
            {
                const Observer::Counts before = seen.counts;
                const std::string action = soak.Act();
                const unsigned pressed = seen.counts.updatePresses - before.updatePresses;
                Tally& tally = tallies[static_cast<std::size_t>(soak.step)];
                ++tally.asked;
                tally.focusArrivals += seen.counts.focusArrivals - before.focusArrivals;
                const unsigned meant =
                    soak.step == Step::ClickOnUpdate || soak.step == Step::Enter || soak.step == Step::Space;
                if (pressed != meant)
                    broken = "Update was pressed " + std::to_string(pressed) + " times, where " +
                             std::to_string(meant) + " was meant; ";
                broken +=
                    soak.Misplaced() + BrokenRule(d, seen, std::exchange(seen.conversion, std::nullopt));
                EXPECT_EQ(broken, "")
                    << "after action " << done + 1 << ", " << action << " (seed " << seed << ")";
            }
            observer = nullptr;
            conversions = seen.counts.conversions;
        },
        runLimitMs);
    EXPECT_EQ(result, DialogDriver::kLeftOpen);
    const auto of = [&](Step step) { return tallies[static_cast<std::size_t>(step)]; };
    const Tally clicks = of(Step::ClickIntoRow), tabs = of(Step::Tab);
    const Tally updateClicks = of(Step::ClickOnUpdate), enters = of(Step::Enter), spaces = of(Step::Space);
    const unsigned presses = updateClicks.asked + enters.asked + spaces.asked;
    std::printf(
        "%u random actions of %u, seed %u: focus arrivals %u from %u clicks into a row and %u from %u "
        "Tabs; presses of an enabled Update %u by clicks on it, %u by Enter and %u by Space, %u of "
        "them conversions\n",
        done, actions, seed, clicks.focusArrivals, clicks.asked, tabs.focusArrivals, tabs.asked,
        updateClicks.asked, enters.asked, spaces.asked, conversions);
    // Each press of an enabled Update is checked as it happens. The rules hold trivially when nothing
    // else arrives: the focus arrivals by each kind of action must reach a floor, once it was asked
    // for often enough to judge. The floors are about half of what a run usually brings: a click
    // into the row that has the focus brings no arrival, and Tab from the last field goes on to
    // the buttons.
    constexpr unsigned kEnoughToJudge = 20;
    const auto expectFloor = [&](const Tally& from, unsigned parts, const char* what) {
        if (from.asked >= kEnoughToJudge)
            EXPECT_GE(from.focusArrivals * parts, from.asked)
                << "too few focus arrivals by " << what << ": " << from.focusArrivals << " from "
                << from.asked << ", where the floor is 1 in " << parts;
    };
    expectFloor(clicks, 2, "a click into a row");
    expectFloor(tabs, 4, "Tab or Shift+Tab");
    if (presses >= kEnoughToJudge)
        EXPECT_GE(conversions * 2, presses)
            << "too few presses of Update converted: the floor is half of them";
    if (done < actions && !testing::Test::HasFailure())
        ADD_FAILURE() << "the time limit of " << seconds << " s (KALVOR_SOAK_SECONDS)"
                      << (limitMs == seconds * 1000 ? "" : ", " + std::to_string(limitMs / 1000) + " s here,")
                      << " ended the run after " << done << " of " << actions << " actions";
}

} // namespace
