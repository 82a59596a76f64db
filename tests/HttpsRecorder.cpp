#include "HttpsRecorder.h"

#include "Bounds.h"
#include "KalvorConfig.h"
#include "TestFolder.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{

const wchar_t* const kHandlerKey = L"Software\\Classes\\https\\shell\\open\\command";

bool SetHandler(const std::wstring& command)
{
    return ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, REG_SZ, command.c_str(),
                             static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

HttpsRecorder::HttpsRecorder() : m_log(FolderOfThisProgram() + L"opened-addresses.txt")
{
    ::DeleteFileW(m_log.c_str());
    wchar_t saved[1024] = {};
    DWORD bytes = sizeof(saved);
    m_hadHandler = ::RegGetValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, RRF_RT_REG_SZ, nullptr, saved,
                                  &bytes) == ERROR_SUCCESS;
    m_savedHandler = saved;
    m_installed = SetHandler(L"\"" + FolderOfThisProgram() + L"url_recorder.exe\" \"" + m_log + L"\" \"%1\"");
}

HttpsRecorder::~HttpsRecorder()
{
    if (m_hadHandler)
        SetHandler(m_savedHandler);
    else
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr);
    ::DeleteFileW(m_log.c_str());
}

std::string HttpsRecorder::Log() const
{
    // By its wide name: the folder may have a name that no narrow code page can spell.
    FILE* log = _wfopen(m_log.c_str(), L"r");
    if (!log)
        return {};
    std::string all;
    char chunk[256];
    while (const std::size_t read = std::fread(chunk, 1, sizeof(chunk), log))
        all.append(chunk, read);
    std::fclose(log);
    return all;
}

std::string HttpsRecorder::OnePublisherPageOpening()
{
    const std::wstring url = KALVOR_PUBLISHER_URL; // plain ASCII, checked by the build
    // The browser's window shown as a user expects: SW_SHOWNORMAL.
    return std::string(url.begin(), url.end()) + " (show state " + std::to_string(SW_SHOWNORMAL) + ")\n";
}

std::string HttpsRecorder::OpenedAddresses() const
{
    const DWORD start = ::GetTickCount();
    std::string first;
    if (!Await([&] { return !(first = Log()).empty(); }, kStepMs))
        return first;
    // A second opening from the same click would come about as late as the first did: watch
    // for one as long again, two seconds at least on this machine.
    const DWORD firstTook = (::GetTickCount() - start) / Slowdown();
    std::string all = first;
    Await([&] { return (all = Log()) != first; }, std::max<DWORD>(firstTook, 2000));
    return all;
}
