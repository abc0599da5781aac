// What the hall's handlers send and keep: the synthesis asked by a right click and the rose-petal
// donation reaching the hall server, the download watchdog over a launcher window on the test
// clock with a stub launcher program, and the last game room kept in userinfo.ini.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SessionFixture.h"
#include "hall/EventServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/logins/UserinfoFile.h"
#include "launcher/LauncherMessages.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace {

namespace eo = Mod_EngineOper;
namespace win = platform::window;
using platform::text::FromUtf8;
using namespace std::string_literals;

// The same millisecond tick the handlers stamp with. It moves only when a test advances the clock,
// so stamps can be compared for exact equality.
uint32_t ClockNow() { return platform::sys::timeGetTime(); }

// The tables, hooks and paths used here are globals, so they are reset both before and after each
// test; otherwise a form or hook left by one test would reach the next.
class HallReacts : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        Mod_Form::InitFormTable();
        eo::ResetHallWindows();
        ResetEventHooks();
        Mod_Events::ResetEventState();
        // One empty record stays at index 0, because real entries count from 1; clearing the table
        // completely would shift every index.
        Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
        Mod_Game::LauncherWindows.assign(1, Mod_Game::LauncherWindowRecord{});
    }
    void TearDown() override {
        // The window's procedure captures this fixture and writes to posted_, so the window must
        // be gone before the fixture is.
        if (launcherWindow_) win::DestroyWindow(launcherWindow_);
        Mod_Game::LauncherWindows.assign(1, Mod_Game::LauncherWindowRecord{});
        Mod_Game::MainWindow = 0;
        Mod_Game::LauncherPath.clear();
        Mod_Game::UserPath.clear();
        Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
        ResetEventHooks();
        Mod_Events::ResetEventState();
        eo::ResetHallWindows();
        Mod_Form::InitFormTable();
        HallSession::TearDown();
    }
    // Forms count from 1 and a new one is appended, so the form count right after the creation is
    // also the new form's index.
    static int16_t NewWindow() {
        Mod_Form::CreateForm(Mod_Form::FrameFiles{}, 0);
        Mod_Form::Forms(Mod_Form::FormCount()).DxForm().SetVisible(1);
        return Mod_Form::FormCount();
    }
    // A launcher's window for game `gameId` that records what it is posted.
    void LauncherWindow(int32_t gameId) {
        win::CreateParams p;
        p.title = u"launcher stub";
        p.style.remote = false;
        // Heartbeats are recorded as (wParam, lParam), which the watchdog fills with the game id
        // and the hall's main window; each message, recorded or not, still gets the default
        // handling.
        p.proc = [this](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (msg == LauncherMessages::LM_HEARTBEAT) posted_.push_back({w, l});
            return win::DefWindowProc(h, msg, w, l);
        };
        launcherWindow_ = win::CreateWindow(p);
        // A failed assertion leaves just this helper, before a row with a zero handle is added to
        // the table.
        ASSERT_NE(launcherWindow_, 0);
        Mod_Game::LauncherWindows.push_back({launcherWindow_, gameId});
    }
    // Posted messages reach the procedure when the queue is pumped, so pumping comes first. The
    // exchange empties the list, so each call reports what came since the previous one.
    std::vector<std::pair<intptr_t, intptr_t>> Heartbeats() {
        win::PumpMessages();
        return std::exchange(posted_, {});
    }
    win::HWND launcherWindow_ = 0;
    std::vector<std::pair<intptr_t, intptr_t>> posted_;
};

TEST_F(HallReacts, SynthesisAndDonationReachTheHallServer) {
    LoggedIn();
    // What the login sends has to arrive first: the checks below pick messages by order of
    // arrival, with the synthesis at index 1 and the donation at index 2.
    ASSERT_TRUE(peer_.WaitReceived(1));
    // A right click on goods 7, whose first single-material recipe is 10.
    eo::RoomPropForm = NewWindow();
    toolkit::UI_clsPicture& goods = Mod_Form::Forms(eo::RoomPropForm).Pictures.Grow();
    goods.SetVisible(1);
    goods.SetGoods_ID(7);
    // Recipe 9 also needs goods 8 and is passed over; 10 needs three of goods 7 alone and comes
    // before 15. The hook below reports exactly three owned, just enough for recipe 10.
    Mod_Function::SynthesizeRecipes = {{}, {9, {{7, 1}, {8, 1}}}, {10, {{7, 3}}}, {15, {{7, 1}}}};
    EventHooks().getMyNum = [](int32_t goods) { return goods == 7 ? 3 : 0; };
    eo::MouseButton = 2;
    Mod_Events::PictureClick(eo::RoomPropForm, 1, 0, 0);
    ASSERT_TRUE(peer_.WaitReceived(2));
    EXPECT_EQ(peer_.Received()[1].header.cmdSType, 15);
    // Two 32-bit numbers, low byte first: recipe 10, then 1. The s suffix keeps the zero bytes,
    // where a plain literal would end at the first one.
    EXPECT_EQ(peer_.Received()[1].body, "\x0a\0\0\0\x01\0\0\0"s);

    // Donating 4 of 50 petals with 10 left today: button 4 waits for the reply.
    eo::RoseContributeForm = NewWindow();
    Mod_Form::FormRecord& rose = Mod_Form::Forms(eo::RoseContributeForm);
    rose.TextBoxes.Grow().SetStyle(1);
    rose.TextBoxes(1).Settext(u"4");
    for (int i = 0; i < 4; ++i) rose.Buttons.Grow().SetEnabled(1);
    Mod_Events::RosePetals = 50;
    Mod_Events::RoseLeftToday = 10;
    eo::MouseButton = 1;
    Mod_Events::ButtonClick(eo::RoseContributeForm, 4);
    ASSERT_TRUE(peer_.WaitReceived(3));
    EXPECT_EQ(peer_.Received()[2].header.cmdSType, 16);
    // A 32-bit 4 followed by a 16-bit 4, six bytes with no padding.
    EXPECT_EQ(peer_.Received()[2].body, "\x04\0\0\0\x04\0"s);
    EXPECT_EQ(rose.Buttons(4).Enabled(), 0);
    EXPECT_EQ(rose.Buttons(4).Tag(), u"4");
}

// Both limits are exclusive. Silence of 15000 ms does nothing and 15001 sends the probe; 3000 ms
// after the probe nothing is decided yet, and at 3001 the download is either kept or given up.
TEST_F(HallReacts, TheWatchdogProbesASilentLauncherAndGivesAnUnansweredProbeUp) {
    struct Case {
        const char* name;
        bool window;        // a launcher announced a window for the watched game
        bool answer;        // a sign of life after the probe
        bool launcherFile;  // the launcher program is installed
    };
    const Case cases[] = {
        {"unanswered", true, false, true},
        {"answered", true, true, true},
        {"no window", false, false, true},
        {"no launcher program", true, false, false},
    };
    const std::string launcher = (dir_ / "launch").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(launcher);
        std::filesystem::remove(dir_ / "launched.txt");
        if (c.launcherFile) {
            // The script writes to a .part name and renames it, so once launched.txt exists its
            // content is complete.
            std::ofstream(launcher) << "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/launched.txt.part\"\n"
                                       "mv \"$(dirname \"$0\")/launched.txt.part\" \"$(dirname \"$0\")/launched.txt\"\n";
            std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
        }
        Mod_Game::LauncherPath = FromUtf8(launcher);
        Mod_Game::MainWindow = 4242;
        // Each case starts without the window of the case before; the handle is zeroed so that it
        // is not destroyed again in TearDown.
        if (launcherWindow_) win::DestroyWindow(launcherWindow_);
        launcherWindow_ = 0;
        Mod_Game::LauncherWindows.assign(1, Mod_Game::LauncherWindowRecord{});
        if (c.window) LauncherWindow(11);
        auto entry = [](const char16_t* exe, int32_t gameId) {
            LoadDownRecord r;
            r.InUse = 1;
            r.ExeName = exe;
            r.GameId = gameId;
            return r;
        };
        // Entry 1 is the watched download, whose game id 11 matches the launcher window's; entry 2
        // is the one the hook names as next.
        myinfo.loadDownList = {{}, entry(u"fish", 11), entry(u"poker", 12)};
        myinfo.CurloadDown = 1;
        myinfo.loadDownStartTime = ClockNow();
        myinfo.loadDownBeatTime = ClockNow();
        myinfo.loadDownProbeTime = 0;
        EventHooks().GetNextLoaddownIndex = [] { return int16_t{2}; };

        clock_->Advance(15000);
        Mod_Game::CheckLoadDown();
        EXPECT_TRUE(Heartbeats().empty());
        EXPECT_EQ(myinfo.loadDownProbeTime, 0u);
        clock_->Advance(1);
        Mod_Game::CheckLoadDown();
        const uint32_t probe = ClockNow();
        // With no window to ask, no probe is recorded, and so the 3001 ms that follow do not end
        // the download.
        if (!c.window) {
            EXPECT_TRUE(Heartbeats().empty());
            EXPECT_EQ(myinfo.loadDownProbeTime, 0u);
            clock_->Advance(3001);
            Mod_Game::CheckLoadDown();
            EXPECT_EQ(myinfo.CurloadDown, 1);
            continue;
        }
        EXPECT_EQ(Heartbeats(), (std::vector<std::pair<intptr_t, intptr_t>>{{11, 4242}}));
        EXPECT_EQ(myinfo.loadDownProbeTime, probe);
        // The probe sets the beat time to its own time. A later beat therefore counts as an
        // answer, while one still equal to the probe time means silence.
        EXPECT_EQ(myinfo.loadDownBeatTime, probe);
        clock_->Advance(3000);
        Mod_Game::CheckLoadDown();
        EXPECT_EQ(myinfo.CurloadDown, 1);
        if (c.answer) myinfo.loadDownBeatTime = ClockNow();
        clock_->Advance(1);
        Mod_Game::CheckLoadDown();
        EXPECT_TRUE(Heartbeats().empty());
        EXPECT_EQ(myinfo.loadDownProbeTime, 0u);
        if (c.answer) {
            EXPECT_EQ(myinfo.CurloadDown, 1);
            EXPECT_GT(myinfo.loadDownStartTime, 0u);
            EXPECT_EQ(myinfo.loadDownList[1].GameId, 11);
            continue;
        }
        // Giving up clears the slot in place, so entry 2 keeps its index. This happens even when
        // the launcher program is absent and the next download cannot be started.
        EXPECT_EQ(myinfo.CurloadDown, 0);
        EXPECT_EQ(myinfo.loadDownStartTime, 0u);
        EXPECT_EQ(myinfo.loadDownList[1].GameId, 0);
        EXPECT_EQ(myinfo.loadDownList[1].InUse, 0);
        EXPECT_EQ(myinfo.loadDownList[2].GameId, 12);
        if (!c.launcherFile) continue;
        // The stub launcher writes its argument; it is waited for, bounded.
        const auto done = dir_ / "launched.txt";
        // The launcher is a real process, so this wait runs on real time and not on the test
        // clock.
        qxtest::SleepUntil([&] { return std::filesystem::exists(done); }, std::chrono::milliseconds(10), qxtest::kStartBound);
        // Main window, program name and game id of entry 2, joined by minus signs into a single
        // argument; echo adds the line end.
        EXPECT_EQ(ReadFile(done), "4242-poker-12\n");
    }
    // The log is closed first so that everything written to it is in the file when it is read.
    Mod_Game::CloseTraceLog();
    const std::string log = ReadFile(std::filesystem::path(Mod_Game::LogFolder) / "Room.log");
    // The log is kept in GBK: "88" and the start request's words, then the command line.
    EXPECT_NE(log.find("88" + platform::text::ToGbk(u"\u8bf7\u6c42\u542f\u52a8\uff1a") + launcher + " 4242-poker-12"),
              std::string::npos)
        << log;
}

TEST_F(HallReacts, TheLastGameRoomIsKeptPerAccountInUserinfo) {
    Mod_Game::UserPath = FromUtf8(dir_.string() + "/");
    const std::u16string file = Mod_Game::UserPath + u"userinfo.ini";
    struct Case {
        const char* name;
        int entries;            // accounts u1 .. un; 0: no file
        const char16_t* account;
        int32_t relation;
        const char16_t* lgKey;  // the key expected to hold the id, "" none
        const char16_t* num;    // "num" afterwards
        int32_t read;           // getLGameid afterwards
    };
    // Account u2 is entry 2, so lg2 changes. The unknown zed becomes entry 4 after three, but gets
    // no place after ten and reads back 0. Relation 0 leaves the old 5. Account u1 stands in
    // entries 1 and 3, and the first one is used.
    const Case cases[] = {
        {"known account", 3, u"u2", 31, u"lg2", u"3", 31},
        {"new account", 3, u"zed", 31, u"lg4", u"4", 31},
        {"ten kept", 10, u"zed", 31, u"", u"10", 0},
        {"relation 0", 3, u"u2", 0, u"", u"3", 5},
        {"no file", 0, u"u2", 31, u"", u"", 0},
        {"same account twice", 3, u"u1", 31, u"lg1", u"3", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ / "userinfo.ini");
        UserinfoFile f(file);
        if (c.entries > 0) {
            f.Write(u"num", FromUtf8(std::to_string(c.entries)));
            for (int i = 1; i <= c.entries; ++i) {
                const std::u16string n = FromUtf8(std::to_string(i));
                // Entry 3 repeats the account of entry 1.
                f.Write(u"username" + n, i == 3 ? u"u1" : u"u" + n);
                // The old value 5 differs from the 31 being stored, so an entry changed by mistake
                // shows up; the chip values must survive the rewrite too.
                f.Write(u"lg" + n, u"5");
                f.Write(u"chip" + n, u"c" + n);
            }
        }
        myinfo.account = c.account;
        myinfo.lastRelationId = 0;
        Mod_Game::remarkLastGame(c.relation);
        EXPECT_EQ(f.Get(u"num"), c.num);
        // Runs past the existing entries so that a newly added lg4 is checked as well. An empty
        // lgKey matches no key, so every existing entry must then still hold 5.
        for (int i = 1; i <= 10; ++i) {
            const std::u16string n = FromUtf8(std::to_string(i));
            if (u"lg" + n == std::u16string(c.lgKey)) {
                EXPECT_EQ(f.Get(u"lg" + n), u"31");
            } else if (i <= c.entries) {
                EXPECT_EQ(f.Get(u"lg" + n), u"5") << i;
            }
            if (i <= c.entries) {
                EXPECT_EQ(f.Get(u"chip" + n), u"c" + n);
            }
        }
        // This is also true with ten entries kept: the id is remembered in memory even though the
        // file has no room for the account.
        const bool wrote = c.entries > 0 && c.relation > 0;
        EXPECT_EQ(myinfo.lastRelationId, wrote ? 31 : 0);
        if (wrote && std::u16string(c.lgKey) == u"lg4") {
            EXPECT_EQ(f.Get(u"username4"), u"zed");
        }
        EXPECT_EQ(Mod_Game::getLGameid(c.account), c.read);
    }
    myinfo.account = u"";
    EXPECT_EQ(Mod_Game::getLGameid(u""), 0);
}

}  // namespace
