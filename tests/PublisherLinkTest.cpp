// A click on the publisher line asks the shell to open the configured address.
#include "DialogDriver.h"
#include "HttpsRecorder.h"
#include "resource.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(PublisherLinkTest, ClickOpensThePublisherPageAndChangesNothingInTheDialog)
{
    HttpsRecorder shell;
    ASSERT_TRUE(shell.IsInstalled());
    DialogDriver::Run([](DialogDriver& d) {
        d.Click(IDC_REIWA_YEAR);
        d.Press(VK_RETURN);
        const std::wstring western = d.Text(IDC_WESTERN_YEAR);

        d.Click(IDC_PUBLISHER_LINK);

        EXPECT_EQ(d.Text(IDC_WESTERN_YEAR), western);
        EXPECT_EQ(d.MarkedRow(), 1);
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.HasEnded());
    });
    EXPECT_EQ(shell.OpenedAddresses(), HttpsRecorder::OnePublisherPageOpening());
}

} // namespace
