#include "HttpsRecorder.h"

#include <fstream>

namespace
{

const wchar_t* const kHandlerKey = L"Software\\Classes\\https\\shell\\open\\command";

std::wstring ThisFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool SetHandler(const std::wstring& command)
{
    return ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, REG_SZ, command.c_str(),
                             static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

HttpsRecorder::HttpsRecorder() : m_log(ThisFolder() + L"opened-addresses.txt")
{
    ::DeleteFileW(m_log.c_str());
    wchar_t saved[1024] = {};
    DWORD bytes = sizeof(saved);
    m_hadHandler = ::RegGetValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, RRF_RT_REG_SZ, nullptr, saved,
                                  &bytes) == ERROR_SUCCESS;
    m_savedHandler = saved;
    m_installed = SetHandler(L"\"" + ThisFolder() + L"url_recorder.exe\" \"" + m_log + L"\" \"%1\"");
}

HttpsRecorder::~HttpsRecorder()
{
    if (m_hadHandler)
        SetHandler(m_savedHandler);
    else
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr);
    ::DeleteFileW(m_log.c_str());
}

std::string HttpsRecorder::OpenedAddresses() const
{
    for (int waited = 0; waited < 300; ++waited)
    {
        std::ifstream log(std::string(m_log.begin(), m_log.end()));
        std::string line, all;
        while (std::getline(log, line))
            all += line + "\n";
        if (!all.empty())
            return all;
        ::Sleep(100);
    }
    return {};
}
