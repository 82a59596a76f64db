// Static message maps: each class that handles window messages keeps a table of
// (message, notification code, control id) -> member handler, chained to its base
// class's table. Lookup walks from the most derived table to the root.
#pragma once

#include <windows.h>

#include <type_traits>

class CCmdTarget;

// Calls one handler: unpacks the message parameters the handler takes and packs its result.
// Returns whether the handler handled the message; false leaves it to the system's default handling.
using MessageInvoker = bool (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct MessageMapEntry
{
    UINT message;          // WM_xxx
    UINT notifyCode;       // WM_COMMAND only: BN_CLICKED, EN_SETFOCUS, ...; 0 for a plain command
    UINT id;               // WM_COMMAND only: the control or command identifier
    MessageInvoker invoke; // nullptr marks the end of the table
};

struct MessageMap
{
    const MessageMap* (*base)(); // the base class's map; nullptr at the root
    const MessageMapEntry* entries;
};

namespace MessageInvokers
{

template <class Class, class Member> constexpr bool HandlerOf = false;
template <class Class, class Result, class Owner, class... Parameters>
constexpr bool HandlerOf<Class, Result (Owner::*)(Parameters...)> = std::is_base_of_v<Owner, Class>;

// void OnXxx()
template <class Class, auto Handler> bool Void(CCmdTarget& target, WPARAM, LPARAM, LRESULT& result)
{
    static_assert(HandlerOf<Class, decltype(Handler)>,
                  "the handler must be a member of the class or its bases");
    (static_cast<Class&>(target).*Handler)();
    result = 0;
    return true;
}

// HANDLE-like OnXxx(): the handle is the message's result.
template <class Class, auto Handler> bool Handle(CCmdTarget& target, WPARAM, LPARAM, LRESULT& result)
{
    static_assert(HandlerOf<Class, decltype(Handler)>,
                  "the handler must be a member of the class or its bases");
    result = reinterpret_cast<LRESULT>((static_cast<Class&>(target).*Handler)());
    return true;
}

// BOOL OnHelpInfo(HELPINFO*): WM_HELP.
template <class Class, auto Handler> bool HelpInfo(CCmdTarget& target, WPARAM, LPARAM lParam, LRESULT& result)
{
    static_assert(HandlerOf<Class, decltype(Handler)>,
                  "the handler must be a member of the class or its bases");
    result = (static_cast<Class&>(target).*Handler)(reinterpret_cast<HELPINFO*>(lParam));
    return true;
}

// bool OnSysChar(UINT character, UINT flags): WM_SYSCHAR, with the key's flags (KF_ALTDOWN, ...)
// from the high word of lParam. false leaves the key to the system.
template <class Class, auto Handler>
bool SysChar(CCmdTarget& target, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    static_assert(HandlerOf<Class, decltype(Handler)>,
                  "the handler must be a member of the class or its bases");
    result = 0;
    return (static_cast<Class&>(target).*Handler)(static_cast<UINT>(wParam), HIWORD(lParam));
}

} // namespace MessageInvokers

// clang-format off
// In the class body.
#define DECLARE_MESSAGE_MAP()                                                     \
protected:                                                                        \
    static const MessageMap* GetThisMessageMap();                                 \
    const MessageMap* GetMessageMap() const override;

// In one source file, around the entries.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
    const MessageMap* theClass::GetMessageMap() const                             \
    {                                                                             \
        return GetThisMessageMap();                                               \
    }                                                                             \
    const MessageMap* theClass::GetThisMessageMap()                               \
    {                                                                             \
        using ThisClass = theClass;                                               \
        using TheBaseClass = baseClass;                                           \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                         \
            {0, 0, 0, nullptr}};                                                  \
        static const MessageMap messageMap = {&TheBaseClass::GetThisMessageMap,   \
                                              entries};                           \
        return &messageMap;                                                       \
    }

#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, &MessageInvokers::Void<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, &MessageInvokers::Handle<ThisClass, &ThisClass::OnQueryDragIcon>},
#define ON_WM_HELPINFO() \
    {WM_HELP, 0, 0, &MessageInvokers::HelpInfo<ThisClass, &ThisClass::OnHelpInfo>},
#define ON_WM_SYSCHAR() \
    {WM_SYSCHAR, 0, 0, &MessageInvokers::SysChar<ThisClass, &ThisClass::OnSysChar>},
#define ON_CONTROL(code, id, handler) \
    {WM_COMMAND, code, id, &MessageInvokers::Void<ThisClass, handler>},
#define ON_COMMAND(id, handler) ON_CONTROL(0, id, handler)
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_EN_SETFOCUS(id, handler) ON_CONTROL(EN_SETFOCUS, id, handler)
#define ON_STN_CLICKED(id, handler) ON_CONTROL(STN_CLICKED, id, handler)
// clang-format on
