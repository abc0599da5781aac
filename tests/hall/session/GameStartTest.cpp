// Starting a game client from the room entry reply: the gold threshold, the checks before the
// start (program name, running game, program file), the twelve fields of the command line as
// the started program receives them, a refused or failed start told to the user, a room jump
// handed to the running game client instead of a start, and the token kept out of the trace.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionFixture.h"
#include "hall/GameLink.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_RecMsg.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/LocalCmd.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace {

namespace fs = std::filesystem;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

constexpr char16_t kStartToken[] = u"TOKEN0123456789TOKEN0123456789ab";

// The game's folder and program name, this process's own: a start is skipped while a program of
// that name runs, and another build's copy of these tests may run its game at the same time.
const std::string kGame = "qxstart" + std::to_string(::getpid());
const std::u16string kGame16 = FromUtf8(kGame);

RoomRecord StartRoom(int32_t id, int32_t roomId, const std::u16string& name, double mins, int16_t children = 0) {
    RoomRecord r;
    r.id = id;
    r.Roomid = roomId;
    r.na = name;
    r.parentName = u"金币场";
    r.mins = mins;
    r.childNum = children;
    r.gameExeName = kGame16;
    return r;
}

class GameStart : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        Services().GetGameIp = Mod_RecMsg::GetGameIp;
        Mod_Function::JumpRoomid = 0;
        ASSERT_EQ(Mod_Function::WinsockGoldS().Bind(0), platform::net::sckNoError);
        Mod_Room::roominfo = {RoomRecord{},
                              StartRoom(1, 500, u"金币场", 0, 2),  // a category holding the id of no room
                              StartRoom(11, 101, u"新手场", 1000),
                              StartRoom(12, 102, u"免费场", 0),
                              StartRoom(13, 103, u"特惠场", -5)};
        games_ = dir_ / "games";
        // The game: writes its process id, then its argument count and arguments beside itself
        // and ends.
        const fs::path folder = games_ / kGame;
        fs::create_directories(folder);
        std::ofstream(folder / kGame) << "#!/bin/sh\nout=\"$(dirname \"$0\")/args\"\n"
                                             "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                                             "printf '%s\\n' \"$#\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
        fs::permissions(folder / kGame, fs::perms::owner_all);
        Mod_Game::GamesPath = FromUtf8(games_.string() + "/");
        myinfo.gameFolder = kGame16;
        myinfo.gameExe = kGame16 + u".exe";
        myinfo.token = kStartToken;
        myinfo.userId = 123456;
        myinfo.gold = 12345;
        myinfo.account = u"player1";
        myinfo.relationId = 11;
    }
    void TearDown() override {
        Mod_Function::WinsockGoldS().Close();
        Mod_Function::JumpRoomid = 0;
        Mod_Room::roominfo.assign(1, RoomRecord{});
        Mod_Game::GamesPath.clear();
        HallSession::TearDown();
    }
    // The reply's fields handed to GetGameIp; what the started game received (its argument
    // count, then its arguments), empty when nothing was started (the started room stays 0).
    std::vector<std::string> Answer(const std::vector<std::u16string>& fields, bool check) {
        const fs::path args = games_ / kGame / "args";
        fs::remove(args);
        fs::remove(games_ / kGame / "pid");
        myinfo.roomId = 0;
        Mod_RecMsg::GetGameIp(fields, check);
        if (myinfo.roomId == 0) return {};
        // A start is a process of its own: its arguments awaited, then its end, as a start made
        // while the game runs is skipped without a word. Both bounded by real time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(args) && std::chrono::steady_clock::now() < deadline) {
            net_->Poll(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the session's clock is a test clock
        }
        std::vector<std::string> got;
        std::ifstream in(args);
        for (std::string line; std::getline(in, line);) got.push_back(line);
        EXPECT_FALSE(got.empty()) << "the room was recorded as started, but no game ran";
        int pid = 0;
        std::ifstream(games_ / kGame / "pid") >> pid;
        EXPECT_EQ(pid > 0 ? platform::sys::WaitForProcessEnd(pid, 60000) : platform::sys::WaitResult::NotFound,
                  platform::sys::WaitResult::Ended)
            << "the started game did not end";
        return got;
    }
    std::vector<std::u16string> Notices() {
        std::vector<std::u16string> n;
        for (const auto& c : calls_)
            if (c.rfind(u"ShowRoomMsg:", 0) == 0) n.push_back(c.substr(12));
        calls_.clear();
        return n;
    }
    std::string Lobby() { return std::to_string(Mod_Function::WinsockGoldS().LocalPort()); }

    fs::path games_;
};

TEST_F(GameStart, TheGoldThresholdOfTheRoomDecidesTheStart) {
    const struct Case {
        const char* name;
        double gold;
        std::u16string room;
        bool check;
        std::u16string notice;  // "" when none
        bool started;
    } cases[] = {
        {"gold equal to the threshold", 1000, u"101", true, u"", true},
        {"one gold less", 999, u"101", true, u"您的金币不够房间门槛(1000)，不能进入该房间！！", false},
        {"a continued game is not checked", 999, u"101", false, u"", true},
        {"threshold 0", 0, u"102", true, u"", true},
        {"threshold below 0", 0, u"103", true, u"", true},
        {"a server room id the table lacks", 5000, u"999", true, u"", false},
        {"a category's id is no room", 5000, u"500", true, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.gold = c.gold;
        const std::vector<std::string> got = Answer({c.room, u"127.0.0.1", u"23456"}, c.check);
        EXPECT_EQ(!got.empty(), c.started);
        EXPECT_EQ(Notices(), c.notice.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.notice});
    }
}

TEST_F(GameStart, TheGameGetsTwelveFieldsInOneArgumentAndTheTraceMasksTheToken) {
    const std::vector<std::string> got = Answer({u"101", u"127.0.0.1", u"23456", u"0"}, true);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "1");
    const std::string expected = "127.0.0.1-23456-101-" + ToUtf8(kStartToken) + "-123456-12345-wendrel-" + Lobby() +
                                 "-金币场-新手场-player1-11";
    EXPECT_EQ(got[1], expected);
    EXPECT_EQ(myinfo.roomId, 101);
    EXPECT_TRUE(Notices().empty());
    Mod_Game::CloseTraceLog();
    const std::string log = ReadFile(fs::path(Mod_Game::LogFolder) / "Room.log");
    EXPECT_NE(log.find("-101-***-123456-12345-"), std::string::npos);
    EXPECT_EQ(log.find(ToUtf8(kStartToken)), std::string::npos);
}

TEST_F(GameStart, FieldsKeepTheirPlacesOrTheStartIsRefused) {
    const struct Case {
        const char* name;
        void (*change)(Mod_RecMsg::GameStart&);
        std::vector<std::u16string> fields;  // empty: refused
    } cases[] = {
        {"plain", [](Mod_RecMsg::GameStart&) {},
         {u"10.0.0.1", u"23456", u"101", u"tk", u"7", u"12345", u"wendrel", u"9000", u"金币场", u"新手场", u"acc", u"11"}},
        {"a minus in the names", [](Mod_RecMsg::GameStart& s) { s.parentName = u"A-B"; s.roomName = u"-x-"; },
         {u"10.0.0.1", u"23456", u"101", u"tk", u"7", u"12345", u"wendrel", u"9000", u"A－B", u"－x－", u"acc", u"11"}},
        {"gold with a fraction", [](Mod_RecMsg::GameStart& s) { s.gold = 12.5; },
         {u"10.0.0.1", u"23456", u"101", u"tk", u"7", u"12.5", u"wendrel", u"9000", u"金币场", u"新手场", u"acc", u"11"}},
        {"a large gold in plain digits", [](Mod_RecMsg::GameStart& s) { s.gold = 1e15; },
         {u"10.0.0.1", u"23456", u"101", u"tk", u"7", u"1000000000000000", u"wendrel", u"9000", u"金币场", u"新手场", u"acc", u"11"}},
        {"a minus in the account", [](Mod_RecMsg::GameStart& s) { s.account = u"a-b"; }, {}},
        {"a port above 32767", [](Mod_RecMsg::GameStart& s) { s.port = -32768; }, {}},
        {"negative gold", [](Mod_RecMsg::GameStart& s) { s.gold = -1; }, {}},
        {"a minus in the address", [](Mod_RecMsg::GameStart& s) { s.address = u"a-b"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mod_RecMsg::GameStart s;
        s.address = u"10.0.0.1";
        s.port = 23456;
        s.roomId = 101;
        s.token = u"tk";
        s.userId = 7;
        s.gold = 12345;
        s.lobbyPort = 9000;
        s.parentName = u"金币场";
        s.roomName = u"新手场";
        s.account = u"acc";
        s.relationId = 11;
        c.change(s);
        EXPECT_EQ(Mod_RecMsg::GameCmdFields(s), c.fields);
    }
    // In the start: the user is told, nothing runs.
    myinfo.account = u"pl-ayer";
    EXPECT_TRUE(Answer({u"101", u"127.0.0.1", u"23456"}, true).empty());
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"启动异常" + kGame16 + u" " + kGame16 + u".exe"});
    EXPECT_EQ(myinfo.roomId, 0);
}

TEST_F(GameStart, AStartThatCannotBeMadeIsToldAndTheHallStays) {
    const struct Case {
        const char* name;
        std::u16string folder, exe;
        bool executable;
        std::u16string notice;
    } cases[] = {
        {"no program recorded", u"", u"", true, u"启动异常 "},
        {"a folder that leaves the games folder", u"..", u"...exe", true, u"启动异常.. ...exe"},
        {"no program file", u"qxnone", u"qxnone.exe", true, u"/qxnone/qxnone文件找不到，无法启动游戏！"},
        {"a program that does not start", kGame16, kGame16 + u".exe", false, u"启动异常" + kGame16 + u" " + kGame16 + u".exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.gameFolder = c.folder;
        myinfo.gameExe = c.exe;
        fs::permissions(games_ / kGame / kGame, c.executable ? fs::perms::owner_all : fs::perms::owner_read);
        EXPECT_TRUE(Answer({u"101", u"127.0.0.1", u"23456"}, true).empty());
        const std::vector<std::u16string> n = Notices();
        ASSERT_EQ(n.size(), 1u);
        EXPECT_EQ(n[0], c.notice[0] == u'/' ? FromUtf8(games_.string()) + c.notice : c.notice);
        EXPECT_EQ(myinfo.roomId, 0);
    }
}

// A game client that runs: a second entry answer starts nothing; a jump it asked for gets the
// game server as (4,1), a jump answer for another room sends nothing; both clear the jump.
TEST_F(GameStart, WhileTheGameRunsOnlyTheJumpItAskedForIsAnswered) {
    RunGameProgram(kGame);
    EXPECT_TRUE(Answer({u"101", u"127.0.0.1", u"23456"}, true).empty());
    myinfo.roomId = 102;
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(GameDatagram(), "");

    const struct Case {
        const char* name;
        int32_t jump;
        std::u16string room;
        std::string datagram;  // "" when none
        int32_t roomAfter;
    } cases[] = {
        {"the room asked for", 102, u"102",
         LocalLink::EncodeLocalCmd(4, 1, std::string("\x5B\xA0", 2) + "10.0.0.9"), 102},
        {"another room", 103, u"101", "", 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mod_Function::JumpRoomid = c.jump;
        Mod_RecMsg::GetGameIp({c.room, u"10.0.0.9", u"23456"}, true);
        EXPECT_FALSE(fs::exists(games_ / kGame / "args"));
        EXPECT_EQ(GameDatagram(c.datagram.empty() ? 0 : 2000), c.datagram);
        EXPECT_EQ(Mod_Function::JumpRoomid, 0);
        EXPECT_EQ(myinfo.roomId, c.roomAfter);
        EXPECT_TRUE(Notices().empty());
    }
}

}  // namespace
