// Keyboard and mouse input as a user gives it: handed to the system (SendInput), which routes
// each key to the window with the keyboard focus and each click to the window under the
// pointer, as it does the real keyboard's and mouse's.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace Input
{

// Each returns whether the system took all of it.

// A key pressed and released, with the modifier keys held down around it.
bool Press(WORD virtualKey, std::initializer_list<WORD> modifiers = {});

// Characters typed, each as a key press of its own, whatever the keyboard layout.
bool Type(const std::wstring& characters);

// A left click at a point of the screen.
bool ClickAt(POINT screen);

// Clicks windows where the screen shows them. A user's next click comes seconds later, a
// test's within milliseconds: successive clicks of one mouse alternate between two points
// further apart than a double click allows, so that each is a click of its own.
class Mouse
{
public:
    // A left click on `window`, at `point` of its client area, else at its middle. False, and
    // no click, when the window is not on the screen to be clicked (hidden, or in a minimised
    // window); false too when the system refused the click.
    bool Click(HWND window, std::optional<POINT> point = std::nullopt);

private:
    unsigned m_clicks = 0;
};

} // namespace Input
