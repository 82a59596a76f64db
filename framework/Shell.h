// The shell, loaded at its first use rather than when the program starts: most
// runs never need it, and importing it costs every start its memory.
#pragma once

#include <windows.h>

// Opens `file` with `verb` as ShellExecuteW does and returns its result; when the
// shell cannot be loaded, returns a value of 32 or less, as any failure does.
HINSTANCE AfxShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                          int showCommand);
