// Message maps: lookup order, chaining to the base map, and what stays unhandled.
#include "DialogEx.h"
#include "HelpCountingApp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

class Base : public CCmdTarget
{
public:
    std::string log;
    void OnFirst() { log += "base-first "; }
    void OnSecond() { log += "base-second "; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Base, CCmdTarget)
ON_BN_CLICKED(1, &Base::OnFirst)
ON_EN_SETFOCUS(2, &Base::OnSecond)
END_MESSAGE_MAP()

class Derived : public Base
{
public:
    void OnFirstAgain() { log += "derived-first "; }
    void OnLink() { log += "link "; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Derived, Base)
ON_BN_CLICKED(1, &Derived::OnFirstAgain)
ON_STN_CLICKED(3, &Derived::OnLink)
END_MESSAGE_MAP()

TEST(MessageMapTest, TheMostDerivedEntryWinsAndTheBaseMapAnswersTheRest)
{
    Derived target;
    EXPECT_TRUE(target.OnCmdMsg(BN_CLICKED, 1, 0, 0));
    EXPECT_TRUE(target.OnCmdMsg(EN_SETFOCUS, 2, 0, 0));
    EXPECT_TRUE(target.OnCmdMsg(STN_CLICKED, 3, 0, 0));
    EXPECT_EQ(target.log, "derived-first base-second link ");
}

TEST(MessageMapTest, ACommandMatchesOnlyItsOwnNotificationCodeAndId)
{
    Derived target;
    EXPECT_FALSE(target.OnCmdMsg(EN_KILLFOCUS, 2, 0, 0));
    EXPECT_FALSE(target.OnCmdMsg(BN_CLICKED, 2, 0, 0));
    EXPECT_FALSE(target.OnCmdMsg(BN_CLICKED, 4, 0, 0));
    EXPECT_EQ(target.log, "");
}

// A dialog passes the commands its maps leave unhandled to the application object.
TEST(MessageMapTest, ADialogRoutesUnhandledCommandsToTheApplication)
{
    class Dialog : public CDialogEx
    {
    public:
        Dialog() : CDialogEx(0) {}
    } dialog;

    EXPECT_FALSE(dialog.OnCmdMsg(0, ID_HELP, 0, 0)) << "no application object yet";
    HelpCountingApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_TRUE(dialog.OnCmdMsg(0, ID_HELP, 0, 0));
    EXPECT_FALSE(dialog.OnCmdMsg(BN_CLICKED, 1, 0, 0));
    EXPECT_EQ(app.helpRequests, 1);
}

// A window whose handler takes only the key 'a' without Alt.
class SysCharWindow : public CWnd
{
public:
    bool OnSysChar(UINT character, UINT flags) { return character == 'a' && !(flags & KF_ALTDOWN); }
    bool Handles(WPARAM character, LPARAM flags)
    {
        LRESULT result = -1;
        return OnWndMsg(WM_SYSCHAR, character, flags, result);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SysCharWindow, CWnd)
ON_WM_SYSCHAR()
END_MESSAGE_MAP()

// A handler may leave its message to the system's default handling.
TEST(MessageMapTest, AHandlerCanLeaveItsMessageToTheSystem)
{
    SysCharWindow window;
    EXPECT_TRUE(window.Handles('a', 0));
    EXPECT_FALSE(window.Handles('b', 0));
    EXPECT_FALSE(window.Handles('a', MAKELPARAM(0, KF_ALTDOWN)));
}

// Records the messages it receives, in order, in the vector its user data points to.
LRESULT CALLBACK RecordMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (auto* seen = reinterpret_cast<std::vector<UINT>*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        seen->push_back(message);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Every message posted before the quit reaches its window, keys translated into characters;
// then Run returns the quit's exit code.
TEST(WinAppTest, RunDeliversMessagesUntilQuitAndReturnsItsExitCode)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &RecordMessage;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KalvorRunTest";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                          nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    std::vector<UINT> seen;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));

    HelpCountingApp app;
    ::PostMessageW(window, WM_USER, 0, 0);
    ::PostMessageW(window, WM_KEYDOWN, 'A', KeyMessageLParam('A', false));
    ::PostQuitMessage(7);
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_CHAR}));

    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
    ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace
