// Leaving the hall and the hall's keys: the exit prompt's buttons, the resets of leaving with
// the exit request (10,2) carrying the user's token, the Esc key closing the shown windows
// before it asks, Alt+F4, and the quantity boxes' rules (a table of the pure rules, then the
// rose window's box driven through the main window's key events). Requests go to the
// hall-server test peer on 127.0.0.1; time is the test clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hall/EventServices.h"
#include "hall/FrmShowTip.h"
#include "client/GoodsRecord.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/QuantityRules.h"
#include "hall/frmMain.h"
#include "client/FrameRest.h"
#include "client/logins/RememberedLogins.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/window/Clipboard.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Timer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "tests/WaitBound.h"
#include "tests/hall/common/HallLeavingFixture.h"

namespace {

namespace eo = Mod_EngineOper;
using hall_test::HallLeavingFixture;

class HallLeaving : public HallLeavingFixture {};

TEST_F(HallLeaving, ButtonTwoOfTheShownPromptOnlyClosesIt) {
    Mod_Function::ShowExitQuery(u"ExitRoom");
    ASSERT_NE(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).Labels(2).caption(), u"是否退出大厅？");
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 2);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Tag(), u"");
    EXPECT_FALSE(Mod_Room::RoomExiting);
    EXPECT_EQ(myinfo.token, u"tok-5521");
    // Buttons 1 and 3 of a prompt without the tag close it too, and nothing more.
    Window(eo::ExitQueryForm).DxForm().SetVisible(-1);
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 3);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_FALSE(Mod_Room::RoomExiting);
}

TEST_F(HallLeaving, OnlyTheHallKindOpensThePromptAndAShownPromptStaysWhereItIs) {
    Mod_Function::ShowExitQuery(u"ExitGame");
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    Mod_Function::ShowExitQuery(u"ExitRoom");
    toolkit::UI_clsForm& prompt = Window(eo::ExitQueryForm).DxForm();
    prompt.SetLeft(prompt.Left() + 40);
    const float left = prompt.Left();
    eo::SelectedControlKey = u"1_Button1";
    Mod_Function::ShowExitQuery(u"ExitRoom");
    EXPECT_EQ(prompt.Left(), left);
    EXPECT_EQ(eo::SelectedControlKey, u"1_Button1");  // not raised
}

TEST_F(HallLeaving, ButtonThreeEmptiesTheRecordRereadsTheLoginsAndSendsTheTokenTaken) {
    myinfo.gameExe = u"tolmar.exe";
    myinfo.loadDownList.push_back(LoadDownRecord{-1, u"tolmar", 16, 5, 0, u"房间", 1, 0});
    myinfo.CurloadDown = 1;
    GoodsRecord petals;
    petals.id = 4;
    petals.count = 30;
    Mod_Function::MyGoods.push_back(petals);
    Mod_Function::MyGoodsNum = 1;
    Mod_Events::RosePetals = 30;
    Mod_Events::RoseLeftToday = 20;
    Mod_Events::RoseGivenToday = 180;
    Mod_Events::RoseTaskProgress = 80;
    Mod_Events::RoseTotalNum = 1000;
    Mod_Events::HoverTile = 12;
    Mod_CreateForm::create_RoseContribute();
    ASSERT_GT(eo::RoseContributeForm, 0);
    Window(eo::RoseContributeForm).DxForm().SetVisible(-1);
    Window(eo::RoseContributeForm).DxForm().SetTag(u"20");
    Window(eo::RoseContributeForm).TextBoxes(1).Settext(u"7");
    WriteUserinfo("later01");

    Mod_Function::ShowExitQuery(u"ExitRoom");
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 3);

    EXPECT_TRUE(Mod_Room::RoomExiting);
    EXPECT_EQ(eo::ExitChoice, 2);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_EQ(myinfo.machineCode, u"0123456789abcdef0123456789abcdef");
    EXPECT_EQ(myinfo.remarkSeq, 7);
    for (const std::u16string* emptied : {&myinfo.account, &myinfo.token, &myinfo.gameExe}) EXPECT_EQ(*emptied, u"");
    EXPECT_EQ(myinfo.gold, 0);
    EXPECT_EQ(myinfo.loadDownList.size(), 1u);
    EXPECT_EQ(myinfo.CurloadDown, 0);
    EXPECT_EQ(Mod_Function::MyGoodsNum, 0);
    EXPECT_EQ(Mod_Function::MyGoods.size(), 1u);
    EXPECT_EQ(Mod_Events::HoverTile, 0);
    for (int32_t figure : {Mod_Events::RosePetals, int32_t{Mod_Events::RoseLeftToday}, int32_t{Mod_Events::RoseGivenToday},
                           int32_t{Mod_Events::RoseTaskProgress}, Mod_Events::RoseTotalNum})
        EXPECT_EQ(figure, 0);
    EXPECT_EQ(Mod_Events::RoseDayLimit, 200);
    EXPECT_EQ(Window(eo::RoseContributeForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::RoseContributeForm).DxForm().Tag(), u"");
    EXPECT_EQ(Window(eo::RoseContributeForm).TextBoxes(1).text(), u"0");
    EXPECT_EQ(Mod_Function::SavedUserList[1].username, u"later01");
    // (10,2) with the token the user had before the record was emptied.
    const PeerPacket exit = WaitRequest(2);
    EXPECT_NE(exit.body.find("tok-5521"), std::string::npos);
}

TEST_F(HallLeaving, TheExitCompletesTwoToThreeSecondsAfterThePress) {
    clock_->Set(500000);
    eo::SecondSlotTime = 500000 - 600;  // the slot last ran 600 ms before the press
    Mod_Function::ShowExitQuery(u"ExitRoom");
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 1);
    uint32_t doneAt = 0;
    for (uint32_t t = 500000; t <= 504000 && doneAt == 0; t += 50) {
        clock_->Set(t);
        eo::OneSecondsTimer();
        if (eo::ExitRequested) doneAt = t;
    }
    EXPECT_GE(doneAt, 502000u);
    EXPECT_LE(doneAt, 503050u);
    EXPECT_FALSE(Mod_Room::RoomExiting);
}

// The login window that "重新登录" brings back waits for input as a fresh one does, past the
// keep-alive's time and a minute on, whatever the server does with the connection the hall
// leaves: one it ended is not waited on (at its end it reads as input at once, for ever), and one
// it keeps owes no keep-alive before a login (the login window sends none).
TEST_F(HallLeaving, TheLoginWindowBroughtBackWaitsAsAFreshOne) {
    const struct {
        const char* what;
        bool serverEnds;
    } cases[] = {
        {"the server ends the connection on the exit request", true},
        {"the server keeps the connection", false},
    };
    std::vector<std::pair<uint32_t, std::vector<int>>> waits;
    eo::SetInputWait([&](uint32_t ms, const std::vector<int>& fds) { waits.emplace_back(ms, fds); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (net_->GetConnectState() != 7) {
            net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
            for (int i = 0; i < 1000 && net_->GetConnectState() != 7; ++i) net_->Poll(5);
            ASSERT_EQ(net_->GetConnectState(), 7);
            myinfo.token = u"tok-5521";
        }
        Mod_Room::HallMode = true;
        const size_t exits = Requests(2).size();
        Mod_Function::ShowExitQuery(u"ExitRoom");
        Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 3);
        qxtest::StepUntil([&] { return Requests(2).size() != exits; },
                          [&] { peer_.WaitReceived(peer_.Received().size() + 1, 10); });
        ASSERT_EQ(Requests(2).size(), exits + 1);
        const uint32_t left = platform::sys::timeGetTime();
        if (c.serverEnds) {
            peer_.Push({PeerAction::Close()});
            qxtest::StepUntil([&] { return net_->GetConnectState() != 7; }, [&] { net_->Poll(5); });
            ASSERT_NE(net_->GetConnectState(), 7);
        }
        clock_->Set(left + 2000);
        eo::SecondSlotTime = left;
        eo::OneSecondsTimer();
        ASSERT_FALSE(Mod_Room::HallMode);

        const std::vector<int> input =
            c.serverEnds ? std::vector<int>{} : std::vector<int>{net_->Winsock2().Descriptor()};
        qxclient::EnableFrameRest(true);
        for (uint32_t after : {2000u, 8001u, 60000u}) {
            waits.clear();
            clock_->Set(left + after);
            eo::LoginWindowPass();
            ASSERT_EQ(waits.size(), 1u) << after;
            EXPECT_EQ(waits[0].first, eo::kLoginRestWaitMs) << after << " ms after the exit";
            EXPECT_EQ(waits[0].second, input) << after << " ms after the exit";
        }
        qxclient::EnableFrameRest(false);
    }
    eo::SetInputWait(nullptr);
}

// The tip box's modal loop sleeps between window messages as a login-window pass does, until a
// message comes or the hall connection has input: after a wrong password (the hall mode still
// on, the connection kept), over the registration window whose connection is kept alive past its
// keep-alive's time (nobody sends it while the box stands: a wait cut to it would not sleep at
// all) and once the server ended the connection; a registration's connect under way is looked
// at every frame. The OK press is a window timer of the parent that closes the box.
TEST_F(HallLeaving, ATipBoxWaitsAsTheLoginWindowDoes) {
    FrmShowTip tip;
    platform::window::CreateParams p;
    p.title = u" Wendrel";
    p.proc = [&](platform::window::HWND h, platform::window::UINT m, platform::window::WPARAM w,
                 platform::window::LPARAM l) -> platform::window::LRESULT {
        if (m != platform::window::WM_TIMER) return platform::window::DefWindowProc(h, m, w, l);
        platform::window::KillTimer(h, w);
        tip.Close();
        return 0;
    };
    const platform::window::HWND login = platform::window::CreateWindow(p);
    ASSERT_NE(login, 0);
    platform::window::ShowWindow(login, platform::window::SW_SHOW);
    tip.OnShown = [&](const std::u16string&) {
        platform::window::PumpMessages();  // what showing the box posted
        platform::window::SetTimer(login, 1, 1);
        clock_->Advance(1);
    };
    std::vector<std::pair<uint32_t, std::vector<int>>> waits;
    eo::SetInputWait([&](uint32_t ms, const std::vector<int>& fds) { waits.emplace_back(ms, fds); });
    qxclient::EnableFrameRest(true);
    const struct {
        const char* what;
        bool serverEnds, registConnected;
        int32_t keepAliveAgo;
        int16_t registPending;
        uint32_t wait;
    } cases[] = {
        {"after a wrong password", false, false, 2000, 0, eo::kLoginRestWaitMs},
        {"over the registration window, its keep-alive overdue", false, true, 9000, 0, eo::kLoginRestWaitMs},
        {"a registration's connect under way", false, false, 2000, 1, eo::kLoginPassWaitMs},
        {"the server ended the connection", true, false, 2000, 0, eo::kLoginRestWaitMs},
    };
    Mod_Room::HallMode = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.serverEnds) {
            peer_.Push({PeerAction::Close()});
            qxtest::StepUntil([&] { return net_->GetConnectState() != 7; }, [&] { net_->Poll(5); });
            ASSERT_NE(net_->GetConnectState(), 7);
        }
        Mod_Room::RegistConnected = c.registConnected;
        Mod_Room::RegistPending = c.registPending;
        Mod_Room::KeepAliveCurrTime = platform::sys::timeGetTime() - static_cast<uint32_t>(c.keepAliveAgo);
        const std::vector<int> input =
            c.serverEnds ? std::vector<int>{} : std::vector<int>{net_->Winsock2().Descriptor()};
        waits.clear();
        tip.showTipMsg(login, 1, u"用户名或者密码错误");
        EXPECT_FALSE(platform::window::IsWindowVisible(tip.hWnd()));
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0].first, c.wait);
        EXPECT_EQ(waits[0].second, input);
    }
    Mod_Room::HallMode = false;
    Mod_Room::RegistConnected = false;
    Mod_Room::RegistPending = 0;
    qxclient::EnableFrameRest(false);
    eo::SetInputWait(nullptr);
    platform::window::DestroyWindow(login);
}

TEST_F(HallLeaving, LeavingDeclinesADownloadQuestionAndStopsTheRunningDownload) {
    std::vector<std::u16string> answered;
    Services().loadDownQuery_ButtonClick = [&](int16_t b) { answered.push_back(u"query" + Num(b)); };
    EventHooks().LoadDownShow_ButtonClick = [&](int16_t b) {
        answered.push_back(u"list" + Num(b) + (Mod_Room::RoomExiting ? u" leaving" : u""));
    };
    Mod_Function::LoadDownQuery().visible = true;
    Mod_Function::LoadDownShow().visible = true;
    Mod_Function::ShowExitQuery(u"ExitRoom");
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 1);
    // The list is answered once the exit is under way: no queued download starts after it.
    EXPECT_EQ(answered, (std::vector<std::u16string>{u"query3", u"list1 leaving"}));
}

TEST_F(HallLeaving, EscClosesTheShownWindowsThenAsksThenClosesThePrompt) {
    Window(eo::RoomCheckForm).DxForm().SetVisible(-1);
    Window(eo::RoomShopForm).DxForm().SetVisible(-1);
    frmMain::Form_KeyUp(27, 0);
    EXPECT_EQ(Window(eo::RoomCheckForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::RoomShopForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    // Esc with a modifier does nothing.
    for (int16_t shift : {1, 2, 4}) {
        frmMain::Form_KeyUp(27, shift);
        EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0) << shift;
    }
    frmMain::Form_KeyUp(27, 0);
    EXPECT_NE(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Tag(), u"ExitRoom");
    frmMain::Form_KeyUp(27, 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_FALSE(Mod_Room::RoomExiting);
}

TEST_F(HallLeaving, AltF4AsksUnlessTheHallIsBeingLeft) {
    frmMain::Form_KeyDown(115, 4);
    EXPECT_NE(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    Mod_Function::ExitQuery_ButtonClick(eo::ExitQueryForm, 1);
    frmMain::Form_KeyDown(115, 4);
    frmMain::Form_KeyUp(27, 0);
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
}

// ---- the quantity boxes

TEST(QuantityRules, ShopBoxes) {
    using Mod_Function::QuantityGoods;
    struct Case {
        const char16_t* name;
        std::u16string typed;
        double gold, price;
        bool listed;
        std::u16string text, total;
        bool notice;
    };
    const Case cases[] = {
        {u"a lone 0 empties the box, total 0", u"0", 250, 100, true, u"", u"0金", false},
        {u"the gold buys two", u"3", 250, 100, true, u"2", u"200金", false},
        {u"the gold buys none", u"3", 50, 100, true, u"0", u"0金", true},
        {u"999 at most", u"1200", 1e9, 1, true, u"999", u"999金", false},
        {u"a price rounding to 0 divides unrounded", u"900", 250, 0.4, true, u"625", u"250金", false},
        {u"halves round to even: 250.5 / 2.5 -> 250 / 2", u"200", 250.5, 2.5, true, u"125", u"312.5金", false},
        {u"a position without goods is left alone", u"7", 0, 0, false, u"7", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.name));
        const auto goods = c.listed ? std::optional<QuantityGoods>(QuantityGoods{c.price, 0}) : std::nullopt;
        const Mod_Function::QuantityOutcome out = Mod_Function::ShopQuantityRule(c.typed, true, goods, c.gold);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.total.value_or(u""), c.total);
        EXPECT_EQ(out.notEnoughGold, c.notice);
    }
    // No goods in the shop list: only the lone 0 is emptied.
    EXPECT_EQ(Mod_Function::ShopQuantityRule(u"0", false, QuantityGoods{1, 0}, 5).text, u"");
    EXPECT_FALSE(Mod_Function::ShopQuantityRule(u"5", false, QuantityGoods{1, 0}, 5).total);
}

TEST(QuantityRules, ReclaimAndRoseBoxesAndTheKeyFilter) {
    using Mod_Function::QuantityGoods;
    const auto reclaim = [](const std::u16string& t) {
        return Mod_Function::ReclaimQuantityRule(t, true, QuantityGoods{50, 4});
    };
    EXPECT_EQ(reclaim(u"7").text, u"4");
    EXPECT_EQ(reclaim(u"7").total.value_or(u""), u"200金");
    EXPECT_EQ(reclaim(u"0").text, u"");
    EXPECT_FALSE(reclaim(u"0").total);  // the label keeps what it showed
    EXPECT_EQ(Mod_Function::ReclaimQuantityRule(u"3", true, std::nullopt).text, u"3");

    struct Rose {
        std::u16string typed;
        int32_t petals, left;
        std::u16string text;
    };
    for (const Rose& r : {Rose{u"25", 30, 20, u"20"}, Rose{u"35", 30, 20, u"20"}, Rose{u"25", 10, 20, u"10"},
                          Rose{u"15", 30, 20, u"15"}, Rose{u"0", 30, 20, u""}, Rose{u"9", 0, 20, u"9"}}) {
        SCOPED_TRACE(platform::text::ToUtf8(r.typed) + " " + std::to_string(r.petals) + "/" + std::to_string(r.left));
        EXPECT_EQ(Mod_Function::RoseQuantityRule(r.typed, r.petals, r.left), r.text);
    }

    EXPECT_TRUE(Mod_Function::QuantityKeyAllowed(u'5', 0, true));
    EXPECT_FALSE(Mod_Function::QuantityKeyAllowed(u'5', 0, false));  // 999 already
    EXPECT_TRUE(Mod_Function::QuantityKeyAllowed(u'5', 3, false));   // replaces a selection
    EXPECT_TRUE(Mod_Function::QuantityKeyAllowed(8, 0, true));
    EXPECT_FALSE(Mod_Function::QuantityKeyAllowed(u'a', 0, true));
    EXPECT_FALSE(Mod_Function::QuantityKeyAllowed(u'-', 2, true));
}

TEST_F(HallLeaving, TheRoseBoxTakesDigitsUpToWhatMayBeDonatedAndRefusesAPasteOfOtherText) {
    Mod_CreateForm::create_RoseContribute();
    Mod_Form::FormRecord& rose = Window(eo::RoseContributeForm);
    rose.DxForm().SetVisible(-1);
    toolkit::UI_clsTextBox& box = rose.TextBoxes(1);
    box.Settext(u"");
    box.setFocus(toolkit::kTrue);
    eo::FocusFormIndex = eo::RoseContributeForm;
    eo::FocusTextBoxIndex = 1;
    Mod_Events::RosePetals = 30;
    Mod_Events::RoseLeftToday = 20;
    for (char16_t c : std::u16string(u"0")) frmMain::Form_KeyPress(static_cast<int16_t>(c));
    EXPECT_EQ(box.text(), u"");
    for (char16_t c : std::u16string(u"2x5")) frmMain::Form_KeyPress(static_cast<int16_t>(c));
    EXPECT_EQ(box.text(), u"20");
    box.Settext(u"");
    platform::window::SetClipboardText(u"12a");
    frmMain::Form_KeyDown(86, 2);
    EXPECT_EQ(box.text(), u"");
    platform::window::SetClipboardText(u"1200");
    frmMain::Form_KeyDown(86, 2);
    EXPECT_EQ(box.text(), u"20");
    // No petals: every digit is refused.
    box.Settext(u"");
    Mod_Events::RosePetals = 0;
    frmMain::Form_KeyPress(u'3');
    EXPECT_EQ(box.text(), u"");
}

}  // namespace
