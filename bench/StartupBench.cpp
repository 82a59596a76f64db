// Starts two programs alternately, many times, and reports for every run the time
// from process creation until its dialog is shown, filled and idle, and the
// process's peak memory. Prints CSV in UTF-8: program,run,startup_ms,peak_working_set_kib,peak_private_kib
//
//   startup_bench RUNS PROGRAM...
#include "KalvorWindow.h"
#include "resource.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <psapi.h>
#include <string>

namespace
{

struct Sample
{
    double startupMs;
    SIZE_T peakWorkingSet;
    SIZE_T peakPrivate;
};

// The last row written at start-up is the Showa field.
bool IsFilled(HWND dialog)
{
    wchar_t text[16] = {};
    ::SendDlgItemMessageW(dialog, IDC_SHOWA_YEAR, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
    return text[0] != 0 && ::IsWindowVisible(dialog);
}

bool Measure(const wchar_t* program, Sample& sample)
{
    LARGE_INTEGER frequency, start, ready;
    ::QueryPerformanceFrequency(&frequency);
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    // Idle means the modal loop waits for input: the dialog has been created, filled and shown.
    ::WaitForInputIdle(process.hProcess, 30000);
    HWND dialog = nullptr;
    const auto shownAndFilled = [&] {
        dialog = FindDialogOfProcess(process.dwProcessId, L"" KALVOR_DIALOG_CAPTION);
        return dialog && IsFilled(dialog);
    };
    for (int polls = 0; polls < 30000 && !shownAndFilled(); ++polls)
        ::Sleep(1);
    ::QueryPerformanceCounter(&ready);
    sample.startupMs = 1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) /
                       static_cast<double>(frequency.QuadPart);

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory));
    sample.peakWorkingSet = memory.PeakWorkingSetSize;
    sample.peakPrivate = memory.PeakPagefileUsage;

    if (dialog)
        ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    const bool ended = ::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended)
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return dialog && ended;
}

// A path as UTF-8, whatever the code page: the C library's %ls stops at the first character that
// the code page lacks, as in a checkout whose path is Japanese.
std::string Utf8(const wchar_t* text)
{
    // With the terminator, which the string then drops.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.pop_back();
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: startup_bench RUNS PROGRAM...\n");
        return 2;
    }
    const int runs = ::_wtoi(argv[1]);
    std::printf("program,run,startup_ms,peak_working_set_kib,peak_private_kib\n");
    for (int run = 0; run < runs; ++run)
    {
        // Alternate which program goes first, so that neither always starts on a warmer system.
        for (int i = 0; i < argc - 2; ++i)
        {
            const int index = 2 + (run % 2 ? argc - 3 - i : i);
            Sample sample{};
            if (!Measure(argv[index], sample))
            {
                std::fprintf(stderr, "run %d of %s failed\n", run, Utf8(argv[index]).c_str());
                return 1;
            }
            std::printf("%s,%d,%.3f,%zu,%zu\n", Utf8(argv[index]).c_str(), run, sample.startupMs,
                        sample.peakWorkingSet / 1024, sample.peakPrivate / 1024);
        }
    }
    return 0;
}
