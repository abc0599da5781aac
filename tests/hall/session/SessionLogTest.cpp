// The session logs: run folder names, pruning, the error line, DeleteFolder, and no secret in
// the trace log after a whole session.
#include "SessionFixture.h"

#include <fstream>
#include <unistd.h>

#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using platform::sys::LocalDateTime;

// Works on real folders under a temporary program folder, without a network or a test clock. The
// log settings and the trap sink are program-wide, so TearDown resets them before the folder goes;
// otherwise a later test could write to a folder that no longer exists.
class SessionLogs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qx_logs_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "log" / "Hall");
    }
    void TearDown() override {
        Mod_Game::CloseTraceLog();
        Mod_Game::LogOn = false;
        Mod_Game::LogFolder.clear();
        platform::sys::SetTrapSink(nullptr);
        fs::remove_all(dir_);
    }
    // Each run gets a subfolder, so pruning has to cope with run folders that are not empty.
    void MakeRun(const std::string& name) { fs::create_directories(dir_ / "log" / "Hall" / name / "sub"); }
    bool Exists(const std::string& name) { return fs::exists(dir_ / "log" / "Hall" / name); }
    fs::path dir_;
};

TEST_F(SessionLogs, RunFolderNameAndErrorLine) {
    // One-digit parts are padded to two places, so names sort by time as plain text; the process
    // id at the end is not padded.
    const LocalDateTime t{2013, 2, 22, 10, 27, 26};
    EXPECT_EQ(Mod_Game::RunFolderName(t, 3412), "2013_02_22_10_27_26_3412");
    EXPECT_EQ(Mod_Game::ErrorLine(t, 91, "Object variable or With block variable not set", 0, "CheckLoadDown", "Mod_Game"),
              "ErrMsg:2013-02-22 10:27:26,91,Object variable or With block variable not setAt Line0,CheckLoadDown,Mod_Game");
}

TEST_F(SessionLogs, PruningKeepsYesterdayAndTheFourNewest) {
    // Seen from 22 February, the run of the 21st stays and that of the 20th goes. The day before
    // counts only within the same month: 28 February seen from 1 March, and 31 December seen from
    // 1 January, are both removed. Of six runs on the same day the four latest stay. Names with
    // too few parts, a year that is no number, or a date later than `now` are left alone.
    const struct {
        LocalDateTime now;
        std::vector<std::string> runs;
        std::vector<std::string> kept;
    } cases[] = {
        {{2013, 2, 22, 12, 0, 0}, {"2013_02_21_09_00_00_1", "2013_02_20_09_00_00_2"}, {"2013_02_21_09_00_00_1"}},
        {{2013, 3, 1, 12, 0, 0}, {"2013_02_28_23_00_00_1"}, {}},
        {{2014, 1, 1, 12, 0, 0}, {"2013_12_31_23_00_00_1"}, {}},
        {{2013, 2, 22, 12, 0, 0},
         {"2013_02_22_01_00_00_1", "2013_02_22_02_00_00_2", "2013_02_22_03_00_00_3", "2013_02_22_04_00_00_4",
          "2013_02_22_05_00_00_5", "2013_02_22_06_00_00_6"},
         {"2013_02_22_03_00_00_3", "2013_02_22_04_00_00_4", "2013_02_22_05_00_00_5", "2013_02_22_06_00_00_6"}},
        {{2013, 2, 22, 12, 0, 0}, {"2013_02_22_10_27", "abcd_02_01_00_00_00_1", "2101_01_01_00_00_00_1"},
         {"2013_02_22_10_27", "abcd_02_01_00_00_00_1", "2101_01_01_00_00_00_1"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_ / "log" / "Hall");
        fs::create_directories(dir_ / "log" / "Hall");
        for (const auto& r : c.runs) MakeRun(r);
        // Prunes the old runs and also makes the folder of the new one, which is why the new name
        // is added to the expected list below. With six old runs, five folders remain: four old
        // and one new.
        Mod_Game::InitLogFolderAt(dir_.string(), c.now, 77);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir_ / "log" / "Hall")) left.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(left.begin(), left.end());
        std::vector<std::string> want = c.kept;
        want.push_back(Mod_Game::RunFolderName(c.now, 77));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want) << c.runs.front();
    }
}

TEST_F(SessionLogs, DeleteFolderGoesOneLevelDeepAndNeverFollowsALink) {
    const fs::path parent = dir_ / "p";
    fs::create_directories(parent / "a" / "sub");
    std::ofstream(parent / "a" / "f.txt") << "x";
    std::ofstream(parent / "a" / "sub" / "g.txt") << "x";
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside" / "keep.txt") << "x";
    // The link leads out of the folder being deleted. If it were followed, keep.txt would be lost;
    // only the link itself may go.
    fs::create_directory_symlink(dir_ / "outside", parent / "a" / "link");
    Mod_Game::DeleteFolder("a", parent.string());
    EXPECT_FALSE(fs::exists(parent / "a"));
    EXPECT_TRUE(fs::exists(dir_ / "outside" / "keep.txt"));

    // Here `sub` holds a folder instead of files. Deletion does not reach that second level, so
    // the tree down to `deeper` must still stand.
    fs::create_directories(parent / "b" / "sub" / "deeper");
    Mod_Game::DeleteFolder("b", parent.string());
    EXPECT_TRUE(fs::exists(parent / "b" / "sub" / "deeper"));
}

TEST_F(SessionLogs, ErrorsGoToTheRunsErrorLogAndAnUnwritableFolderStopsNothing) {
    Mod_Game::InitLogFolderAt(dir_.string(), {2013, 2, 22, 10, 27, 26}, 5);
    Mod_Game::InstallErrorSink();
    // Trap catches the error, and the installed sink writes it with the two names given here as
    // its procedure and module.
    platform::sys::Trap("CheckLoadDown", "Mod_Game", [] { throw platform::sys::VbError(91, "not set"); });
    std::ifstream in(fs::path(Mod_Game::LogFolder) / "log.ostrallog");
    std::string line;
    std::getline(in, line);
    // The line ends in a carriage return and a line feed. getline takes away only the line feed,
    // so the carriage return is still there to be checked.
    EXPECT_NE(line.find(",91,not setAt Line0,CheckLoadDown,Mod_Game\r"), std::string::npos) << line;

    // A program "folder" that is a file: no log folder can be made under it.
    const fs::path blocked = dir_ / "blocked";
    // A regular file stands where the program folder should be, so creating a log folder beneath
    // it fails whatever rights the user running the tests has.
    std::ofstream(blocked) << "x";
    Mod_Game::LogOn = true;
    Mod_Game::InitLogFolderAt(blocked.string(), {2013, 2, 22, 10, 27, 26}, 6);
    Mod_Game::LogDebug(u"line");
    // The body throws, so Trap answers false. The point is that it still returns normally when its
    // sink has no file to write to.
    EXPECT_FALSE(platform::sys::Trap("X", "Y", [] { throw platform::sys::VbError(5, "again"); }));
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

// A whole session with the trace switch on: login, heartbeat, reconnection with a new login,
// a gold update, forced logout, exit; Room.log holds none of the secrets.
TEST_F(HallSession, TraceLogHoldsNoSecretAfterAWholeSession) {
    LoggedIn();
    peer_.Push({PeerAction::Send(10, 30, std::string(1, '\0'))});
    // The first packet is the login request; the second shows that the client reacted to the
    // pushed message before the connection is closed.
    ASSERT_TRUE(PollUntil([&] { return peer_.Received().size() >= 2; }));
    peer_.Push({PeerAction::Close()});
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    // The test clock stands still, so the slot's last run is moved 1000 ms back to make the
    // timer's reconnection step due at once.
    Mod_EngineOper::TenthSlotTime = platform::sys::timeGetTime() - 1000;
    Mod_EngineOper::HundredMillisecondTimer();
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    // Just over 100 ms, so that the next timer call finds its interval elapsed and logs in again
    // over the new connection. The peer still has the answer registered by LoggedIn.
    clock_->Advance(101);
    Mod_EngineOper::HundredMillisecondTimer();
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
    Mod_Room::SendRoomRegister(2, u"abcdef", u"nick", u"123456", 1);
    Mod_Room::ExitRoom();
    peer_.Push({PeerAction::SendFields(10, 2, "1;1;8;x;", {"1", ""})});
    ASSERT_TRUE(PollUntil([&] { return !Mod_Room::HallOnline; }));
    // Puts the last lines on disk before the read. TearDown closes the log once more, so closing
    // it twice has to stay harmless.
    Mod_Game::CloseTraceLog();

    const std::string log = ReadFile(fs::path(Mod_Game::LogFolder) / "Room.log");
    EXPECT_NE(log.find("abcdef"), std::string::npos);  // the log was written
    // The password travels as the MD5 text of its MD5 text, so that form must be absent as well.
    // The secrets are spelled out here so that the search does not depend on what myinfo still
    // holds after the logout.
    const std::string digest = platform::text::ToUtf8(Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"pw9secret")));
    for (const std::string& secret : {std::string("pw9secret"), digest, std::string("0123456789abcdef0123456789abcdef"),
                                      std::string("TOKEN0123456789")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // The token's bytes as the raw reply's record would list them.
    EXPECT_EQ(log.find("84;79;75;69;78"), std::string::npos);
}

}  // namespace
