// Keeps the Wine session's desktop up from before its first test until the session ends.
//
// Wine starts the desktop's process for the first program that makes a window, waits only ten
// seconds for it, and ends it soon after the last program that used it: every test program would
// start it anew, and where the tests run emulated, with the machine busy, ten seconds are sometimes too
// few, so that all the windows of that program fail. This program starts a copy of itself that
// holds a hidden window, which no input reaches, for the rest of the session (the session's end
// ends it), and returns 0 once that window exists. A copy whose window fails is replaced.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const wchar_t* const kReadyEvent = L"KalvorSessionDesktopReady";
const wchar_t* const kHoldArgument = L"--hold";
const int kAttempts = 3;

// How long one copy may take to make its window on this machine, widened as every bound of the
// tests is (KALVOR_SLOWDOWN).
DWORD CopyBoundMs()
{
    const wchar_t* slowdown = _wgetenv(L"KALVOR_SLOWDOWN");
    const long factor = slowdown ? std::wcstol(slowdown, nullptr, 10) : 1;
    return 30000 * static_cast<DWORD>(factor > 1 ? factor : 1);
}

int Hold()
{
    const HWND window = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (!window)
    {
        // Its exit code tells the starter why (CreateWindowEx's error).
        const DWORD error = ::GetLastError();
        return error ? static_cast<int>(error) : 1;
    }
    if (const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, kReadyEvent))
        ::SetEvent(ready);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == kHoldArgument)
        return Hold();

    const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, kReadyEvent);
    if (!ready)
    {
        std::fprintf(stderr, "cannot make the event the desktop's holder signals: error %lu\n",
                     ::GetLastError());
        return 1;
    }
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (int attempt = 1; attempt <= kAttempts; ++attempt)
    {
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + kHoldArgument;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION copy{};
        if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                              nullptr, &startup, &copy))
        {
            std::fprintf(stderr, "cannot start the desktop's holder: error %lu\n", ::GetLastError());
            return 1;
        }
        const HANDLE waited[] = {ready, copy.hProcess};
        const DWORD bound = CopyBoundMs();
        const DWORD woke = ::WaitForMultipleObjects(2, waited, FALSE, bound);
        ::CloseHandle(copy.hThread);
        if (woke == WAIT_OBJECT_0)
        {
            ::CloseHandle(copy.hProcess);
            std::printf("the session's desktop is up, held by process %lu\n", copy.dwProcessId);
            return 0;
        }
        // Its window failed, or it took too long: it makes way for another.
        DWORD exitCode = 0;
        if (woke == WAIT_OBJECT_0 + 1 && ::GetExitCodeProcess(copy.hProcess, &exitCode))
            std::printf("attempt %d: the desktop's holder ended without a window (exit code %lu)\n", attempt,
                        exitCode);
        else if (woke == WAIT_TIMEOUT)
            std::printf("attempt %d: the desktop's holder made no window within %lu s\n", attempt,
                        bound / 1000);
        else
            std::printf("attempt %d: waiting for the desktop's holder failed (error %lu)\n", attempt,
                        ::GetLastError());
        ::TerminateProcess(copy.hProcess, 1);
        ::CloseHandle(copy.hProcess);
    }
    std::fprintf(stderr, "the session's desktop did not come up: no holder made its window in %d attempts\n",
                 kAttempts);
    return 1;
}
