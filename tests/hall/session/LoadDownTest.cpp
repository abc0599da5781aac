// The game downloads on the test clock: the launcher messages as the main window's procedure
// takes them, the queue rule, the download question and its time-out, the list window, the
// notices, the watchdog's probe answered by a sign of life, and the fake launcher started as
// `launch` of a test installation.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "hall/EventServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_DEs.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_Game.h"
#include "hall/MyInfo.h"
#include "launcher/LauncherMessages.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/PlatformLibraries.h"
#include "tests/TestPaths.h"

namespace {

namespace win = platform::window;
namespace fn = Mod_Function;
using namespace LauncherMessages;
using platform::text::FromUtf8;
using namespace std::string_literals;

constexpr int32_t kCardGame = 16777218;  // hexadecimal 1000002
constexpr char16_t kRoom[] = u"\u724c\u684c";  // 牌桌

struct Posted {
    win::UINT msg;
    intptr_t w, l;
    bool operator==(const Posted&) const = default;
};

class LoadDown : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        fn::ResetLoadDown();
        ResetEventHooks();
        eo_reset();
        win::CreateParams p;
        p.title = u"main";
        p.style.remote = false;
        p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            passedOn_.push_back(m);
            return m == 0x508 ? 77 : win::DefWindowProc(h, m, w, l);
        };
        main_ = win::CreateWindow(p);
        ASSERT_NE(main_, 0);
        Mod_Game::MainWindow = main_;
        Mod_DEs::InstallSubWndProc(main_);
        Mod_Game::LauncherPath = FromUtf8((dir_ / "launch").string());
        Mod_Game::GamesPath = FromUtf8((dir_ / "games").string() + "/");
    }
    void TearDown() override {
        for (win::HWND h : launchers_) win::DestroyWindow(h);
        win::DestroyWindow(main_);
        Mod_DEs::OldWndProc = {};
        Mod_Game::MainWindow = 0;
        Mod_Game::LauncherPath.clear();
        Mod_Game::GamesPath.clear();
        fn::ResetLoadDown();
        ResetEventHooks();
        eo_reset();
        HallSession::TearDown();
    }
    static void eo_reset() { Mod_EngineOper::ResetHallWindows(); }
    // A launcher's window in this process that records what it is posted; announced to the client.
    win::HWND Launcher(int32_t gameId, bool announce = true) {
        win::CreateParams p;
        p.title = u"launcher";
        p.style.remote = false;
        p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m >= 0x500 && m <= 0x600) posted_.push_back({m, w, l});
            return win::DefWindowProc(h, m, w, l);
        };
        const win::HWND h = win::CreateWindow(p);
        launchers_.push_back(h);
        if (announce) Send(LM_LAUNCHER_HWND, gameId, h);
        return h;
    }
    win::LRESULT Send(win::UINT msg, int32_t w, intptr_t l) { return win::SendMessage(main_, msg, w, l); }
    std::vector<Posted> Taken() {
        win::PumpMessages();
        return std::exchange(posted_, {});
    }
    void SelectGame(int32_t gameId, const std::u16string& folder = u"qxgame50") {
        myinfo.gameId = gameId;
        myinfo.roomName = kRoom;
        myinfo.roomRid = 57;
        myinfo.gameFolder = folder;
        myinfo.gameExe = folder + u".exe";
    }
    std::vector<std::u16string> Notices() {
        std::vector<std::u16string> n;
        for (const auto& c : calls_)
            if (c.rfind(u"ShowRoomMsg:", 0) == 0) n.push_back(c.substr(12));
        calls_.clear();
        return n;
    }

    win::HWND main_ = 0;
    std::vector<win::HWND> launchers_;
    std::vector<Posted> posted_;
    std::vector<win::UINT> passedOn_;
};

TEST_F(LoadDown, QueueRuleTakesTheOldestAndFreesEntriesWithoutAGame) {
    struct Entry {
        int16_t inUse;
        int32_t gameId;
        int32_t queueTime;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int16_t next;
        std::vector<int16_t> inUseAfter;
    };
    const Case cases[] = {
        {"empty", {}, 0, {}},
        {"all free", {{0, 5, 1}, {0, 6, 2}}, 0, {0, 0}},
        {"equal times: lower index", {{-1, 5, 100}, {-1, 6, 100}}, 1, {-1, -1}},
        {"smaller time later", {{-1, 5, 100}, {0, 7, 1}, {-1, 6, 99}}, 3, {-1, 0, -1}},
        {"signed times", {{-1, 5, 3}, {-1, 6, -5}}, 2, {-1, -1}},
        {"in use without a game", {{-1, 0, 1}, {-1, 6, 9}, {-1, -2, 0}}, 2, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.loadDownList.assign(1, LoadDownRecord{});
        for (const Entry& e : c.entries) {
            LoadDownRecord r;
            r.InUse = e.inUse;
            r.GameId = e.gameId;
            r.QueueTime = e.queueTime;
            myinfo.loadDownList.push_back(r);
        }
        EXPECT_EQ(fn::GetNextLoaddownIndex(), c.next);
        std::vector<int16_t> inUse;
        for (size_t i = 1; i < myinfo.loadDownList.size(); ++i) inUse.push_back(myinfo.loadDownList[i].InUse);
        EXPECT_EQ(inUse, c.inUseAfter);
    }
}

TEST_F(LoadDown, OwnAnswerIsSwallowedAndOtherMessagesPassOn) {
    struct Case {
        win::UINT msg;
        bool passed;
        win::LRESULT result;
    };
    const Case cases[] = {{LM_UPDATE_ANSWER, false, 0}, {0x503, true, 0}, {0x508, true, 77}, {0x1234, true, 0},
                          {LM_DOWNLOAD_PROGRESS, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        passedOn_.clear();
        EXPECT_EQ(Send(c.msg, kCardGame, 1), c.result);
        EXPECT_EQ(passedOn_, c.passed ? std::vector<win::UINT>{c.msg} : std::vector<win::UINT>{});
    }
}

TEST_F(LoadDown, FailureNamesTheRoomAndTheReason) {
    const std::vector<std::pair<int32_t, std::u16string>> texts = {
        {0, u"\u53c2\u6570\u9519\u8bef"},
        {1, u"\u7f51\u7edc\u8fde\u63a5\u5931\u8d25"},
        {2, u"\u591a\u6b21\u5c1d\u8bd5\u5931\u8d25"},
        {3, u"\u81ea\u8eab\u88ab\u9632\u706b\u5899\u7c7b\u8f6f\u4ef6\u963b\u6b62\u8bbf\u95ee\u7f51\u7edc"},
        {4, u"\u786c\u76d8\u7a7a\u95f4\u4e0d\u8db3"},
        {5, u"\u6587\u4ef6\u5bf9\u8c61\u6b63\u5728\u8fd0\u884c\u4e2d"},
        {7, u"\u672a\u77e5"},
        {-1, u"\u672a\u77e5"},
    };
    for (const auto& [code, text] : texts) EXPECT_EQ(fn::UpdateErrorText(code), text) << code;

    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    Launcher(kCardGame);
    Send(LM_PACKAGE_SIZE, kCardGame, 1000);
    EXPECT_EQ(myinfo.CurloadDown, 1);
    Send(LM_UPDATE_FAILED, kCardGame, 7);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{kRoom + u"\u4e0b\u8f7d\u51fa\u9519\uff1a\u672a\u77e5"s});
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(myinfo.loadDownList[1].InUse, 0);
    EXPECT_EQ(fn::LauncherWindowOf(kCardGame), 0);
    // A game without an entry: the notice has no room name.
    Send(LM_UPDATE_FAILED, 99, 2);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"\u4e0b\u8f7d\u51fa\u9519\uff1a\u591a\u6b21\u5c1d\u8bd5\u5931\u8d25"});
}

TEST_F(LoadDown, OfferAsksForTheSelectedGameAndTheAnswerQueuesIt) {
    const std::u16string update = u"\u9700\u8981\u66f4\u65b0\uff0c\u662f\u5426\u4e0b\u8f7d\uff1f";
    const std::u16string install = u"\u672a\u5b89\u88c5\uff0c\u662f\u5426\u4e0b\u8f7d\uff1f";
    // A room name with ":" in it does not shift the program name.
    SelectGame(kCardGame);
    myinfo.roomName = u"a:b";
    // An offer for a game neither queued nor selected: no question.
    Send(LM_UPDATE_OFFER, 4242, 1);
    EXPECT_FALSE(fn::LoadDownQuery().visible);
    struct Case {
        bool installed;
        const std::u16string* label;
    };
    for (const Case c : {Case{false, &install}, Case{true, &update}}) {
        SCOPED_TRACE(c.installed);
        if (c.installed) {
            std::filesystem::create_directories(dir_ / "games/qxgame50");
            std::ofstream(dir_ / "games/qxgame50/qxgame50") << "x";
        }
        Send(LM_UPDATE_OFFER, kCardGame, 0x01020304);
        EXPECT_TRUE(fn::LoadDownQuery().visible);
        EXPECT_EQ(fn::LoadDownQuery().tag, u"1:16777218:a:b:57:qxgame50");
        EXPECT_EQ(fn::LoadDownQuery().label2, u"a:b" + *c.label);
        EXPECT_EQ(fn::LoadDownQuery().button1Tag, FromUtf8(std::to_string(platform::sys::timeGetTime())));
    }
    const win::HWND launcher = Launcher(kCardGame);
    clock_->Advance(5);
    Services().loadDownQuery_ButtonClick(1);
    EXPECT_FALSE(fn::LoadDownQuery().visible);
    EXPECT_TRUE(fn::LoadDownQuery().tag.empty());
    ASSERT_EQ(myinfo.loadDownList.size(), 2u);
    const LoadDownRecord& e = myinfo.loadDownList[1];
    EXPECT_EQ(e.InUse, -1);
    EXPECT_EQ(e.Kind, 1);
    EXPECT_EQ(e.GameId, kCardGame);
    EXPECT_EQ(e.RoomName, u"a:b");
    EXPECT_EQ(e.Rid, 57);
    EXPECT_EQ(e.ExeName, u"qxgame50");
    EXPECT_EQ(e.QueueTime, static_cast<int32_t>(platform::sys::timeGetTime()));
    EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_UPDATE_ANSWER, kCardGame, 1}}));
    EXPECT_EQ(fn::FindLoadDown(kCardGame), 1);

    // The queued game's next offer is answered at once, without a question.
    Send(LM_UPDATE_OFFER, kCardGame, 1);
    EXPECT_FALSE(fn::LoadDownQuery().visible);
    EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_UPDATE_ANSWER, kCardGame, 1}}));
    (void)launcher;
}

// Each path of an offer, and the package size, leave their lines in the trace log.
TEST_F(LoadDown, OfferPathsAndThePackageSizeAreTraced) {
    const std::filesystem::path log = std::filesystem::path(Mod_Game::LogFolder) / "Room.log";
    size_t seen = ReadFile(log).size();
    // The lines written since the last look.
    auto lines = [&] {
        const std::string all = ReadFile(log);
        std::vector<std::string> out;
        for (size_t at = seen, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(platform::text::GbkToUtf8(all.substr(at, end - at)));
        seen = all.size();
        return out;
    };
    auto command = [](int16_t entry) {
        return platform::text::ToUtf8(Mod_Game::LauncherPath) + " " + Mod_Game::LauncherArguments(entry).at(0) + " ";
    };
    auto starts = [](const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; };
    SelectGame(kCardGame);
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    ASSERT_EQ(fn::QueueLoadDown(1, 33, u"other", 1, u"other"), 2);
    lines();

    // Queued, nothing running, no launcher window: the launcher is started for it.
    Send(LM_UPDATE_OFFER, kCardGame, 5);
    auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], "******** 已经在列表里面咯。。 1");
    EXPECT_TRUE(starts(got[2], "77请求启动： " + command(1))) << got[2];

    // The running download, its launcher known: answered at once.
    myinfo.CurloadDown = 1;
    Launcher(kCardGame);
    lines();
    Send(LM_UPDATE_OFFER, kCardGame, 5);
    got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "******正在下载：16777218 qxgame50");
    EXPECT_EQ(got[2], "******** 是当前正在下载。。");
    EXPECT_TRUE(starts(got[3], "默认发送下载请求。。。 下载版本：lParam= 5 16777218 16777218 ")) << got[3];

    // The running download without its launcher window: started again.
    fn::ClearLauncherWindow(kCardGame);
    Send(LM_UPDATE_OFFER, kCardGame, 5);
    got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(starts(got[3], "00请求启动(出错才会出现)： " + command(1))) << got[3];

    // Another queued game offers while this one is marked running: the mark is given up.
    Send(LM_UPDATE_OFFER, 33, 5);
    got = lines();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1], "******正在下载：16777218 qxgame50");
    EXPECT_EQ(got[2], "******** 已经在列表里面咯。。 2");
    EXPECT_EQ(got[3], "********  严重错误，在下载但是列表中没对应上 ");
    EXPECT_TRUE(starts(got[4], "07请求启动： " + command(2))) << got[4];

    Send(LM_PACKAGE_SIZE, 33, 1000);
    got = lines();
    ASSERT_GE(got.size(), 2u);  // the list window's builder follows
    EXPECT_EQ(got[1], "文件大小:tmpIndex=2 other");
}

TEST_F(LoadDown, UnansweredQuestionIsRefusedAfterTenSeconds) {
    SelectGame(kCardGame);
    // The launcher program runs: the refusal reaches the launcher window.
    RunGameProgram("launch");
    Launcher(kCardGame);
    Send(LM_UPDATE_OFFER, kCardGame, 1);
    ASSERT_TRUE(fn::LoadDownQuery().visible);
    clock_->Advance(9999);
    fn::CheckLoadDownQueryTimeout();
    EXPECT_TRUE(fn::LoadDownQuery().visible);
    clock_->Advance(1);
    fn::CheckLoadDownQueryTimeout();
    EXPECT_FALSE(fn::LoadDownQuery().visible);
    EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_UPDATE_ANSWER, kCardGame, 2}}));
    EXPECT_EQ(fn::LauncherWindowOf(kCardGame), 0);
    EXPECT_EQ(myinfo.loadDownList.size(), 1u);

    // "下 载" while another download runs and the launcher program runs: queued, its launcher
    // told to stop and forgotten.
    ASSERT_EQ(fn::QueueLoadDown(1, 33, u"other", 1, u"other"), 1);
    myinfo.CurloadDown = 1;
    Launcher(kCardGame);
    Send(LM_UPDATE_OFFER, kCardGame, 1);
    Services().loadDownQuery_ButtonClick(1);
    EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_UPDATE_ANSWER, kCardGame, 2}}));
    EXPECT_EQ(fn::LauncherWindowOf(kCardGame), 0);
    EXPECT_EQ(fn::FindLoadDown(kCardGame), 2);
}

TEST_F(LoadDown, HeartbeatsAreEchoedOnlyToKnownLaunchersAndAnswerTheProbe) {
    const win::HWND stranger = Launcher(7, false);
    Send(LM_HEARTBEAT, 7, stranger);
    Send(LM_HEARTBEAT, 7, main_);
    EXPECT_TRUE(Taken().empty());
    const win::HWND known = Launcher(kCardGame);
    Send(LM_HEARTBEAT, kCardGame, known);
    EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_HEARTBEAT, kCardGame, known}}));

    // The running download's launcher: a heartbeat, progress or size clears a pending probe;
    // the same from another game does not.
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    Send(LM_PACKAGE_SIZE, kCardGame, 5000);
    struct Case {
        const char* name;
        win::UINT msg;
        int32_t game;
        bool clears;
    };
    const Case cases[] = {
        {"heartbeat", LM_HEARTBEAT, kCardGame, true},
        {"download progress", LM_DOWNLOAD_PROGRESS, kCardGame, true},
        {"unpack progress", LM_UNPACK_PROGRESS, kCardGame, true},
        {"size", LM_PACKAGE_SIZE, kCardGame, true},
        {"another game's heartbeat", LM_HEARTBEAT, 7, false},
        {"another game's progress", LM_DOWNLOAD_PROGRESS, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.loadDownProbeTime = platform::sys::timeGetTime();
        clock_->Advance(10);
        Send(c.msg, c.game, c.msg == LM_HEARTBEAT ? main_ : 50);
        EXPECT_EQ(myinfo.loadDownProbeTime == 0, c.clears);
    }
    Taken();
}

TEST_F(LoadDown, WatchdogKeepsAnAnsweredProbeAndDropsAnUnansweredOne) {
    // The launcher started next writes its argument (the test waits for it, bounded).
    std::ofstream(dir_ / "launch") << "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/launched.part\"\n"
                                      "mv \"$(dirname \"$0\")/launched.part\" \"$(dirname \"$0\")/launched.txt\"\n";
    std::filesystem::permissions(dir_ / "launch", std::filesystem::perms::owner_all);
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    clock_->Advance(1);
    ASSERT_EQ(fn::QueueLoadDown(1, 33, u"other", 1, u"other"), 2);
    const win::HWND launcher = Launcher(kCardGame);
    Send(LM_PACKAGE_SIZE, kCardGame, 5000);
    EXPECT_TRUE(fn::LoadDownShow().visible);
    EXPECT_EQ(fn::LoadDownShow().tag, u"16777218");
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        Send(LM_DOWNLOAD_PROGRESS, kCardGame, 10);
        clock_->Advance(15000);
        Mod_Game::CheckLoadDown();
        EXPECT_EQ(myinfo.loadDownProbeTime, 0u);
        clock_->Advance(1);
        Mod_Game::CheckLoadDown();
        ASSERT_NE(myinfo.loadDownProbeTime, 0u);
        EXPECT_EQ(Taken(), (std::vector<Posted>{{LM_HEARTBEAT, kCardGame, main_}}));
        // The launcher answers the probe: it comes back with the client's own window.
        if (answered) Send(LM_HEARTBEAT, kCardGame, main_);
        clock_->Advance(3001);
        Mod_Game::CheckLoadDown();
    }
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(myinfo.loadDownList[1].InUse, 0);
    EXPECT_EQ(fn::GetNextLoaddownIndex(), 2);
    const auto done = dir_ / "launched.txt";
    qxtest::SleepUntil([&] { return std::filesystem::exists(done); }, std::chrono::milliseconds(10), qxtest::kStartBound);
    EXPECT_EQ(ReadFile(done), std::to_string(main_) + "-other-33\n");
    (void)launcher;
}

TEST_F(LoadDown, DoneEntersTheSelectedRoomOrTellsTheUser) {
    LoggedIn();
    ASSERT_TRUE(peer_.WaitReceived(1));
    const std::u16string inGame =
        u"\u60a8\u5df2\u7ecf\u5728\u6e38\u620f\u4e2d\uff0c\u8bf7\u5148\u9000\u51fa\u6b63\u5728\u8fdb\u884c\u7684\u6e38\u620f\uff0c\u518d\u5f00\u59cb\u65b0\u6e38\u620f\uff01\uff01";
    // Another game with a "1" id: its download is announced done.
    ASSERT_EQ(fn::QueueLoadDown(1, 0x10, u"fish", 3, u"fish"), 1);
    SelectGame(kCardGame);
    Send(LM_UPDATE_DONE, 0x10, 0);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"fish\u4e0b\u8f7d\u5b8c\u6bd5"});
    // An id starting with another hexadecimal digit: nothing.
    Send(LM_UPDATE_DONE, 0x2000000, 0);
    EXPECT_TRUE(Notices().empty());
    // The selected game: the room entry request with its server room id.
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    Send(LM_UPDATE_DONE, kCardGame, 0);
    EXPECT_TRUE(Notices().empty());
    ASSERT_TRUE(peer_.WaitReceived(2));
    EXPECT_EQ(peer_.Received()[1].header.cmdSType, 4);
    EXPECT_EQ(peer_.Received()[1].body, "\x39\0\0\0"s);
    EXPECT_EQ(myinfo.loadDownList[1].InUse, 0);
    // Its program runs already: the notice instead.
    RunGameProgram("qxgame50");
    Send(LM_UPDATE_DONE, kCardGame, 0);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{inGame});
    // Leaving the hall: nothing more.
    Mod_Room::RoomExiting = true;
    Send(LM_UPDATE_DONE, kCardGame, 0);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(LoadDown, FailedLauncherStartIsShownAndTheEntryWaits) {
    const std::u16string lost = u"launch.exe\u4e22\u5931\uff0c\u542f\u52a8\u6e38\u620f\u5931\u8d25\uff01";
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    // No launcher program: nothing is started, nothing shown.
    fn::StartNextLoadDown(u"test ");
    EXPECT_TRUE(Notices().empty());
    // A launcher file that cannot be started.
    std::ofstream(dir_ / "launch") << "not a program";
    std::filesystem::permissions(dir_ / "launch", std::filesystem::perms::owner_read);
    fn::StartNextLoadDown(u"test ");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{lost});
    EXPECT_EQ(myinfo.loadDownList[1].InUse, -1);
    EXPECT_EQ(fn::GetNextLoaddownIndex(), 1);
    // A name that is not a plain program name is never queued.
    EXPECT_EQ(fn::QueueLoadDown(1, 5, u"x", 1, u"../x"), 0);
    EXPECT_EQ(fn::QueueLoadDown(1, 5, u"x", 1, u"a-b"), 0);
    // Nor fetched when the user accepts its question.
    SelectGame(77, u"../x");
    Launcher(77);
    Send(LM_UPDATE_OFFER, 77, 1);
    ASSERT_TRUE(fn::LoadDownQuery().visible);
    Services().loadDownQuery_ButtonClick(1);
    EXPECT_EQ(fn::FindLoadDown(77), 0);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(LoadDown, FakeLauncherRunsAGameDownloadThroughTheClient) {
    // The fake launcher installed as `launch`, beside the platform libraries it loads.
    std::filesystem::copy_file(std::string(QX_BIN_DIR) + "/qx-fakelauncher", dir_ / "launch");
    for (const char* lib : qxtest::kPlatformLibraries)
        std::filesystem::create_symlink(std::string(QX_BIN_DIR) + "/" + lib, dir_ / lib);
    std::ofstream(dir_ / "fakelauncher.txt") << "post 509 self\nhwnd\npost 506 0\nwait 507\npost 501 1000\n"
                                                "post 502 400\npost 504 50\npost 509 self\nwait 509\npost 600 4\nend\n";
    // The client's main window is reachable from the launcher's process.
    win::CreateParams p;
    p.title = u"main";
    p.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    const win::HWND remoteMain = win::CreateWindow(p);
    ASSERT_NE(remoteMain, 0);
    Mod_DEs::InstallSubWndProc(remoteMain);
    Mod_Game::MainWindow = remoteMain;
    ASSERT_EQ(fn::QueueLoadDown(1, kCardGame, kRoom, 57, u"qxgame50"), 1);
    fn::StartNextLoadDown(u"test ");
    ASSERT_TRUE(Notices().empty());
    // Bounded by real time: the launcher ends after its failure message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (myinfo.loadDownList[1].InUse != 0 && std::chrono::steady_clock::now() < deadline) {
        win::WaitMessage(10);
        win::PumpMessages();
    }
    EXPECT_EQ(myinfo.loadDownList[1].InUse, 0);
    EXPECT_EQ(Notices(), std::vector<std::u16string>{kRoom + u"\u4e0b\u8f7d\u51fa\u9519\uff1a\u786c\u76d8\u7a7a\u95f4\u4e0d\u8db3"s});
    EXPECT_EQ(fn::LoadDownShow().label1, u"\u6e38\u620f\u5b89\u88c5");
    EXPECT_EQ(fn::LoadDownShow().progressValue, 50);
    win::DestroyWindow(remoteMain);
    EXPECT_EQ(ReadFile(dir_ / "fakelauncher.args"), std::to_string(remoteMain) + "-qxgame50-16777218\n");
    // What reached the launcher: the answer 1 to its offer and one echo (after it was known).
    const std::string log = ReadFile(dir_ / "fakelauncher.log");
    EXPECT_NE(log.find("507 16777218 1\n"), std::string::npos) << log;
    size_t echoes = 0;
    for (size_t at = log.find("509 "); at != std::string::npos; at = log.find("509 ", at + 1)) ++echoes;
    EXPECT_EQ(echoes, 1u) << log;
}

}  // namespace
