// The table window's opening state on the sample installation's windows: the controls the
// table's procedures index exist in the sample description, the opening state (bet box, panels,
// the bottom-card task's notice panel added once) and the task announced in that panel, fading
// on the test clock, the table's map and camera; the own goods list and the cigarette count it
// shows; the message log's lines drawn under the left seat; the closing at the end (every window
// hidden, the table emptied, a failing step leaving the others to run, the connection closed
// first).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/net/SocketState.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

using platform::text::ToUtf8;

class TableWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
        ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
        TableRecords::ClearMyTableInfo();
        Mod_Game::ChipCount = 0;
    }
    void TearDown() override {
        Mod_CreateForm::FormNames = {};
        Mod_Game::ChipCount = 0;
        Mod_Function::MyGoods.assign(1, {});
        Mod_Function::MyGoodsCount = 0;
        TableRecords::ClearMyTableInfo();
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    // One frame of the whole table on the test clock.
    void Frame(uint32_t ms) {
        clock_.Advance(ms);
        mod_QuillonEx::BeginFrame();
        Mod_EngineOper::UIRender();
        GameExports::Exports().EndRender();
    }

    platform::sys::TestClock clock_{400000};
    qxclient::EngineClient client_;
};

// Every control the table's handlers reach by number, window by window of the sample.
TEST_F(TableWindow, SampleHoldsTheControlsTheHandlersIndex) {
    struct Need {
        const char16_t* window;
        char kind;  // b button, l label, p picture, a animation, t text box, s list, r bar
        std::vector<int> numbers;
    };
    const std::vector<Need> needs = {
        {u"游戏信息", 'l', {3, 4, 5, 6, 7, 8, 9}},
        {u"游戏功能", 'l', {9, 10, 11, 12}},
        {u"游戏功能", 'b', {1, 4, 5, 6, 7, 8, 9}},
        {u"游戏功能", 't', {1}},
        {u"游戏功能", 'p', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"游戏功能", 'a', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {u"游戏信息", 'p', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {u"游戏信息", 'a', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}},
        {u"道具包", 'p', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {u"道具包", 'l', {2}},
        {u"道具包", 'b', {1, 2, 3}},
        {u"自己信息", 'a', {4}},
        {u"右玩家信息", 'a', {4}},
        {u"左玩家信息", 'a', {4}},
        {u"购烟", 'l', {1, 2, 5, 6}},
        {u"购烟", 'b', {1, 2, 3, 4}},
        {u"购烟", 't', {1}},
        {u"中场休息", 'l', {1, 2, 3, 4}},
        {u"中场休息", 'b', {1, 2, 3, 4, 5}},
        {u"聊天排行区", 's', {1, 2}},
        {u"聊天排行区", 'p', {1, 2, 3, 4, 5}},
        {u"聊天排行区", 'a', {1, 2, 3, 4}},
        {u"叫分", 'p', {1, 2, 3}},
        {u"叫分", 'b', {1}},
        {u"叫分", 'r', {1}},
        {u"底牌", 'p', {1, 2, 3, 4, 5}},
        {u"底牌", 'l', {1}},
    };
    for (const Need& need : needs) {
        const int16_t form = client_.Build(need.window);
        ASSERT_GT(form, 0) << ToUtf8(need.window);
        auto& f = Form(form);
        for (int i : need.numbers) {
            bool held = false;
            switch (need.kind) {
                case 'b': held = f.Buttons.Holds(i); break;
                case 'l': held = f.Labels.Holds(i); break;
                case 'p': held = f.Pictures.Holds(i); break;
                case 'a': held = f.Animations.Holds(i); break;
                case 't': held = f.TextBoxes.Holds(i); break;
                case 's': held = f.ListBoxes.Holds(i); break;
                case 'r': held = f.ProgressBars.Holds(i); break;
            }
            EXPECT_TRUE(held) << ToUtf8(need.window) << " " << need.kind << i;
        }
    }
}

TEST_F(TableWindow, OpeningStateBetBoxAndOneNoticePanel) {
    const auto& n = Mod_CreateForm::FormNames;
    auto& main = Form(n.Main);
    auto& info = Form(n.GameInfo);
    Mod_CreateForm::Create_SmokeShop();
    ASSERT_GT(n.SmokeShop, 0);
    struct Case {
        int32_t chip;
        const char16_t* owned;
        const char* bet;
    };
    const std::vector<Case> cases = {{0, u"9", "1"}, {5, u"3", "1"}, {5, u"5", "5"}, {5, u"12", "5"}, {5, u"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        Mod_Game::ChipCount = c.chip;
        main.Labels(9).Setcaption(c.owned);
        main.Labels(12).Setcaption(u"7");
        main.Buttons(9).SetEnabled(toolkit::kFalse);
        main.Buttons(9).SetState(1);
        main.Animations(3).SetVisible(toolkit::kTrue);
        for (int16_t shown : {n.Call, n.Operate, n.Trusteeship, n.MidBreak, n.SmokeShop, n.BottomCards})
            Form(shown).DxForm().SetVisible(toolkit::kTrue);
        Mod_Function::ShowGameForm();
        EXPECT_EQ(ToUtf8(main.TextBoxes(1).text()), c.bet);
        EXPECT_EQ(ToUtf8(main.Labels(11).caption()), "投注金额:");
        EXPECT_EQ(ToUtf8(main.Labels(12).caption()), "");
        EXPECT_NE(main.Buttons(9).Enabled(), 0);
        EXPECT_EQ(main.Buttons(9).State(), 0);
        EXPECT_EQ(main.Animations(3).Visible(), 0);
        for (int16_t shown : {n.Main, n.GameInfo, n.ChatSort}) EXPECT_NE(Form(shown).DxForm().Visible(), 0) << shown;
        for (int16_t hidden : {n.Call, n.Operate, n.Trusteeship, n.MidBreak, n.SmokeShop, n.BottomCards})
            EXPECT_EQ(Form(hidden).DxForm().Visible(), 0) << hidden;
    }
    // However often the table opens, one notice panel, 480, 310 into the area, fading.
    ASSERT_EQ(info.Louvers.UBound(), 1);
    const auto& louver = info.Louvers(1);
    EXPECT_EQ(louver.Left(), info.DxForm().Left() + 480);
    EXPECT_EQ(louver.Top(), info.DxForm().Top() + 310);
    EXPECT_EQ(louver.width(), 120);
    EXPECT_EQ(louver.height(), 30);
    EXPECT_EQ(louver.fontcolor(), 0xFFEE7A08u);
    EXPECT_EQ(ToUtf8(louver.FontName()), "雅黑");
    EXPECT_EQ(louver.fontSize(), 20);
    EXPECT_EQ(louver.Visible(), 0);
    EXPECT_EQ(louver.Mode(), 1);
    EXPECT_EQ(louver.FadeInTime(), 200);
    EXPECT_EQ(louver.FadeOutTime(), 1000);
    EXPECT_EQ(louver.DelayTime(), 1500);
}

// The message log (text box 1 of the chat and ranking area) is shown with the table and draws
// its lines in the free column under the left seat: a red system line and a green plain one
// light red and green pixels inside the box and nothing away from it; the box lies on the table,
// clear of the windows the table shows and of the own seat's speech bubble.
TEST_F(TableWindow, MessageLogDrawsItsLinesUnderTheLeftSeat) {
    const auto& n = Mod_CreateForm::FormNames;
    Mod_Function::ShowGameForm();
    auto& log = Form(n.ChatSort).TextBoxes(1);
    ASSERT_NE(log.Visible(), 0) << "the message log is hidden";
    const int left = static_cast<int>(log.Left()), top = static_cast<int>(log.Top());
    const int right = left + static_cast<int>(log.width()), bottom = top + static_cast<int>(log.height());
    EXPECT_TRUE(left >= 8 && top >= 28 && right <= 1016 && bottom <= 720) << left << "," << top << " " << right << "," << bottom;
    EXPECT_GE(bottom - top, 5 * 18) << "room for five lines";
    const auto over = [&](float l, float t, float w, float h) {
        const int wl = static_cast<int>(l), wt = static_cast<int>(t);
        return wl < right && left < wl + static_cast<int>(w) && wt < bottom && top < wt + static_cast<int>(h);
    };
    for (int16_t form : {n.Main, n.GameInfo, n.ChatSort, n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo, n.Trusteeship,
                         n.ShowMessageCtrl, n.SortPrizeCtrl, n.FaceSelf, n.FaceLeft, n.FaceRight}) {
        if (form <= 0) continue;
        const auto& w = Form(form).DxForm();
        EXPECT_FALSE(over(w.Left(), w.Top(), w.width(), w.height())) << "the log lies under window " << form;
    }
    // Nor under the own seat's speech bubble, which stands above its panel.
    const auto& bubble = Form(n.SelfInfo).Pictures(6);
    EXPECT_FALSE(over(bubble.Left(), bubble.Top(), bubble.width(), bubble.height()))
        << "the own seat's bubble at " << bubble.Left() << "," << bubble.Top() << " lies over the log";

    FIBITMAP* before = qxclient::FramesShot(clock_, 3);
    ASSERT_NE(before, nullptr);
    Mod_Function::AddMsgToShowMessage(0, u"\u8fde\u63a5\u4e2d\u65ad", 1, 0);   // 连接中断, red
    Mod_Function::AddMsgToShowMessage(0, u"\u5408\u6210\u6210\u529f\uff01", 3, 0);  // 合成成功！, green
    FIBITMAP* after = qxclient::FramesShot(clock_, 3);
    ASSERT_NE(after, nullptr);
    const int height = static_cast<int>(FreeImage_GetHeight(after)), width = static_cast<int>(FreeImage_GetWidth(after));
    int red = 0, green = 0, outside = 0;
    for (int y = 0; y < height; ++y) {
        const BYTE* a = FreeImage_GetScanLine(before, height - 1 - y);
        const BYTE* b = FreeImage_GetScanLine(after, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const BYTE* pa = a + 3 * x;
            const BYTE* pb = b + 3 * x;
            if (pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2]) continue;
            // The glyphs of the first line may reach a pixel over the box's top.
            if (x < left - 2 || x >= right + 2 || y < top - 2 || y >= bottom + 2) {
                ++outside;
                continue;
            }
            red += pb[FI_RGBA_RED] > 160 && pb[FI_RGBA_GREEN] < 80 && pb[FI_RGBA_BLUE] < 80;
            green += pb[FI_RGBA_GREEN] > 160 && pb[FI_RGBA_RED] < 80 && pb[FI_RGBA_BLUE] < 80;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
    EXPECT_EQ(outside, 0);
    FreeImage_Unload(before);
    FreeImage_Unload(after);
}

// The landlord's bottom-card task, announced in the panel: in over 200 ms, held 1500 ms, out
// over 1000 ms, then hidden.
TEST_F(TableWindow, BottomCardTaskFadesInTheNoticePanel) {
    const auto& n = Mod_CreateForm::FormNames;
    Mod_Function::ShowGameForm();
    auto& louver = Form(n.GameInfo).Louvers(1);
    TableRecords::MyTableInfo.BottomTaskKind = 3;
    TableRecords::MyTableInfo.BottomMultiple = 4;
    Mod_Function::ShowLittleCard(0, {{1, 3}, {2, 14}, {16, 18}}, 3);
    ASSERT_NE(louver.Visible(), 0);
    EXPECT_EQ(ToUtf8(louver.PieceTexts().at(0)), "本局底牌任务：同花4倍");
    struct Step {
        uint32_t ms;
        int16_t state, alpha;
    };
    const std::vector<Step> steps = {{0, 1, 0},      {100, 1, 128}, {100, 2, 255}, {1000, 2, 255},
                                     {500, 3, 255},  {500, 3, 128}, {400, 3, 26}};
    for (const Step& s : steps) {
        Frame(s.ms);
        EXPECT_EQ(louver.State(), s.state) << s.ms;
        EXPECT_EQ(louver.Alpha(), s.alpha) << s.ms;
        EXPECT_NE(louver.Visible(), 0);
    }
    Frame(100);
    EXPECT_EQ(louver.Visible(), 0);
    EXPECT_EQ(louver.State(), 0);
}

// The own goods (3,1): entries with a goods id and a count, the cigarettes counted on the main
// bar; the low-stock hint goes above three.
TEST_F(TableWindow, GoodsListShowsTheOwnCigarettes) {
    const auto& n = Mod_CreateForm::FormNames;
    auto& main = Form(n.Main);
    struct Case {
        std::vector<std::u16string> fields;
        int16_t props;
        const char* label;
        bool hint;  // the hint, shown before, still shown
    };
    const std::vector<Case> cases = {
        {{u"2", u"5", u"3", u"1", u"20"}, 2, "20", false},
        {{u"1", u"1", u"3"}, 1, "3", true},
        {{u"3", u"0", u"5", u"1", u"0", u"1", u"4"}, 1, "4", false},  // id or count 0: skipped
        {{u"9", u"1", u"7"}, 1, "7", false},                          // fewer entries than counted
        {{u"1", u"5", u"2"}, 1, "0", true},                           // no cigarettes
        {{u"1", u"1", u"4294967295"}, 1, "2147483647", false},        // beyond 32 bits: held at the top
        {{}, 0, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        main.Animations(11).SetVisible(toolkit::kTrue);
        Mod_RecMsg::GoodsList(c.fields);
        EXPECT_EQ(Mod_Function::MyGoodsCount, c.props);
        EXPECT_EQ(ToUtf8(main.Labels(9).caption()), c.label);
        EXPECT_EQ(main.Animations(11).Visible() != 0, c.hint);
    }
    // Through the game window's dispatch; known cigarettes keep the round start from offering
    // the shop.
    frmMain::MsgRecv_ReceiveMessage(3, 1, 1, {u"1", u"1", u"20"});
    EXPECT_EQ(ToUtf8(main.Labels(9).caption()), "20");
    Mod_Function::ShowGameForm();
    Mod_RecMsg::TableSeats({u"15"});
    EXPECT_TRUE(n.SmokeShop == 0 || Form(n.SmokeShop).DxForm().Visible() == 0);
}

int g_closeDeskCleared = 0;
void CloseFakeClearDesk() { ++g_closeDeskCleared; }

// The closing at the end: the table's windows hidden (the ones never built skipped without a new
// entry in the forms table), the carried-coins countdown stopped; the other
// seat panels go with the own one only.
TEST_F(TableWindow, ClosingHidesTheTableAndSkipsWindowsNeverBuilt) {
    auto& n = Mod_CreateForm::FormNames;
    struct Case {
        bool ownPanel;
        bool sidePanelsHidden;
    };
    for (const Case& c : std::vector<Case>{{true, true}, {false, false}}) {
        SCOPED_TRACE(c.ownPanel);
        Mod_Function::ShowGameForm();
        for (int16_t form : {n.Operate, n.Call, n.MidBreak, n.GameMsg, n.EnterFillMoney, n.SelfInfo, n.RightPlayerInfo,
                             n.LeftPlayerInfo})
            Form(form).DxForm().SetVisible(toolkit::kTrue);
        Mod_Game::IsCarryCountdown = true;
        Mod_Game::CarryCountdown = 12;
        Mod_Game::CarryMoney = 3000;
        ASSERT_EQ(n.History, 0);
        ASSERT_EQ(n.Result, 0);
        const int16_t ownPanel = n.SelfInfo;
        if (!c.ownPanel) n.SelfInfo = 0;
        const int16_t forms = Mod_Form::FormCount();
        Mod_Function::CloseGameForm();
        EXPECT_EQ(Mod_Form::FormCount(), forms);
        for (int16_t form : {n.Main, n.GameInfo, n.Call, n.Operate, n.Trusteeship, n.MidBreak, n.PlayTip, n.ChatSort,
                             n.ShowMessageCtrl, n.GameMsg, n.EnterFillMoney})
            EXPECT_EQ(Form(form).DxForm().Visible(), 0) << form;
        EXPECT_EQ(Form(n.RightPlayerInfo).DxForm().Visible() == 0, c.sidePanelsHidden);
        EXPECT_EQ(Form(n.LeftPlayerInfo).DxForm().Visible() == 0, c.sidePanelsHidden);
        EXPECT_FALSE(Mod_Game::IsCarryCountdown);
        EXPECT_EQ(Mod_Game::CarryCountdown, 0);
        EXPECT_EQ(Mod_Game::CarryMoney, 0);
        n.SelfInfo = ownPanel;
    }
}

// The end empties the table: record, break timer, seat panels, card desk and ranking list. A
// failing step (no card desk bound) is logged and the ones after it still run.
TEST_F(TableWindow, EndEmptiesTheTablePastAFailingStep) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qx_tolmar_end_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Mod_Game::LogFolder = dir.string();
    Mod_Game::InstallErrorSink();
    platform::sys::SetTrapsOn(true);
    const GameExports::Table bound = GameExports::Exports();
    auto& n = Mod_CreateForm::FormNames;
    for (bool desk : {true, false}) {
        SCOPED_TRACE(desk);
        GameExports::Table table = bound;
        table.Card_ClearDesk = desk ? CloseFakeClearDesk : nullptr;
        GameExports::SetExports(table);
        g_closeDeskCleared = 0;
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = 1;
        t.DoubleCount = 3;
        t.BreakTimeTotal = 15000;
        t.BreakTimeStart = 1234;
        t.BreakTimeLeft = 9;
        t.Players[1].NickName = u"east";
        Form(n.RightPlayerInfo).Labels(1).Setcaption(u"east");
        Form(n.ChatSort).ListBoxes(1).add(u"east", 0, u"1", 0xFFFFFFFFu);
        Mod_Function::EndGame();
        EXPECT_EQ(t.DoubleCount, 0);
        EXPECT_EQ(t.Players[1].NickName, u"");
        EXPECT_EQ(t.BreakTimeTotal, 0);
        EXPECT_EQ(t.BreakTimeStart, 0);
        EXPECT_EQ(t.BreakTimeLeft, 0);
        EXPECT_EQ(ToUtf8(Form(n.RightPlayerInfo).Labels(1).caption()), "");
        EXPECT_EQ(Form(n.ChatSort).ListBoxes(1).Count(), 0);
        EXPECT_EQ(g_closeDeskCleared, desk ? 1 : 0);
    }
    std::ifstream log(dir / "log.ostrallog");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("QL_Card_ClearDesk"), std::string::npos) << all;
    EXPECT_NE(all.find("GameCleanUp"), std::string::npos) << all;
    GameExports::SetExports(bound);
    platform::sys::SetTrapsOn(false);
    Mod_Game::LogFolder.clear();
    fs::remove_all(dir);
}

std::vector<std::string> g_maps;
std::vector<std::pair<int32_t, int32_t>> g_cameras;
int32_t RecordMap(const char* path, int32_t x, int32_t y) {
    g_maps.push_back(std::string(path) + "@" + std::to_string(x) + "," + std::to_string(y));
    return 1;
}
int32_t RecordCamera(int32_t value, int32_t mode) {
    g_cameras.emplace_back(value, mode);
    return 1;
}

// Opening the table puts the table's map at (192, 112) and fixes the camera on its middle
// (8323156: x 127, y 84 in 4-pixel units; mode 3), each time it opens.
TEST_F(TableWindow, OpeningPutsTheMapAndFixesTheCamera) {
    // The two entries swapped in the bound table itself: binding another table would let go of
    // the engine's device.
    auto& live = const_cast<mod_QuillonEx::QuillonExportTable&>(mod_QuillonEx::Exports());
    const auto changeMap = std::exchange(live.changeMap, RecordMap);
    const auto camera = std::exchange(live.SetCameraTrack, RecordCamera);
    g_maps.clear();
    g_cameras.clear();
    Mod_Function::ShowGameForm();
    Mod_Function::ShowGameForm();
    live.changeMap = changeMap;
    live.SetCameraTrack = camera;
    const std::string map = Mod_Game::GameDataPath + "UI/tolmar.map@192,112";
    EXPECT_EQ(g_maps, (std::vector<std::string>{map, map}));
    const std::pair<int32_t, int32_t> middle{8323156, 3};
    EXPECT_EQ(g_cameras, (std::vector<std::pair<int32_t, int32_t>>{middle, middle}));
}

int16_t g_linkAtClear = -1;
void ClearDeskReadingTheLink() { g_linkAtClear = Mod_Game::Net().GetConnectState(); }

// The end closes the connection to the game server before it empties the table: the card desk,
// cleared on the way, finds the link already closed.
TEST_F(TableWindow, EndDisconnectsBeforeItClearsTheTable) {
    platform::net::TcpListener server;
    ASSERT_TRUE(server.Listen(0));
    auto& net = Mod_Game::Net();
    net.Connect(u"127.0.0.1", server.Port(), 0);
    std::unique_ptr<platform::net::TcpSocket> peer;
    for (int i = 0; i < 500 && (!peer || net.GetConnectState() != platform::net::sckConnected); ++i) {
        if (!peer) peer = server.Accept(5);
        net.Poll(5);
    }
    ASSERT_TRUE(peer);
    ASSERT_EQ(net.GetConnectState(), platform::net::sckConnected);
    const GameExports::Table bound = GameExports::Exports();
    GameExports::Table table = bound;
    table.Card_ClearDesk = ClearDeskReadingTheLink;
    GameExports::SetExports(table);
    g_linkAtClear = -1;
    Mod_Function::EndGame();
    GameExports::SetExports(bound);
    EXPECT_EQ(g_linkAtClear, platform::net::sckClosed);
    net.Disconnect();
}

}  // namespace
