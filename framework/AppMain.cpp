#include "Export.h"
#include "WinApp.h"

namespace
{

// A DLL that any code of the process loads by bare name comes from the system folder only:
// never from the program's own folder, where a downloaded file may wait beside it, nor from
// the current one. Looked up, not imported: Windows 7 without its loader update (KB2533623)
// lacks the call, and there the program starts as before, with the system's default search.
void LoadDllsFromTheSystemFolderOnly()
{
    using SetDefaultDllDirectoriesFunction = BOOL WINAPI(DWORD);
    if (const auto setDefaultDllDirectories = AfxGetExport<SetDefaultDllDirectoriesFunction>(
            ::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace

// The program's entry point: everything the program does starts from its application object.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    LoadDllsFromTheSystemFolderOnly();
    CWinApp* app = AfxGetApp();
    if (!app || !app->InitInstance())
        return 0;
    return app->Run();
}
