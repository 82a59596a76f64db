// Small helpers that the Windows tests share.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A window's whole text, however long; also a control's of another process (WM_GETTEXT).
inline std::wstring WindowText(HWND window)
{
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// A text as a failure message shows it: printable ASCII kept, anything else as '?'.
inline std::string PrintableAscii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

// The lParam of a WM_KEYDOWN or WM_KEYUP message for one press of `virtualKey`, as the keyboard
// gives it: a repeat count of 1, the key's scan code, and for a release its previous state and
// the transition.
inline LPARAM KeyMessageLParam(UINT virtualKey, bool release)
{
    const ULONG_PTR scanCode = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    return static_cast<LPARAM>(1u | (scanCode << 16) | (release ? 0xC0000000u : 0u));
}

// A hook on this thread's messages for as long as it lives, so that no early return of a test
// leaves it behind; the test fails when the system refuses it. (A hook procedure has no context:
// it reaches what it counts through a variable of its own file.)
class ThreadHook
{
public:
    ThreadHook(int type, HOOKPROC procedure)
        : m_hook(::SetWindowsHookExW(type, procedure, nullptr, ::GetCurrentThreadId()))
    {
        EXPECT_NE(m_hook, nullptr) << "the system refused the hook: error " << ::GetLastError();
    }
    ~ThreadHook()
    {
        if (m_hook)
            ::UnhookWindowsHookEx(m_hook);
    }
    ThreadHook(const ThreadHook&) = delete;
    ThreadHook& operator=(const ThreadHook&) = delete;

    bool IsInstalled() const { return m_hook != nullptr; }

private:
    const HHOOK m_hook;
};

// The whole number in the environment variable `name`, or `fallback` when it is not set.
inline long NumberFromEnvironment(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : fallback;
}

// Names each case of a parameterised test by its parameter's `name`.
struct ByName
{
    template <class Parameter> std::string operator()(const testing::TestParamInfo<Parameter>& info) const
    {
        return info.param.name;
    }
};

// The ways a user ends the dialog, for any driver that can click a control, press a key and
// close the dialog's window: every test of the endings runs this one list.
template <class Driver> struct Ending
{
    const char* name;
    void (*end)(Driver&);
};

template <class Driver> std::vector<Ending<Driver>> Endings()
{
    return {{"ExitButton", [](Driver& d) { d.Click(IDCANCEL); }},
            {"Escape", [](Driver& d) { d.Press(VK_ESCAPE); }},
            {"CloseBox", [](Driver& d) { d.Close(); }}};
}
