// A click on the publisher line asks the shell to open the configured address.
// The system's https handler is pointed at a recorder for the test, so no browser
// starts. (Wine's shell reads the machine's handler, not a per-user one.)
#include "DialogDriver.h"
#include "KalvorConfig.h"
#include "resource.h"

#include <cwchar>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

std::wstring ThisFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

class PublisherLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ::DeleteFileW(m_log.c_str());
        DWORD bytes = sizeof(m_savedHandler);
        m_hadHandler = ::RegGetValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, RRF_RT_REG_SZ, nullptr,
                                      m_savedHandler, &bytes) == ERROR_SUCCESS;
        const std::wstring command = L"\"" + ThisFolder() + L"url_recorder.exe\" \"" + m_log + L"\" \"%1\"";
        ASSERT_EQ(SetHandler(command.c_str()), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        if (m_hadHandler)
            SetHandler(m_savedHandler);
        else
            ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr);
        ::DeleteFileW(m_log.c_str());
    }

    static LSTATUS SetHandler(const wchar_t* command)
    {
        return ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, REG_SZ, command,
                                 static_cast<DWORD>((std::wcslen(command) + 1) * sizeof(wchar_t)));
    }

    // What the recorder was asked to open, once it has run (the shell starts it asynchronously).
    std::string OpenedAddresses() const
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

    static constexpr const wchar_t* kHandlerKey = L"Software\\Classes\\https\\shell\\open\\command";
    const std::wstring m_log = ThisFolder() + L"opened-addresses.txt";
    wchar_t m_savedHandler[1024] = {};
    bool m_hadHandler = false;
};

TEST_F(PublisherLinkTest, ClickOpensThePublisherPageAndChangesNothingInTheDialog)
{
    DialogDriver::Run([](DialogDriver& d) {
        d.Focus(IDC_REIWA_YEAR);
        d.Press(VK_RETURN);
        const std::wstring western = d.Text(IDC_WESTERN_YEAR);

        d.Click(IDC_PUBLISHER_LINK);

        EXPECT_EQ(d.Text(IDC_WESTERN_YEAR), western);
        EXPECT_EQ(d.MarkedRow(), 1);
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.HasEnded());
    });
    const std::wstring wideUrl = KALVOR_PUBLISHER_URL;
    EXPECT_EQ(OpenedAddresses(), std::string(wideUrl.begin(), wideUrl.end()) + "\n");
}

} // namespace
