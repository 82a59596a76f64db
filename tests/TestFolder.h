// Where the running test program lies: the programs and files built beside it are found there.
#pragma once

#include <windows.h>

#include <string>

// The folder of this process's executable, with a trailing backslash.
inline std::wstring FolderOfThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program = path;
    return program.substr(0, program.find_last_of(L'\\') + 1);
}
