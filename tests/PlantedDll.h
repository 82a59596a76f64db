// A DLL that a web page could have dropped beside Kalvor.exe in the Downloads folder,
// under a name that no other DLL has. Should any process load it, it signals this event.
#pragma once

inline constexpr wchar_t kPlantedDllRanEvent[] = L"KalvorPlantedDllRan";
