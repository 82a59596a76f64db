// A click on the publisher line asks the shell to open the configured address.
// The user's https handler is pointed at a recorder, so no browser starts.
#include "DialogDriver.h"
#include "KalvorConfig.h"
#include "resource.h"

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
        const std::wstring command = L"\"" + ThisFolder() + L"url_recorder.exe\" \"" + m_log + L"\" \"%1\"";
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kHandlerKey, nullptr, REG_SZ, command.c_str(),
                                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    void TearDown() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\https");
        ::DeleteFileW(m_log.c_str());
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
