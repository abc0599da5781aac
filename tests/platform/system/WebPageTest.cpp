/*
 * Checks that opening a web page runs a configurable opener program with the address as one
 * argument, how that program is chosen, and which calls report failure.
 */
#include "platform/system/WebPage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"

using namespace platform::sys;

namespace {

class WebPageTest : public ::testing::Test {
protected:
    // The opener set by a test outlives its body, so it is put back to an empty list.
    void TearDown() override { SetWebPageOpener({}); }
    qxtest::TempDir dir;
};

TEST_F(WebPageTest, OpenerGetsTheAddressAsOneArgument) {
    // The stand-in opener writes its arguments into a pipe that the test reads, so the read
    // ends when the opener has run.
    const std::string fifo = dir / "opened";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With sh -c the word after the script becomes $0, so "$@" holds just what OpenWebPage
    // appends; an address split in two would print two <...> groups.
    SetWebPageOpener({"/bin/sh", "-c", "printf '<%s>' \"$@\" > '" + fifo + "'", "opener"});

    const std::string url = "http://127.0.0.1/promo?d1=7&d2=ab cd;$(id)";
    ASSERT_TRUE(OpenWebPage(url));
    EXPECT_EQ(qxtest::ReadFile(fifo).value_or(""), "<" + url + ">");
}

TEST_F(WebPageTest, OpenerChoiceAndFailures) {
    {
        qxtest::ScopedEnv none("QX_WEB_OPENER", nullptr);
        EXPECT_EQ(WebPageOpener(), std::vector<std::string>{"xdg-open"});
    }
    qxtest::ScopedEnv env("QX_WEB_OPENER", "/bin/true");
    EXPECT_EQ(WebPageOpener(), std::vector<std::string>{"/bin/true"});
    EXPECT_TRUE(OpenWebPage("http://example.invalid/"));
    EXPECT_FALSE(OpenWebPage(""));

    // An opener set by code wins over the environment variable, which is still /bin/true here.
    SetWebPageOpener({dir / "no-such-opener"});
    EXPECT_EQ(WebPageOpener(), std::vector<std::string>{dir / "no-such-opener"});
    EXPECT_FALSE(OpenWebPage("http://example.invalid/"));
}

}  // namespace
