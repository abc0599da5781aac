// The retry step's host rotation per retry group and the bad-host table.
#include "tests/launcher/update/UpdateFixture.h"

#include <algorithm>

namespace qxtest {
namespace {

class RetryRules : public UpdateRunTest {
protected:
    void SetUp() override {
        UpdateRunTest::SetUp();
        platform::net::SetInternetConnectedForTest(true);
    }
};

TEST_F(RetryRules, EachGroupRotatesItsOwnList) {
    struct Case {
        int32_t retryState;
        int32_t start;
        int32_t channels;
        int32_t urls;
        int32_t next;
    } cases[] = {
        {1, 0, 5, 0, 5}, {1, 5, 5, 0, 0}, {2, 7, 3, 0, 0},  // groups 1 and 2: + channels, mod 10
        {4, 1, 3, 3, 1}, {4, 2, 2, 5, 4}, {4, 2, 5, 0, 2},  // group 4: mod the URL count (0: kept)
        {7, 0, 5, 0, 2}, {7, 1, 5, 0, 4}, {8, 8, 5, 0, 0}, {8, 9, 5, 0, 2},  // half, halves to even
    };
    for (const auto& c : cases) {
        const int group = frmUpdate::GroupOfState(c.retryState);
        frmUpdate::HostStart.fill(0);
        frmUpdate::HostStart[group] = c.start;
        frmUpdate::ChannelsStarted = c.channels;
        frmUpdate::UrlNum = c.urls;
        frmUpdate::RetryCount = 1;
        frmUpdate::ProcType = c.retryState;
        frmUpdate::ChangeProcType(11);  // the retry group comes from the failing state
        EXPECT_EQ(frmUpdate::RetryProcType, c.retryState);
        frmUpdate::ReTryDownload();
        EXPECT_EQ(frmUpdate::HostStart[group], c.next) << "state " << c.retryState << " start " << c.start;
        EXPECT_EQ(frmUpdate::ProcType, c.retryState);
    }
    // States 5 and 6 retry the package, 9 the room list.
    frmUpdate::ProcType = 5;
    frmUpdate::ChangeProcType(11);
    EXPECT_EQ(frmUpdate::RetryProcType, 4);
    frmUpdate::ProcType = 9;
    frmUpdate::ChangeProcType(11);
    EXPECT_EQ(frmUpdate::RetryProcType, 8);
}

TEST_F(RetryRules, TenthRetryOrOfflineStopsTheRun) {
    frmUpdate::UpdateError = 0;
    frmUpdate::RetryCount = 9;
    frmUpdate::ProcType = 2;
    frmUpdate::ChangeProcType(11);
    frmUpdate::ReTryDownload();
    EXPECT_EQ(frmUpdate::ProcType, 12);
    EXPECT_EQ(frmUpdate::UpdateError, kErrorRetryLimit);

    frmUpdate::UpdateError = 0;
    frmUpdate::RetryCount = 0;
    platform::net::SetInternetConnectedForTest(false);
    frmUpdate::ProcType = 2;
    frmUpdate::ChangeProcType(11);
    frmUpdate::ReTryDownload();
    EXPECT_EQ(frmUpdate::ProcType, 12);
    EXPECT_EQ(frmUpdate::UpdateError, kErrorOffline);
}

// Without a way to the Internet the run stops with the offline code, unless update.ini names an
// update server on the loopback, which is reached all the same: then it retries.
TEST_F(RetryRules, OfflineStopsTheRunUnlessAConfiguredServerIsOnTheLoopback) {
    struct Case {
        std::vector<std::string> servers;  // empty: no update.ini (the built-in table)
        bool retries;
    } cases[] = {
        {{}, false},
        {{"update1.example.org", "10.0.0.7", "127.example.org", "1270.0.0.1", "127.0.0"}, false},
        {{"update1.example.org", "127.0.0.1"}, true},
        {{"127.0.0.250"}, true},
        {{"LocalHost"}, true},
        {{"::1"}, true},
    };
    platform::net::SetInternetConnectedForTest(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.servers.empty() ? std::string("no update.ini") : c.servers.front());
        std::filesystem::remove(root + "/update.ini");
        if (!c.servers.empty()) {
            std::string ini = "[Update]\r\nPort=8766\r\n";
            for (size_t i = 0; i < 10; ++i)
                ini += "Server" + std::to_string(i + 1) + "=" + c.servers[std::min(i, c.servers.size() - 1)] + "\r\n";
            WriteFile(root + "/update.ini", ini);
        }
        frmUpdate::UpdateError = 0;
        frmUpdate::RetryCount = 0;
        frmUpdate::ProcType = 2;
        frmUpdate::ChangeProcType(11);
        frmUpdate::ReTryDownload();
        EXPECT_EQ(frmUpdate::ProcType, c.retries ? 2 : 12);
        EXPECT_EQ(frmUpdate::UpdateError, c.retries ? 0 : kErrorOffline);
    }
}

TEST_F(RetryRules, BadHostTable) {
    frmUpdate::ClearErrorHosts();
    frmUpdate::HostStart.fill(0);
    frmUpdate::ProcType = 7;
    frmUpdate::HostStart[3] = 7;
    EXPECT_EQ(frmUpdate::ChannelHostIndex(9), 11);  // no wrap
    frmUpdate::RecordErrorHost(9);
    EXPECT_EQ(frmUpdate::server_Url_err[11], 1);
    EXPECT_TRUE(frmUpdate::IsErrorHost(9));
    EXPECT_FALSE(frmUpdate::IsErrorHost(10));  // the even parity has its own bit
    frmUpdate::RecordErrorHost(10);
    EXPECT_EQ(frmUpdate::server_Url_err[11], 3);

    frmUpdate::HostStart[3] = 16;
    EXPECT_EQ(frmUpdate::ChannelHostIndex(9), 20);
    frmUpdate::RecordErrorHost(9);  // outside the table: nothing recorded, never bad
    EXPECT_FALSE(frmUpdate::IsErrorHost(9));
    int marked = 0;
    for (int32_t v : frmUpdate::server_Url_err) marked += v != 0;
    EXPECT_EQ(marked, 1);

    for (int32_t state : {0, 3, 10, 11, 12}) {
        frmUpdate::ProcType = state;
        EXPECT_EQ(frmUpdate::ChannelHostIndex(1), -1) << state;
    }
    frmUpdate::ProcType = 1;
    EXPECT_EQ(frmUpdate::ChannelHostIndex(0), -1);
    frmUpdate::ClearErrorHosts();
    for (int32_t v : frmUpdate::server_Url_err) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace qxtest
