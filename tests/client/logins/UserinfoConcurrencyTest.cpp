// userinfo.ini as two programs share it: the platform client storing logins and the game
// client writing its chip setting, in two processes. The processes meet through pipes; no
// step waits on time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "UserinfoFixture.h"
#include "client/logins/UserinfoFile.h"
#include "platform/text/StringOps.h"

using namespace Mod_Function;

namespace {

// A child process that waits for a byte on its start pipe, runs `work` and answers with a
// byte on its done pipe ('y' when work returned true). Fork before taking any lock: a child
// shares the lock files its parent holds at that moment.
class Child {
public:
    explicit Child(const std::function<bool()>& work) {
        if (::pipe(start_) != 0 || ::pipe(done_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(start_[1]);
            ::close(done_[0]);
            char c = 0;
            const bool started = ::read(start_[0], &c, 1) == 1;
            const char answer = started && work() ? 'y' : 'n';
            const bool sent = ::write(done_[1], &answer, 1) == 1;
            ::_exit(sent ? 0 : 1);
        }
        ::close(start_[0]);
        ::close(done_[1]);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(start_[1]);
        ::close(done_[0]);
    }
    bool Started() const { return pid_ > 0; }
    void Go() { ASSERT_EQ(::write(start_[1], "g", 1), 1); }
    // True when the answer is there already (no waiting).
    bool AnsweredYet() const {
        pollfd p{done_[0], POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // The child's answer; the wait is bounded so that a hung child fails the test.
    char Answer() {
        pollfd p{done_[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) return 't';
        char c = 0;
        if (::read(done_[0], &c, 1) != 1) return 'x';
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return c;
    }

private:
    int start_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t pid_ = -1;
};

std::u16string Num(int i) { return platform::text::CStr(static_cast<int32_t>(i)); }

// The game client's side: find the account's slot and write its chip setting, under the lock.
bool WriteChip(const std::string& path, const std::u16string& account, const std::u16string& value) {
    UserinfoFile file(platform::text::FromUtf8(path));
    UserinfoFile::Hold hold(file);
    const int num = static_cast<int>(platform::text::Val(file.Get(u"num")));
    for (int i = 1; i <= num; ++i) {
        if (file.Get(u"username" + Num(i)) == account) {
            file.Write(u"chip" + Num(i), value);
            return true;
        }
    }
    return false;
}

}  // namespace

using UserinfoShared = UserinfoTest;

TEST_F(UserinfoShared, CreatedForTheOwnerOnly) {
    const mode_t old = ::umask(022);
    GetUserinfo();
    UpdateUserinfo(u"alice", u"pw", u"h", u"1");
    ::umask(old);
    EXPECT_EQ(Mode(File()), 0600u);
    const std::string lock = UserinfoFile(platform::text::FromUtf8(File())).LockPath();
    EXPECT_EQ(Mode(lock), 0600u);
    // A rewrite keeps it so.
    UserinfoFile(platform::text::FromUtf8(File())).Write(u"num", u"7");
    GetUserinfo();
    EXPECT_EQ(Mode(File()), 0600u);
    EXPECT_EQ(ReadFile().find("num=1\r\n"), 8u);  // rewritten: num was wrong
}

// While the platform client stores a login, the game client's chip write waits for it and then
// lands in the file that holds the login.
TEST_F(UserinfoShared, AChipWriteWaitsForAStoredLogin) {
    GetUserinfo();
    UpdateUserinfo(u"alice", u"pw", u"h", u"1");
    const std::string path = GameClientFile();
    // Both spellings of the file share one lock.
    EXPECT_EQ(UserinfoFile(platform::text::FromUtf8(path)).LockPath(),
              UserinfoFile(platform::text::FromUtf8(File())).LockPath());
    Child game([&] { return WriteChip(path, u"alice", u"777"); });
    ASSERT_TRUE(game.Started());
    {
        UserinfoFile::Hold hold(UserinfoFile(platform::text::FromUtf8(path)));
        game.Go();
        SetTime(60);
        UpdateUserinfo(u"bob", u"pw2", u"h", u"");  // its own hold nests in this one
        EXPECT_FALSE(game.AnsweredYet());           // cannot have written: the lock is held
    }
    EXPECT_EQ(game.Answer(), 'y');
    EXPECT_EQ(ReadFile(), Ini({"num=2", "username1=alice", "userpwd1=" + Stored(u"pw"), "IP1=h",
                               "time1=" + TimeText(0), "username2=bob", "userpwd2=", "IP2=h",
                               "time2=" + TimeText(60), "chip1=777"}));
}

// Both programs save again and again at the same time: every last value of both is in the file.
TEST_F(UserinfoShared, TwoProgramsSavingAtOnceKeepBoth) {
    constexpr int kAccounts = 10;
    constexpr int kRounds = 8;
    GetUserinfo();
    for (int k = 1; k <= kAccounts; ++k) {
        SetTime(k);
        UpdateUserinfo(u"acc" + Num(k), u"pw", u"h", u"");
    }
    const std::string path = GameClientFile();
    Child game([&] {
        for (int r = 1; r <= kRounds; ++r)
            for (int k = 1; k <= kAccounts; ++k)
                if (!WriteChip(path, u"acc" + Num(k), Num(r * 100 + k))) return false;
        return true;
    });
    ASSERT_TRUE(game.Started());
    game.Go();
    for (int r = 1; r <= kRounds; ++r) {
        for (int k = 1; k <= kAccounts; ++k) {
            SetTime(r * 100 + k);
            UpdateUserinfo(u"acc" + Num(k), u"pw", u"h" + Num(r), u"");
        }
    }
    ASSERT_EQ(game.Answer(), 'y');

    const std::string text = ReadFile();
    // Account k still stands in slot k (relogins keep their slot).
    for (int k = 1; k <= kAccounts; ++k) {
        const std::string n = std::to_string(k);
        SCOPED_TRACE(n);
        EXPECT_NE(text.find("\r\ntime" + n + "=" + TimeText(kRounds * 100 + k) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\r\nIP" + n + "=h" + std::to_string(kRounds) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\r\nchip" + n + "=" + std::to_string(kRounds * 100 + k) + "\r\n"),
                  std::string::npos);
    }
}
