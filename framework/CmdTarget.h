// The root of every class that receives messages through a message map.
#pragma once

#include "MessageMap.h"

class CCmdTarget
{
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the handler mapped to WM_COMMAND with this notification code and id;
    // false when the maps have none.
    virtual bool OnCmdMsg(UINT notifyCode, UINT id, WPARAM wParam, LPARAM lParam);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    // The first entry, most derived map first, for this message (and, for
    // WM_COMMAND, this notification code and id); nullptr when none.
    const MessageMapEntry* FindMessageEntry(UINT message, UINT notifyCode, UINT id) const;
};
