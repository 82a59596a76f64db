#include "Input.h"

#include <iterator>
#include <vector>

namespace
{

INPUT Key(WORD virtualKey, DWORD flags = 0)
{
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = virtualKey;
    key.ki.dwFlags = flags;
    return key;
}

// A key press of a character: the system turns it into WM_CHAR.
INPUT CharacterKey(wchar_t character, DWORD flags)
{
    INPUT key = Key(0, KEYEVENTF_UNICODE | flags);
    key.ki.wScan = character;
    return key;
}

// The middle of pixel `pixel` on a screen `size` pixels wide, in SendInput's 0-65535 scale.
LONG Normalised(LONG pixel, int size)
{
    return static_cast<LONG>((2 * pixel + 1) * 65536LL / (2 * size));
}

bool Send(std::vector<INPUT> inputs)
{
    const UINT count = static_cast<UINT>(inputs.size());
    return ::SendInput(count, inputs.data(), sizeof(INPUT)) == count;
}

} // namespace

namespace Input
{

bool Press(WORD virtualKey, std::initializer_list<WORD> modifiers)
{
    std::vector<INPUT> keys;
    for (WORD modifier : modifiers)
        keys.push_back(Key(modifier));
    keys.push_back(Key(virtualKey));
    keys.push_back(Key(virtualKey, KEYEVENTF_KEYUP));
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
        keys.push_back(Key(*modifier, KEYEVENTF_KEYUP));
    return Send(keys);
}

bool Type(const std::wstring& characters)
{
    std::vector<INPUT> keys;
    for (wchar_t c : characters)
    {
        keys.push_back(CharacterKey(c, 0));
        keys.push_back(CharacterKey(c, KEYEVENTF_KEYUP));
    }
    return keys.empty() || Send(keys);
}

bool ClickAt(POINT screen)
{
    std::vector<INPUT> mouse(3);
    for (INPUT& input : mouse)
        input.type = INPUT_MOUSE;
    mouse[0].mi.dx = Normalised(screen.x, ::GetSystemMetrics(SM_CXSCREEN));
    mouse[0].mi.dy = Normalised(screen.y, ::GetSystemMetrics(SM_CYSCREEN));
    mouse[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    mouse[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    mouse[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return Send(mouse);
}

bool Mouse::Click(HWND window, std::optional<POINT> point)
{
    if (!::IsWindowVisible(window) || ::IsIconic(::GetAncestor(window, GA_ROOT)))
        return false;
    POINT screen = point.value_or(POINT{});
    if (!point)
    {
        RECT client{};
        ::GetClientRect(window, &client);
        screen = {client.right / 2, client.bottom / 2};
    }
    ::ClientToScreen(window, &screen);
    if (m_clicks++ % 2)
        screen.x += ::GetSystemMetrics(SM_CXDOUBLECLK) + 1;
    return ClickAt(screen);
}

} // namespace Input
