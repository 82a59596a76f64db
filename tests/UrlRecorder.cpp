// Stands in for the web browser in the tests: the shell starts it to open an
// address, and it appends its arguments to the file named by the first one, each
// with the show state it was started with (a browser started hidden shows no window).
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    FILE* log = _wfopen(argv[1], L"a");
    if (!log)
        return 1;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    // -1: no show state was given, and the program shows its window as it would.
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    for (int i = 2; i < argc; ++i)
        std::fprintf(log, "%ls (show state %d)\n", argv[i], show);
    std::fclose(log);
    return 0;
}
