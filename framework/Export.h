// A function that a DLL exports, looked up at run time rather than imported: for a DLL
// loaded on demand, or a function that older versions of Windows lack.
#pragma once

#include <windows.h>

// The export `name` of `module` as the function type it has, which the caller names;
// nullptr when the module is null or lacks it.
template <class Function> Function* AfxGetExport(HMODULE module, const char* name)
{
    const FARPROC found = module ? ::GetProcAddress(module, name) : nullptr;
    // Through void (*)() as the language allows: a function pointer of one type to another.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(found));
}
