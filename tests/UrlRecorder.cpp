// Stands in for the web browser in the tests: the shell starts it to open an
// address, and it appends its arguments to the file named by the first one.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    FILE* log = _wfopen(argv[1], L"a");
    if (!log)
        return 1;
    for (int i = 2; i < argc; ++i)
        std::fprintf(log, "%ls\n", argv[i]);
    std::fclose(log);
    return 0;
}
