#include "Shell.h"

#include "Export.h"

#include <shellapi.h>

HINSTANCE AfxShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                          int showCommand)
{
    // From the system folder only, never from the program's or the current one; a second
    // click gets the module already loaded. (Windows 7 without its loader update refuses
    // that flag; there SHELL32, a known DLL, comes from the system folder anyway.) It is
    // never freed, as an imported DLL would not be: the shell may keep threads of its own.
    HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell && ::GetLastError() == ERROR_INVALID_PARAMETER)
        shell = ::LoadLibraryW(L"shell32.dll");
    const auto shellExecute = AfxGetExport<decltype(::ShellExecuteW)>(shell, "ShellExecuteW");
    if (!shellExecute)
        return reinterpret_cast<HINSTANCE>(SE_ERR_DLLNOTFOUND);
    return shellExecute(owner, verb, file, parameters, directory, showCommand);
}
