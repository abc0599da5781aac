// The peer's answers to the registration requests (10,14) from its state file.
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "tests/WaitBound.h"
#include "tools/hallpeer/HallLedger.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace std::string_literals;
using Fields = std::vector<std::u16string>;

// Runs the peer inside the test on a state file holding one account, and sends it registration
// requests over a real loopback connection. Ask turns its arguments into one request and steps the
// client until the callback has added an answer to got_, so requests go strictly one after
// another. What a registration left behind is checked through later answers, the text of the file
// and a second HallState loaded from it. Each test gets its own peer and a rewritten file.
class PeerRegister : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("qx_peer_register_" + std::to_string(platform::sys::CurrentProcessId()) + ".txt");
        HallAccount a{"abcdef", "nick01", 4242, 777, 2, false, "salt", ""};
        std::ofstream(file_) << HallState::AccountLine(a, "123456") << "\n";
        ASSERT_TRUE(peer_.LoadState(file_.string()));
        peer_.SetBannedWords({"bad", "\xe7\xae\xa1\xe7\x90\x86"});  // 管理
        // Long enough that a second registration in the same test falls inside the interval. The
        // checks, operations 2 and 3, are not held back by it.
        peer_.SetRegisterInterval(60000);
        ASSERT_TRUE(peer_.Start());
        net_.ReceiveMessage = [this](int16_t b, int16_t s, int32_t, const Fields& f) {
            // Ask and the login below take growth of got_ as their answer, so other messages, such
            // as those that follow a login, must not be counted.
            if (b == 10 && (s == 14 || s == 1)) got_.push_back(f);
        };
        net_.ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        for (int i = 0; i < 500 && net_.GetConnectState() != 7; ++i) net_.Poll(10);
        ASSERT_EQ(net_.GetConnectState(), 7);
    }
    // Also runs when an ASSERT in SetUp failed. The file goes last, once the peer working on it
    // has stopped.
    void TearDown() override {
        net_.Disconnect();
        peer_.Stop();
        std::filesystem::remove(file_);
    }
    // One request (10,14) and its answer: operation, result, number.
    Fields Ask(int op, const std::u16string& account, const std::u16string& nickname, const std::string& password,
               int sex = 1) {
        // An empty password travels as an empty field rather than as the digest of an empty
        // string, which lets a test ask without one.
        const std::string credential =
            password.empty() ? "" : platform::sys::Md5::Hex(platform::sys::Md5::Hex(password));
        // Taken before sending, so that an answer is told from those already gathered.
        const size_t before = got_.size();
        // Five fields parted by zeros. Ask(2, "ghijkl", "", "") sends 2, ghijkl, two empty fields
        // and 1. Operation and sex are written as one character each, so they must lie within 0 to
        // 9.
        std::u16string msg = std::u16string(1, char16_t(u'0' + op)) + u"\0"s + account + u"\0"s + nickname + u"\0"s +
                             std::u16string(credential.begin(), credential.end()) + u"\0"s +
                             std::u16string(1, char16_t(u'0' + sex));
        EXPECT_EQ(net_.SendMessage(10, 14, 0, msg, 0), 7);
        qxtest::StepUntil([&] { return got_.size() != before; }, [this] { net_.Poll(10); });
        // Empty fields mean that no answer came within the bound.
        return got_.size() > before ? got_.back() : Fields{};
    }
    // Reads the file anew at each call, so it shows what the peer has written and not what it
    // holds in memory.
    std::string StateText() {
        std::ifstream in(file_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path file_;
    HallPeer peer_;
    NW_clsNetWork net_;
    std::vector<Fields> got_;
};

TEST_F(PeerRegister, ChecksAnswerFreeTakenBannedAndShort) {
    // Operation 2 checks an account and 3 a nickname. Five characters are too short for an account
    // (3), and 1abcdef gets 1 although the file has no such account. The banned word is found
    // inside a longer nickname and in capitals. Two Chinese characters are too short, four are
    // accepted.
    const struct {
        int op;
        std::u16string account, nickname;
        std::u16string result;
    } cases[] = {
        {2, u"ghijkl", u"", u"0"},        {2, u"abcdef", u"", u"1"},          {2, u"abc12", u"", u"3"},
        {2, u"1abcdef", u"", u"1"},       {3, u"", u"newnick", u"0"},         {3, u"", u"nick01", u"1"},
        {3, u"", u"xxBADyy", u"2"},       {3, u"", u"\u7ba1\u7406\u5458", u"2"}, {3, u"", u"\u4e2d\u6587", u"3"},
        {3, u"", u"\u4e2d\u6587\u6635\u79f0", u"0"},
    };
    for (const auto& c : cases) {
        const Fields f = Ask(c.op, c.account, c.nickname, "");
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0], std::u16string(1, char16_t(u'0' + c.op)));
        // On failure the nickname is shown by its length, as it may hold characters that do not
        // fit a narrow string.
        EXPECT_EQ(f[1], c.result) << std::string(c.account.begin(), c.account.end()) << c.nickname.size();
    }
}

TEST_F(PeerRegister, RegistrationJoinsTheStateFileAndCanLogIn) {
    const Fields f = Ask(1, u"newbie", u"newnick", "secret1", 2);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[1], u"0");
    EXPECT_EQ(f[2], u"2");  // the second user
    EXPECT_EQ(peer_.Registered(), 1);
    // The closing space makes the number match whole: 1000010 would not pass.
    EXPECT_NE(StateText().find("account newbie newnick 100001 "), std::string::npos);
    // The credential as sent over the network must not stand in the file.
    EXPECT_EQ(StateText().find(platform::sys::Md5::Hex(platform::sys::Md5::Hex("secret1"))), std::string::npos);
    // A state file loaded afresh holds the account with its password.
    HallState again;
    ASSERT_TRUE(again.Load(file_.string()));
    EXPECT_EQ(again.Check("newbie", platform::sys::Md5::Hex(platform::sys::Md5::Hex("secret1"))), 0);
    ASSERT_NE(again.Find("newbie"), nullptr);
    EXPECT_EQ(again.Find("newbie")->head, 2) << "the registered sex chooses the face";
    // Its bag starts with the twenty cigarettes, before whatever it takes first.
    EXPECT_EQ(HallLedger::BagCount(file_.string(), "newbie", 1, -1), 20);
    // The name and the nickname are taken now.
    EXPECT_EQ(Ask(2, u"newbie", u"", "")[1], u"1");
    EXPECT_EQ(Ask(3, u"", u"newnick", "")[1], u"1");

    const std::string cred = platform::sys::Md5::Hex(platform::sys::Md5::Hex("secret1"));
    const size_t before = got_.size();
    // Logs in on the connection that registered, with no restart or reload between; the number
    // answered must be the one found in the file.
    EXPECT_EQ(net_.SendMessage(10, 1, 0, u"1\0"s u"1\0"s u"newbie\0"s + std::u16string(cred.begin(), cred.end()) + u"\0"s u"m", 0), 7);
    qxtest::StepUntil([&] { return got_.size() != before; }, [this] { net_.Poll(10); });
    ASSERT_GT(got_.size(), before);
    EXPECT_EQ(got_.back()[0], u"0");
    EXPECT_EQ(got_.back()[1], u"100001");
}

TEST_F(PeerRegister, RegistrationRefusals) {
    // Asked again at once on one connection: too often, whatever the request.
    EXPECT_EQ(Ask(1, u"first1", u"firstnick", "secret1")[1], u"0");
    EXPECT_EQ(Ask(1, u"second", u"secondnick", "secret1")[1], u"10");
    // Changed on the running peer. From here a refusal comes from the request's own content, not
    // from the 10 for asking too soon.
    peer_.SetRegisterInterval(0);
    EXPECT_EQ(Ask(1, u"abcdef", u"othernick", "secret1")[1], u"1");   // account taken
    EXPECT_EQ(Ask(1, u"third1", u"nick01", "secret1")[1], u"1");      // nickname taken
    EXPECT_EQ(Ask(1, u"ab", u"othernick", "secret1")[1], u"5");       // short account
    EXPECT_EQ(Ask(1, u"fourth", u"xxbadyy", "secret1")[1], u"5");     // banned word
    EXPECT_EQ(Ask(1, u"fifth1", u"fifthnick", "")[1], u"5");          // no password
    EXPECT_EQ(Ask(1, u"sixth1", u"sixthnick", "secret1", 3)[1], u"5");  // no such sex
    // Just first1 was counted; the seven refused requests added nothing.
    EXPECT_EQ(peer_.Registered(), 1);
}

}  // namespace
