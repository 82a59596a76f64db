// The planted DLL: all it does, once loaded, is say so.
#include "PlantedDll.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (const HANDLE ran = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, kPlantedDllRanEvent))
        {
            ::SetEvent(ran);
            ::CloseHandle(ran);
        }
    }
    return TRUE;
}
