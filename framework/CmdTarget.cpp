/*
 * Finds handlers in static tables chained from derived class to base, starting at the object's own
 * map through the virtual GetMessageMap, and runs a command's handler through its entry.
 */
#include "CmdTarget.h"

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    // The root has only the end mark, and its null base stops the walk.
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap messageMap = {nullptr, entries};
    return &messageMap;
}

const MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT notifyCode, UINT id) const
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
    {
        for (const MessageMapEntry* entry = map->entries; entry->invoke; ++entry)
        {
            if (entry->message != message)
                continue;
            // Other messages match by number alone, whatever code and id the caller passes.
            if (message != WM_COMMAND || (entry->notifyCode == notifyCode && entry->id == id))
                return entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT notifyCode, UINT id, WPARAM wParam, LPARAM lParam)
{
    const MessageMapEntry* entry = FindMessageEntry(WM_COMMAND, notifyCode, id);
    LRESULT ignored = 0;
    return entry && entry->invoke(*this, wParam, lParam, ignored);
}
