// Between rounds on the sample installation's windows, with the game server's side played by
// the server test peer: the game message box (its text in label 2, the boxes that end the game
// kept and leaving the table on OK), the message log's lines, the carried-coins question and the
// top-up and cash-out window (their buttons and what they send), the break window (count-down,
// buttons by room kind, continue) and the count-down formatter; the report, the round record
// written and uploaded by the uploader program to the upload peer, which stores it.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/RoundRecordFile.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "tests/WaitBound.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/httppeer/HttpPeer.h"
#include "tools/reporter/HttpPut.h"

namespace {

using namespace std::string_literals;
using platform::text::ToUtf8;
using qxclient::HexOf;

class BetweenRounds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
        ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
        TableRecords::ClearMyTableInfo();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        frmMain::BindNetwork();
        ASSERT_TRUE(peer_.Start());
        Mod_Game::Net().Connect(u"127.0.0.1", peer_.Port(), 0);
        for (int i = 0; i < 1000 && Mod_Game::Net().GetConnectState() != 7; ++i) Mod_Game::Net().Poll(5);
        ASSERT_EQ(Mod_Game::Net().GetConnectState(), 7);
        ASSERT_TRUE(peer_.WaitConnections(1));
        Mod_Game::IsExiting = false;
    }
    void TearDown() override {
        Mod_Game::Net().Disconnect();
        peer_.Stop();
        NW_CmdTables::Clear();
        Mod_CreateForm::FormNames = {};
        Mod_Game::IsExiting = false;
        Mod_Game::IsCarryCountdown = false;
        Mod_Game::CarryCountdown = 0;
        Mod_Game::CarryMoney = 0;
        Mod_Room::ClearRooms();
        TableRecords::ClearMyTableInfo();
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static std::string Label(int16_t form, int32_t label) { return ToUtf8(Form(form).Labels(label).caption()); }
    static std::string Box(int16_t form) { return ToUtf8(Form(form).TextBoxes(1).text()); }
    static bool Shown(int16_t form) { return Form(form).DxForm().Visible() != 0; }
    // A left click on the button.
    static void Click(int16_t form, int16_t button) {
        Mod_EngineOper::MouseButton = 1;
        Mod_GameForm::ButtonClick(form, button);
    }
    // The bodies of the requests (big, small) the peer got so far, waiting for `atLeast`.
    std::vector<std::string> Sent(int big, int small, size_t atLeast = 0) {
        std::vector<std::string> out;
        for (int i = 0; i < 200; ++i) {
            out.clear();
            for (const auto& p : peer_.Received())
                if (p.header.cmdBType == big && p.header.cmdSType == small) out.push_back(HexOf(p.body));
            if (out.size() >= atLeast) break;
            Mod_Game::Net().Poll(5);
        }
        return out;
    }
    // A ready or top-up body: one byte, then the amount as the 8-byte number of the codec.
    static std::string Amount(uint8_t head, int64_t v) {
        std::string b(1, static_cast<char>(head));
        for (int i = 0; i < 8; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return HexOf(b);
    }
    void Login() { frmMain::MsgRecv_ReceiveMessage(1, 1, 1, {u"0"}); }
    // A room of the list: its id, server room id, kind and linked room.
    static Mod_Room::RoomRecord Room(int32_t id, int32_t roomId, int16_t kind, int32_t grid) {
        Mod_Room::RoomRecord r;
        r.id = id;
        r.Roomid = roomId;
        r.rt = kind;
        r.grid = grid;
        return r;
    }
    // The bet panel's reveal of a won amount, its intro played: running from slot 10.
    static void StartSmokeReveal() {
        Mod_Function::ShowSmokePrize(305, -1);
        Mod_Function::SmokePrizeIntroOver();
        ASSERT_GE(Mod_Function::SmokePrizeSlot, 0);
    }

    platform::sys::TestClock clock_{400000};
    qxclient::EngineClient client_;
    HallPeer peer_;
};

const std::string kLoginFailed = "\xe7\x99\xbb\xe9\x99\x86\xe5\xa4\xb1\xe8\xb4\xa5";  // 登陆失败

// The box shows its text in label 2 under the title, clears the tag and becomes the window the
// forms pass brings to the front; a box that ends the game stays and its OK leaves the table;
// a lottery box is replaced and then only closes.
TEST_F(BetweenRounds, GameMessageBoxKeepsGameEndingBoxesAndTheirOkLeaves) {
    const int16_t box = Mod_CreateForm::FormNames.GameMsg;
    ASSERT_GT(box, 0);
    const std::string title = Label(box, 1);
    struct Case {
        std::u16string firstKind;
        bool secondShown;   // the later plain notice replaced the first box
        bool okLeaves;      // OK on the box then left the table
    };
    const std::vector<Case> cases = {
        {u"\u767b\u9646\u5931\u8d25", false, true},  // 登陆失败
        {u"\u91cd\u8fde\u5931\u8d25", false, true},  // 重连失败
        {u" 1 ", true, false},                      // not the kind "1": the protection compares exactly
        {u"1", false, true},
        {u"\u62bd\u5956", true, false},              // 抽奖
        {u"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.firstKind));
        Form(box).DxForm().SetVisible(toolkit::kFalse);
        Mod_Game::IsExiting = false;
        Mod_EngineOper::PressedControlName.clear();
        Mod_Function::ShowGameMsg(u"first");
        Mod_Function::SetGameMsgTag(c.firstKind);
        EXPECT_EQ(Label(box, 2), "first");
        EXPECT_EQ(Label(box, 1), title);
        EXPECT_TRUE(Shown(box));
        EXPECT_EQ(ToUtf8(Mod_EngineOper::PressedControlName), "Form" + std::to_string(box));
        Mod_Function::ShowGameMsg(u"second");
        EXPECT_EQ(Label(box, 2), c.secondShown ? "second" : "first");
        EXPECT_EQ(Form(box).DxForm().Tag().empty(), c.secondShown);
        Click(box, 2);  // the box has no second button: nothing happens
        EXPECT_TRUE(Shown(box));
        Click(box, 1);
        EXPECT_FALSE(Shown(box));
        EXPECT_EQ(Mod_Game::IsExiting, c.okLeaves);
    }
    EXPECT_EQ(Sent(1, 2, 3).size(), 3u);  // each leave sent (1,2) once
}

// A failed jump's OK also hides the break window.
TEST_F(BetweenRounds, FailedJumpBoxHidesTheBreakAndLeaves) {
    const auto& n = Mod_CreateForm::FormNames;
    Form(n.MidBreak).DxForm().SetVisible(toolkit::kTrue);
    Mod_Function::ShowGameMsg(u"x");
    Mod_Function::SetGameMsgTag(u"\u8df3\u8f6c\u5931\u8d25");  // 跳转失败
    Click(n.GameMsg, 1);
    EXPECT_FALSE(Shown(n.MidBreak));
    EXPECT_FALSE(Shown(n.GameMsg));
    EXPECT_TRUE(Mod_Game::IsExiting);
}

// Each kind of log line: prefix, seat name and colour; an unknown kind adds nothing; a seat
// outside the table is logged and shows no name.
TEST_F(BetweenRounds, MessageLogLinesByKind) {
    const int16_t area = Mod_CreateForm::FormNames.ChatSort;
    ASSERT_GT(area, 0);
    ASSERT_TRUE(Form(area).TextBoxes.Holds(1));
    TableRecords::MyTableInfo.Players[1].NickName = u"X";
    TableRecords::MyTableInfo.Players[2].NickName = u"Y";
    struct Case {
        int32_t seat;
        int16_t kind;
        uint32_t colour;
        std::u16string text;
        std::string line;  // empty with `added` false: no line
        uint32_t shown;
        bool added;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, u"T", "\xe3\x80\x90\xe7\xb3\xbb\xe7\xbb\x9f\xe3\x80\x91T", 0xFFFF0000u, true},           // 【系统】
        {0, 1, 0xFF00FF00u, u"T", "\xe3\x80\x90\xe7\xb3\xbb\xe7\xbb\x9f\xe3\x80\x91T", 0xFF00FF00u, true},
        {0, 2, 0, u"T", "\xe3\x80\x90\xe6\x8f\x90\xe7\xa4\xba\xe3\x80\x91T", 0xFFFFFF00u, true},           // 【提示】
        {0, 3, 0, u"T", "T", 0xFF00FF00u, true},
        {1, 0, 0xFF123456u, u"T", "\xe3\x80\x90\xe7\x9f\xad\xe8\xaf\xad\xe3\x80\x91X\xe8\xaf\xb4:T", 0xFFFFFFFFu, true},  // 【短语】X说:T
        {2, 4, 0, u"F",
         "\xe3\x80\x90\xe8\xa1\xa8\xe6\x83\x85\xe3\x80\x91[Y]\xe4\xbd\xbf\xe7\x94\xa8\xe4\xba\x86\xe5\x8a\xa8\xe6\x80\x81"
         "\xe8\xa1\xa8\xe6\x83\x85[F]",
         0xFFFFFFFFu, true},  // 【表情】[Y]使用了动态表情[F]
        {3, 0, 0, u"T", "", 0xFFFFFFFFu, false},  // logged; the empty line it makes is not kept by the box
        {0, 5, 0, u"T", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto before = Form(area).TextBoxes(1).MessageLines().size();
        Mod_Function::AddMsgToShowMessage(c.seat, c.text, c.kind, static_cast<int32_t>(c.colour));
        const auto& lines = Form(area).TextBoxes(1).MessageLines();
        ASSERT_EQ(lines.size(), before + (c.added ? 1 : 0));
        if (!c.added) continue;
        EXPECT_EQ(ToUtf8(lines.back().Text), c.line);
        EXPECT_EQ(lines.back().Color, c.shown);
        EXPECT_EQ(lines.back().Type, 100);
    }
}

// The carried-coins question at a gold room's login: plus and minus within the threshold and
// the gold, the threshold's hint, OK and Enter sending the ready request with the amount; a
// fourth button answers nothing (the window stays with the amount raised, and OK sends that
// amount, not the one it opened with); a player below the threshold carries all his gold.
TEST_F(BetweenRounds, CarriedCoinsQuestionIsAnswered) {
    const int16_t entry = Mod_CreateForm::FormNames.EnterFillMoney;
    ASSERT_GT(entry, 0);
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomType = 1;
    struct Step {
        int16_t button;  // 0: type the text into the box first; 13: the Enter key
        std::u16string typed;
        std::string box;
        std::string hint;
    };
    struct Case {
        double gold;
        std::vector<Step> steps;
        int64_t sent;  // -1: nothing sent
    };
    const std::string kBelowThreshold =  // 携带金额不能少于携带门槛10000
        "\xe6\x90\xba\xe5\xb8\xa6\xe9\x87\x91\xe9\xa2\x9d\xe4\xb8\x8d\xe8\x83\xbd\xe5\xb0\x91\xe4\xba\x8e\xe6\x90\xba\xe5\xb8\xa6"
        "\xe9\x97\xa8\xe6\xa7\x9b"
        "10000";
    const std::string kTooLittle = "\xe6\x82\xa8\xe7\x9a\x84\xe9\x87\x91\xe5\xb8\x81\xe4\xb8\x8d\xe8\xb6\xb3";  // 您的金币不足
    const std::vector<Case> cases = {
        {30000, {{2, u"", "20000", ""}, {2, u"", "30000", ""}, {2, u"", "30000", ""}, {0, u"15000", "15000", ""},
                 {3, u"", "10000", ""}, {0, u"5000", "5000", ""}, {1, u"", "5000", kBelowThreshold},
                 {0, u"40000", "40000", ""}, {1, u"", "40000", kTooLittle}, {0, u"20000", "20000", ""}, {1, u"", "20000", ""}},
         20000},
        {30000, {{0, u"30000", "30000", ""}, {13, u"", "30000", ""}}, 30000},
        {30000, {{2, u"", "20000", ""}, {4, u"", "20000", ""}, {1, u"", "20000", ""}}, 20000},
        {8000, {{2, u"", "8000", ""}, {3, u"", "8000", ""}, {1, u"", "8000", ""}}, 8000},
    };
    int64_t readies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        t.Gold = c.gold;
        t.RoomDbc = 10000;
        Login();
        ASSERT_TRUE(Shown(entry));
        EXPECT_EQ(Box(entry), c.gold > 10000 ? "10000" : "8000");
        for (const Step& s : c.steps) {
            Mod_Function::PlayTipText.clear();
            if (s.button == 0)
                Form(entry).TextBoxes(1).Settext(s.typed);
            else if (s.button == 13)
                frmMain::KeyDown(13, 0);
            else
                Click(entry, s.button);
            EXPECT_EQ(Box(entry), s.box) << s.button;
            EXPECT_EQ(ToUtf8(Mod_Function::PlayTipText), s.hint) << s.button;
        }
        EXPECT_FALSE(Shown(entry));
        EXPECT_FALSE(Mod_Game::IsCarryCountdown);
        const auto sent = Sent(1, 3, static_cast<size_t>(++readies));
        ASSERT_EQ(sent.size(), static_cast<size_t>(readies));
        EXPECT_EQ(sent.back(), Amount(0, c.sent));
        EXPECT_EQ(Mod_Game::CarryMoney, static_cast<double>(c.sent));
    }
}

// The pixels of the window's amount box (text box 1) that differ between two pictures of the table.
int BoxPixelsChanged(FIBITMAP* a, FIBITMAP* b, int16_t form) {
    auto& box = Mod_Form::Forms(form).TextBoxes(1);  // placed on the table already
    const int left = static_cast<int>(box.Left()), top = static_cast<int>(box.Top());
    const int h = static_cast<int>(FreeImage_GetHeight(a));
    int n = 0;
    for (int y = top; y < top + static_cast<int>(box.height()); ++y) {
        const BYTE* p = FreeImage_GetScanLine(a, h - 1 - y);
        const BYTE* q = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = left; x < left + static_cast<int>(box.width()); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[3 * x + c] - q[3 * x + c]) > 24) {
                    ++n;
                    break;
                }
    }
    return n;
}

// The amount of each carried-coins window is read on the drawn table: the entry question opens
// showing its preset (a picture of the box emptied differs from it) and its plus shows the
// raised amount; so do the top-up window's "0" and its plus.
TEST_F(BetweenRounds, CarriedCoinsAmountsAreSeenInTheirBoxes) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomType = 1;
    t.Gold = 50000;
    t.RoomDbc = 20000;
    struct Case {
        const char* name;
        std::function<int16_t()> open;  // shows the window, gives its number
        int16_t plus;
        std::string preset, raised;
    };
    const std::vector<Case> cases = {
        {"entry", [&] { Login(); return n.EnterFillMoney; }, 2, "20000", "30000"},
        {"top-up", [&] { Click(n.MidBreak, 4); return n.GameFillMoney; }, 3, "0", "10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t form = c.open();
        ASSERT_GT(form, 0);
        ASSERT_TRUE(Shown(form));
        EXPECT_EQ(Box(form), c.preset);
        FIBITMAP* preset = qxclient::FramesShot(clock_, 3);
        Form(form).TextBoxes(1).Settext(u"");
        FIBITMAP* empty = qxclient::FramesShot(clock_, 3);
        Form(form).TextBoxes(1).Settext(platform::text::FromUtf8(c.preset));
        Click(form, c.plus);
        EXPECT_EQ(Box(form), c.raised);
        FIBITMAP* raised = qxclient::FramesShot(clock_, 3);
        EXPECT_GT(BoxPixelsChanged(preset, empty, form), 20) << "the preset is not seen";
        EXPECT_GT(BoxPixelsChanged(raised, preset, form), 10) << "the raised amount is not seen";
        for (FIBITMAP* shot : {preset, empty, raised}) FreeImage_Unload(shot);
        Form(form).DxForm().SetVisible(toolkit::kFalse);
    }
}

// The break window's buttons 4 and 5 open the top-up and cash-out window (a second press
// closes it); its plus and minus stay within 0 and the most shown, OK sends (1,19) with the
// mode and the amount, an amount of 0 sends nothing; new gold refreshes a top-up's most only.
TEST_F(BetweenRounds, TopUpAndCashOutWindow) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomType = 1;
    t.Gold = 25000;
    t.RoomDbc = 10000;
    t.Players[0].Coin = 10000;
    Click(n.MidBreak, 5);
    const int16_t w = n.GameFillMoney;
    ASSERT_GT(w, 0);
    EXPECT_TRUE(Shown(w));
    EXPECT_EQ(Label(w, 2), "0");  // coins at the threshold: nothing to cash out
    EXPECT_EQ(ToUtf8(Form(w).DxForm().Tag()), "2");
    Click(n.MidBreak, 4);
    EXPECT_FALSE(Shown(w));
    Click(n.MidBreak, 4);
    EXPECT_TRUE(Shown(w));
    EXPECT_EQ(ToUtf8(Form(w).DxForm().Tag()), "1");
    EXPECT_EQ(Label(w, 4), "\xe8\xa1\xa5\xe4\xbb\x93");  // 补仓
    EXPECT_EQ(Label(w, 2), "25000");
    EXPECT_EQ(Box(w), "0");
    Click(w, 4);  // 0: nothing sent, the window stays
    EXPECT_TRUE(Shown(w));
    for (const char* expected : {"10000", "20000", "25000", "25000"}) {
        Click(w, 3);
        EXPECT_EQ(Box(w), expected);
    }
    Form(w).TextBoxes(1).Settext(u"5000");
    Click(w, 2);
    EXPECT_EQ(Box(w), "0");
    Click(w, 3);
    t.Gold = 30000;
    Mod_Function::RefreshGameInfo(30000);
    EXPECT_EQ(Label(w, 2), "30000");
    Click(w, 4);
    EXPECT_FALSE(Shown(w));
    const auto sent = Sent(1, 19, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Amount(1, 10000));
}

// The break window: the padded count-down of each (1,11), the buttons by room kind and the
// jump offer's rule, and continue sending the ready request with the carried coins.
TEST_F(BetweenRounds, BreakWindowCountDownButtonsAndContinue) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    const int16_t brk = n.MidBreak;
    const Mod_Room::RoomRecord points = Room(11, 101, 2, 201);
    Mod_Room::RoomRecord gold = Room(21, 201, 1, 0);
    gold.mins = 5000;
    Mod_Room::roominfo = {Mod_Room::RoomRecord{}, points, gold};
    struct Case {
        int16_t roomType;
        double gold;
        int32_t grid;
        bool jump, topUp;  // button 3 / buttons 4 and 5 shown
    };
    const std::vector<Case> cases = {
        {1, 30000, 201, false, true},
        {2, 5001, 201, true, false},
        {2, 5000, 201, false, false},  // gold equal to the threshold offers no jump
        {2, 90000, 0, false, false},   // no linked room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        Form(brk).DxForm().SetVisible(toolkit::kFalse);
        t.RoomType = c.roomType;
        t.Gold = c.gold;
        t.JumpRoomMins = 5000;
        t.RelationIndex = 1;
        Mod_Room::roominfo[1].grid = c.grid;
        t.BreakTimeTotal = 75000;
        Mod_Function::ShowMidBreak();
        ASSERT_TRUE(Shown(brk));
        EXPECT_EQ(Label(brk, 1), "01:15");
        EXPECT_TRUE(Form(brk).Labels(1).Visible());
        EXPECT_EQ(Form(brk).Buttons(3).Visible() != 0, c.jump);
        EXPECT_EQ(Form(brk).Labels(3).Visible() != 0, c.jump);
        EXPECT_EQ(Form(brk).Buttons(4).Visible() != 0, c.topUp);
        EXPECT_EQ(Form(brk).Buttons(5).Visible() != 0, c.topUp);
        t.BreakTimeTotal = 5400;  // a later (1,11) refreshes only the count-down
        Mod_Function::ShowMidBreak();
        EXPECT_EQ(Label(brk, 1), "00:05");
        EXPECT_EQ(Form(brk).Buttons(3).Visible() != 0, c.jump);
    }
    Mod_Game::CarryMoney = 12000;
    StartSmokeReveal();
    Click(brk, 1);
    EXPECT_FALSE(Shown(brk));
    EXPECT_EQ(t.BreakTimeTotal, 0);
    EXPECT_EQ(Mod_Function::SmokePrizeSlot, -1) << "the bet panel's reveal runs on into the next round";
    const auto sent = Sent(1, 3, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Amount(0, 12000));
}

// The login names the room in the top border and the window's caption: a room of a category
// after the category's name, a top-level room (the quick start) alone.
TEST_F(BetweenRounds, LoginTitlesTheWindowByItsRoom) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    Mod_Room::RoomRecord child = Room(11, 101, 1, 0), top = Room(4, 401, 1, 0);
    child.pid = 1;
    child.na = u"\u65b0\u624b\u573a";         // 新手场
    child.ParentName = u"\u91d1\u5e01\u573a";  // 金币场
    top.na = u"\u5feb\u901f\u5f00\u59cb";     // 快速开始
    Mod_Room::roominfo = {Mod_Room::RoomRecord{}, child, top};
    ASSERT_TRUE(Mod_CreateForm::Create_BorderTop());
    const struct {
        int32_t relationId;
        std::string caption;
    } cases[] = {{11, "\xe9\x87\x91\xe5\xb8\x81\xe5\x9c\xba-\xe6\x96\xb0\xe6\x89\x8b\xe5\x9c\xba"},  // 金币场-新手场
                 {4, "\xe5\xbf\xab\xe9\x80\x9f\xe5\xbc\x80\xe5\xa7\x8b"}};                      // 快速开始
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relationId);
        t.RoomType = 2;  // no carried-coins question
        t.RelationId = c.relationId;
        Login();
        EXPECT_EQ(Label(n.BianKuangTop, 1), c.caption);
    }
}

// The jump to the linked room of the same kind (nothing rebuilt): the leave, the table cleared
// of the last round (the game information's texts, a running reveal of the bet panel and its
// count) and the new room's figures taken, the answer awaited.
TEST_F(BetweenRounds, JumpLeavesTheTableClearedAndWaitsForTheNewRoom) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    const Mod_Room::RoomRecord from = Room(11, 101, 1, 102);
    Mod_Room::RoomRecord to = Room(12, 102, 1, 0);
    to.mins = 20000;
    to.lnum = 10;
    to.dbc = 200000;
    to.gid = 7;
    Mod_Room::roominfo = {Mod_Room::RoomRecord{}, from, to};
    t.RoomType = 1;
    t.Roomid = 101;
    t.RelationId = 11;
    t.RelationIndex = 1;
    t.Gold = 30000;
    t.JumpRoomMins = 20000;
    for (int32_t l : {7, 11, 13, 15}) Form(n.GameInfo).Labels(l).Setcaption(u"x");
    Form(n.Main).Labels(12).Setcaption(u"5");
    StartSmokeReveal();
    Form(n.MidBreak).DxForm().SetVisible(toolkit::kTrue);
    Click(n.MidBreak, 3);
    EXPECT_EQ(Sent(1, 2, 1), std::vector<std::string>{"00"});
    EXPECT_FALSE(Shown(n.MidBreak));
    for (int32_t l : {7, 11, 13, 15}) EXPECT_EQ(Label(n.GameInfo, l), "") << "label " << l;
    EXPECT_EQ(Mod_Function::SmokePrizeSlot, -1) << "the bet panel's reveal runs on";
    EXPECT_EQ(Label(n.Main, 12), "");
    EXPECT_EQ(t.Roomid, 102);
    EXPECT_EQ(t.RelationId, 12);
    EXPECT_EQ(t.RelationIndex, 2);
    EXPECT_EQ(t.RoomLnum, 10);
    EXPECT_EQ(t.RoomDbc, 200000);
    EXPECT_EQ(t.GameId, 7);
    EXPECT_NE(Mod_Game::JumpTime, 0u);
    Mod_Game::JumpTime = 0;
}

// The count-down texts: padded for the break and the ranking period, plain for the turn timers.
TEST_F(BetweenRounds, CountDownTexts) {
    const std::vector<std::tuple<int32_t, bool, std::string>> cases = {
        {75, true, "01:15"},  {5, true, "00:05"}, {6000, true, "100:00"}, {3599, true, "59:59"}, {3600, true, "60:00"},
        {61, false, "1:1"},   {65, false, "1:5"}, {45, false, "45"},      {0, false, "0"},
    };
    for (const auto& [seconds, padded, text] : cases)
        EXPECT_EQ(ToUtf8(Mod_Function::SecondToBreakTime(seconds, padded)), text) << seconds;
    // The ranking period: 2.5 s shows 00:02 at once, then counts down on the clock to 00:00.
    TableInfo& t = TableRecords::MyTableInfo;
    t.SortTimeLeft = 2500;
    t.SortTimeStamp = static_cast<int32_t>(platform::sys::timeGetTime());
    Mod_Function::ShowSortTime();
    const int16_t area = Mod_CreateForm::FormNames.ChatSort;
    EXPECT_EQ(Label(area, 4), "00:02");
    // The sample shows the count-down inside the area, clear of the own place's digits, the
    // total, the headings and the lists.
    {
        auto& f = Form(area);
        const auto& shown = f.Labels(4);
        EXPECT_NE(shown.Visible(), 0) << "the count-down is hidden";
        struct Rect {
            float l, t, w, h;
        };
        const Rect c{shown.Left(), shown.Top(), shown.width(), shown.height()};
        const auto& w = f.DxForm();
        EXPECT_TRUE(c.l >= w.Left() && c.t >= w.Top() && c.l + c.w <= w.Left() + w.width() && c.t + c.h <= w.Top() + w.height())
            << c.l << "," << c.t;
        std::vector<std::pair<std::string, Rect>> others;
        for (int i = 1; i <= 5; ++i)
            others.push_back({"picture " + std::to_string(i),
                              {f.Pictures(i).Left(), f.Pictures(i).Top(), f.Pictures(i).width(), f.Pictures(i).height()}});
        for (int i = 1; i <= 4; ++i)
            others.push_back({"animation " + std::to_string(i),
                              {f.Animations(i).Left(), f.Animations(i).Top(), static_cast<float>(f.Animations(i).width()),
                               static_cast<float>(f.Animations(i).height())}});
        for (int i : {1, 2, 6})
            others.push_back({"label " + std::to_string(i), {f.Labels(i).Left(), f.Labels(i).Top(), f.Labels(i).width(), f.Labels(i).height()}});
        for (int i = 1; i <= 2; ++i)
            others.push_back({"list " + std::to_string(i),
                              {static_cast<float>(f.ListBoxes(i).Left()), static_cast<float>(f.ListBoxes(i).Top()),
                               static_cast<float>(f.ListBoxes(i).width()), static_cast<float>(f.ListBoxes(i).height())}});
        for (const auto& [name, o] : others)
            EXPECT_FALSE(c.l < o.l + o.w && o.l < c.l + c.w && c.t < o.t + o.h && o.t < c.t + c.h) << "the count-down lies over " << name;
    }
    clock_.Advance(1600);
    Mod_Function::UpdataSortTime();
    EXPECT_EQ(Label(area, 4), "00:01");
    clock_.Advance(5000);
    Mod_Function::UpdataSortTime();
    EXPECT_EQ(Label(area, 4), "00:00");
    EXPECT_EQ(t.SortTimeLeft, 0);
}

// The record file's lines: seats, bottom, hands, plays, results and the closing line; counts
// past the record's room are cut to it (and logged), never read past the arrays.
TEST_F(BetweenRounds, RecordFileLinesAndBounds) {
    RoundRecord::Clear();
    RoundRecord::RecordSeats = {};
    RoundRecord::RecordSeats[1] = {u"seatB", 2, 1};
    RoundRecord::RecordCoins = {1000, 8000, 500};
    RoundRecord::RecordRoles = {1, 2, 2};
    RoundRecord::RecordBottom.Count = 3;
    RoundRecord::RecordBottom.Cards = {4624, 3586, 776};
    RoundRecord::RecordPlay play;
    play.Seat = 2;
    play.Count = 2;
    play.TypeCode = 34;
    play.Cards[0] = 1281;
    play.Cards[1] = 1282;
    RoundRecord::RecordPlays = {play};
    RoundRecord::RecordPlayCount = 1;
    RoundRecord::RecordResults[1] = {1, -300};
    const std::string text = ToUtf8(RoundRecord::RecordFileText(u"7_1001_3_20.qmr"));
    for (const char* line : {"20$1$seatB$0$8000$1$0\r\n", "2$3$4624$3586$776\r\n", "1$1$0$\r\n", "6$2$2$34$0$1281$1282\r\n",
                             "9$1$-300\r\n", "9$0$0\r\n", "10$7_1001_3_20.qmr.tmplog\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.rfind("20$0$$0$1000$0$1\r\n", 0), 0u);
    // Past the room: a hand of 25, a bottom of 5, a play of 30.
    RoundRecord::RecordHands[2].Count = 25;
    RoundRecord::RecordBottom.Count = 5;
    RoundRecord::RecordPlays[0].Count = 30;
    const std::string cut = ToUtf8(RoundRecord::RecordFileText(u"x.qmr"));
    EXPECT_NE(cut.find("1$2$20$0$0$0"), std::string::npos);
    EXPECT_NE(cut.find("2$3$4624$3586$776\r\n"), std::string::npos);
    EXPECT_NE(cut.find("6$2$20$34$0$1281$1282$0"), std::string::npos);
    EXPECT_EQ(ToUtf8(RoundRecord::RecordFileName(500, 42, 3, 20)), "500_42_3_20.qmr");
    RoundRecord::Clear();
}

// The report switch's first record number: a number outside 32 bits leaves the one before.
TEST_F(BetweenRounds, ReportSwitchKeepsARecordNumberWithinThirtyTwoBits) {
    struct Case {
        const char16_t* base;
        int32_t kept;
    } cases[] = {{u"500", 500}, {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN}, {u"2627510000", 7},
                 {u"-3000000000", 7}, {u"1e300", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.base));
        RoundRecord::RecordNameBase = 7;
        Mod_RecMsg::RevImpeachKaiGuan({u"1", c.base});
        EXPECT_EQ(RoundRecord::RecordNameBase, c.kept);
    }
}

// The uploader's argument: every value escaped, so that a nickname holding "&" or "=" adds no
// field and cannot redirect the upload.
TEST_F(BetweenRounds, UploaderArgumentEscapesEachValue) {
    EXPECT_EQ(RoundRecord::UploaderArgument(u"x&sip=evil", "/g/fupantmp/", "http://h:1/", "u", "p w", "5_1.qmr.zip"),
              "uid=x%26sip%3Devil&drt=/g/fupantmp/&typ=qmr&sip=http%3A//h%3A1/&usr=u&pwd=p%20w&nam=5_1.qmr.zip");
}

// The refusals both report replies share, by code: 本局已有人举报！, 您的金币不够！, 当前不能举报,
// and for 99 the server's own text ("own" in the tests).
const std::vector<std::pair<std::u16string, std::string>> kReportRefusals = {
    {u"1", "\xe6\x9c\xac\xe5\xb1\x80\xe5\xb7\xb2\xe6\x9c\x89\xe4\xba\xba\xe4\xb8\xbe\xe6\x8a\xa5\xef\xbc\x81"},
    {u"2", "\xe6\x82\xa8\xe7\x9a\x84\xe9\x87\x91\xe5\xb8\x81\xe4\xb8\x8d\xe5\xa4\x9f\xef\xbc\x81"},
    {u"3", "\xe5\xbd\x93\xe5\x89\x8d\xe4\xb8\x8d\xe8\x83\xbd\xe4\xb8\xbe\xe6\x8a\xa5"},
    {u"99", "own"}};

// The report: the switch, the cost question, yes sending (1,23), success after the result
// writing the record into the record folder (emptied first) and starting the uploader found
// whatever its letter case; refusals by code.
TEST_F(BetweenRounds, ReportAskedConfirmedAndTheRecordWritten) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("qx_c53_report_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(root);
    fs::create_directories(root / "fupantmp");
    std::ofstream(root / "fupantmp" / "old.qmr") << "old";
    const std::string savedRoot = Mod_Game::HallRootPath, savedRecords = Mod_Game::FuPanPath;
    Mod_Game::HallRootPath = root.string() + "/";
    Mod_Game::FuPanPath = (root / "fupantmp").string();
    // An uploader that writes its arguments where the test can read them.
    {
        std::ofstream up(root / "reporter");
        up << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (root / "args.tmp").string() << "\"\nmv \"" << (root / "args.tmp").string()
           << "\" \"" << (root / "args.txt").string() << "\"\n";
    }
    fs::permissions(root / "reporter", fs::perms::owner_all);
    TableInfo& t = TableRecords::MyTableInfo;
    t.MyUserId = 42;
    t.GameId = 3;
    t.Roomid = 20;
    t.Players[0].NickName = u"me&nam=x";
    const auto& n = Mod_CreateForm::FormNames;
    Mod_RecMsg::RevImpeachKaiGuan({u"1", u"500"});
    Mod_RecMsg::RevImpeachMoney({u"0", u"1500", u""});
    ASSERT_GT(n.ImpeachQuery, 0);
    EXPECT_TRUE(Shown(n.ImpeachQuery));
    EXPECT_EQ(Label(n.ImpeachQuery, 2),
              "<c:255,255,255,0>\xe4\xb8\xbe\xe6\x8a\xa5\xe5\xb0\x86\xe6\xb6\x88\xe8\x80\x97" "1500"
              "\xe9\x87\x91\xe5\xb8\x81\xef\xbc\x8c\xe6\x98\xaf\xe5\x90\xa6\xe4\xb8\xbe\xe6\x8a\xa5\xef\xbc\x9f</c>");
    Click(n.ImpeachQuery, 1);
    EXPECT_FALSE(Shown(n.ImpeachQuery));
    EXPECT_EQ(Sent(1, 23, 1).size(), 1u);
    RoundRecord::RoundEnded = 1;
    RoundRecord::RecordUploaded = 0;
    Mod_RecMsg::RevImpeachMsg({u"0", u""});
    EXPECT_EQ(Label(n.GameMsg, 2), "\xe4\xb8\xbe\xe6\x8a\xa5\xe6\x88\x90\xe5\x8a\x9f\xef\xbc\x81");  // 举报成功！
    EXPECT_EQ(RoundRecord::RecordUploaded, 1);
    EXPECT_FALSE(fs::exists(root / "fupantmp" / "old.qmr"));
    EXPECT_TRUE(fs::exists(root / "fupantmp" / "500_42_3_20.qmr"));
    qxtest::SleepUntil([&] { return fs::exists(root / "args.txt"); }, std::chrono::milliseconds(10), qxtest::kStartBound);
    std::stringstream args;
    args << std::ifstream(root / "args.txt").rdbuf();
    EXPECT_EQ(args.str(), "uid=me%26nam%3Dx&drt=" + Mod_Game::FuPanPath + "/&typ=qmr&sip=http%3A//127.0.0.1%3A8765/"
                          "&usr=pelmocom&pwd=kq472wbn58639174&nam=500_42_3_20.qmr.zip\n");
    for (const auto& [code, shown] : kReportRefusals) {
        Form(n.GameMsg).DxForm().SetVisible(toolkit::kFalse);
        Mod_RecMsg::RevImpeachMsg({code, u"own"});
        EXPECT_EQ(Label(n.GameMsg, 2), shown);
    }
    Mod_Game::HallRootPath = savedRoot;
    Mod_Game::FuPanPath = savedRecords;
    RoundRecord::Clear();
    fs::remove_all(root);
}

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Waits (bounded in real time) until `p` exists: the uploader runs as a process of its own.
bool WaitForFile(const fs::path& p) {
    return qxtest::SleepUntil([&] { return fs::exists(p); }, std::chrono::milliseconds(10), qxtest::kStartBound);
}

// A temporary platform folder for the record tests: the game's platform, record and ini folders
// point into it while it lives; then they are set back, the record emptied and the folder removed.
class RecordFolders {
public:
    explicit RecordFolders(const std::string& name)
        : root(fs::temp_directory_path() / (name + "_" + std::to_string(platform::sys::CurrentProcessId()))),
          saved_{Mod_Game::HallRootPath, Mod_Game::FuPanPath, Mod_Game::GameIniPath} {
        fs::remove_all(root);
        fs::create_directories(root / "games" / "tolmar" / "ini");
        Mod_Game::HallRootPath = root.string() + "/";
        Mod_Game::FuPanPath = (root / "games" / "tolmar" / "fupantmp").string();
        Mod_Game::GameIniPath = (root / "games" / "tolmar" / "ini").string() + "/";
    }
    ~RecordFolders() {
        Mod_Game::HallRootPath = saved_[0];
        Mod_Game::FuPanPath = saved_[1];
        Mod_Game::GameIniPath = saved_[2];
        RoundRecord::Clear();
        fs::remove_all(root);
    }
    const fs::path root;
    fs::path Records() const { return Mod_Game::FuPanPath; }

private:
    const std::string saved_[3];
};

// The upload peer started with a store route "/up/" into `folder`.
bool StartStore(httppeer::HttpPeer& upload, const fs::path& folder) {
    fs::create_directories(folder);
    httppeer::Route store;
    store.act = httppeer::Act::Store;
    store.folder = folder.string();
    upload.SetRoute("/up/", store);
    return upload.Start("127.0.0.1");
}

// A written record goes up through the platform folder's uploader: the upload peer stores it
// byte for byte under the record's name. Without the uploader the file is kept and counts as
// written; the next write empties the folder first. A nickname holding "&sip=" names no other
// server.
TEST_F(BetweenRounds, RecordUploadedByTheUploaderIsStoredByteForByte) {
    const RecordFolders folders("qx_c53_upload");
    const fs::path& root = folders.root;
    httppeer::HttpPeer upload;
    ASSERT_TRUE(StartStore(upload, root / "stored"));
    std::ofstream(root / "games" / "tolmar" / "ini" / "Report.ini")
        << "[report]\r\nsip=http://127.0.0.1:" << upload.Port() << "/up/\r\n";
    TableInfo& t = TableRecords::MyTableInfo;
    t.MyUserId = 42;
    t.GameId = 3;
    t.Roomid = 20;
    t.Players[0].NickName = u"\u9ec4\u98de&sip=http://127.0.0.1:1/";  // 黄飞
    auto fill = [] {
        RoundRecord::RecordSeats = {};
        RoundRecord::RecordSeats[0] = {u"\u9ec4\u98de$", 1, 0};
        RoundRecord::RecordRoles = {1, 2, 2};
        RoundRecord::RecordCoins = {1234.5, 8000, 500};
        RoundRecord::RecordBottom.Count = 3;
        RoundRecord::RecordBottom.Cards = {4624, 3586, 776};
        RoundRecord::RecordResults[1] = {1, -300};
        RoundRecord::ReportMade = 1;
    };
    RoundRecord::RecordNameBase = 500;
    RoundRecord::RecordCount = 0;
    const fs::path records = folders.Records();
    // No uploader: written, kept, counted, emptied.
    fill();
    RoundRecord::RecordUploaded = 0;
    Mod_Function::WriteFuPan();
    EXPECT_TRUE(fs::exists(records / "500_42_3_20.qmr"));
    EXPECT_EQ(RoundRecord::RecordUploaded, 1);
    EXPECT_EQ(RoundRecord::ReportMade, 0);
    EXPECT_EQ(RoundRecord::RecordBottom.Count, 0);
    // The uploader, named in another letter case, beside the platform's programs.
    fs::create_symlink(fs::path(QX_BIN_DIR) / "Reporter", root / "REPORTER");
    fill();
    Mod_Function::WriteFuPan();
    EXPECT_FALSE(fs::exists(records / "500_42_3_20.qmr"));
    const fs::path written = records / "501_42_3_20.qmr";
    ASSERT_TRUE(fs::exists(written));
    ASSERT_TRUE(WaitForFile(root / "stored" / "501_42_3_20.qmr"));
    const std::string bytes = FileBytes(written);
    EXPECT_NE(bytes.find("20$0$\xbb\xc6\xb7\xc9$$1$1234.5$0$1\r\n"), std::string::npos);  // GBK 黄飞
    EXPECT_EQ(FileBytes(root / "stored" / "501_42_3_20.qmr"), bytes);
    EXPECT_EQ(upload.Requests().size(), 1u);
    upload.Stop();
}

// The report through a round: a switch other than 1 changes nothing; the question keeps its
// first cost; every way out but yes sends nothing (yes too once the question was cleared); the
// cost reply's refusals; a success during play disables the button and waits for the result,
// which writes the record once and keeps the round reported, so that the seats refresh after it
// hides the bar and writes nothing more; a switch over a reported round shows the button used.
TEST_F(BetweenRounds, ReportThroughTheRoundWritesOnceAtTheResult) {
    const RecordFolders folders("qx_c53_round");
    int writes = 0;
    Mod_Function::CallProbe = [&writes](std::string_view procedure, const std::vector<std::u16string>&) {
        writes += procedure == "WriteFuPan" ? 1 : 0;
    };
    RoundRecord::Clear();
    RoundRecord::ReportEnabled = 0;
    const auto& n = Mod_CreateForm::FormNames;
    ASSERT_GT(n.Trusteeship, 0);
    auto& bar = Form(n.Trusteeship);
    bar.DxForm().SetVisible(toolkit::kTrue);
    bar.Buttons(4).SetVisible(toolkit::kTrue);
    auto reportButton = [&bar] { return std::tuple{bar.Buttons(4).State(), bar.Buttons(4).Enabled() != 0, bar.Buttons(4).Visible() != 0}; };
    RoundRecord::RecordNameBase = 9;
    Mod_RecMsg::RevImpeachKaiGuan({u"0", u"500"});
    EXPECT_EQ(RoundRecord::ReportEnabled, 0);
    EXPECT_EQ(RoundRecord::RecordNameBase, 9);
    EXPECT_TRUE(bar.Buttons(4).Visible());
    Mod_RecMsg::RevImpeachKaiGuan({u"1", u"500"});
    EXPECT_EQ(reportButton(), std::tuple(0, true, true));

    const std::string asked1500 = "<c:255,255,255,0>\xe4\xb8\xbe\xe6\x8a\xa5\xe5\xb0\x86\xe6\xb6\x88\xe8\x80\x97" "1500"
                                  "\xe9\x87\x91\xe5\xb8\x81\xef\xbc\x8c\xe6\x98\xaf\xe5\x90\xa6\xe4\xb8\xbe\xe6\x8a\xa5\xef\xbc\x9f</c>";
    // Ways out without a report: buttons 2 and 3, Esc, and yes on a question cleared meanwhile.
    const std::vector<std::pair<const char*, std::function<void()>>> outs = {
        {"button 2", [&] { Click(n.ImpeachQuery, 2); }},
        {"button 3", [&] { Click(n.ImpeachQuery, 3); }},
        {"Esc", [] { Mod_Function::EscEvent(); }},
        {"yes after the tag was cleared", [&] {
             Form(n.ImpeachQuery).DxForm().SetTag(u"");
             Click(n.ImpeachQuery, 1);
         }},
    };
    for (const auto& [what, out] : outs) {
        SCOPED_TRACE(what);
        Mod_RecMsg::RevImpeachMoney({u"0", u"1500", u""});
        Mod_RecMsg::RevImpeachMoney({u"0", u"2000", u""});  // a second reply leaves the question as it is
        ASSERT_TRUE(Shown(n.ImpeachQuery));
        EXPECT_EQ(Label(n.ImpeachQuery, 2), asked1500);
        out();
        EXPECT_FALSE(Shown(n.ImpeachQuery));
        EXPECT_EQ(ToUtf8(Form(n.ImpeachQuery).DxForm().Tag()), "");
    }
    EXPECT_EQ(Sent(1, 23).size(), 0u);
    // The cost reply's refusals; 99 shows its field 2.
    for (const auto& [code, shown] : kReportRefusals) {
        Form(n.GameMsg).DxForm().SetVisible(toolkit::kFalse);
        Mod_RecMsg::RevImpeachMoney({code, u"0", u"own"});
        EXPECT_EQ(Label(n.GameMsg, 2), shown);
        EXPECT_FALSE(Shown(n.ImpeachQuery));
    }

    // Success during play: the button used, the bar stays, nothing written.
    Mod_RecMsg::RevImpeachMsg({u"0", u""});
    EXPECT_EQ(reportButton(), std::tuple(1, false, true));
    EXPECT_TRUE(bar.DxForm().Visible());
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(RoundRecord::ReportMade, 1);
    // A switch now shows the button used.
    Mod_RecMsg::RevImpeachKaiGuan({u"1", u"500"});
    EXPECT_EQ(reportButton(), std::tuple(1, false, true));
    // The result writes the record and hides the bar; the round stays reported.
    Mod_RecMsg::Result({u"1", u"0", u"0", u"0", u"2", u"0", u"30", u"5", u"1", u"1", u"1", u"1", u"300", u"0", u"0", u"1"});
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(bar.DxForm().Visible());
    EXPECT_EQ(RoundRecord::RecordUploaded, 1);
    EXPECT_EQ(RoundRecord::ReportMade, 1);
    EXPECT_NE(FileBytes(folders.Records() / "500_0_0_0.qmr").find("\r\n9$1$-300\r\n"), std::string::npos);
    // The seats refresh after it: the bar stays hidden, nothing more written.
    Mod_RecMsg::TableSeats({u"15"});
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(bar.DxForm().Visible());
    EXPECT_TRUE(fs::exists(folders.Records() / "500_0_0_0.qmr"));
    Mod_Function::CallProbe = nullptr;
}

// Reports made once the round is over (after the seats refresh) write at once, one record per
// round named by the next number from the switch's; a second success in the round writes
// nothing; a new switch counts from its number again (a name already used comes back).
TEST_F(BetweenRounds, RecordNamesFollowTheSwitchNumber) {
    const RecordFolders folders("qx_c53_names");
    const fs::path records = folders.Records();
    TableInfo& t = TableRecords::MyTableInfo;
    t.MyUserId = 7;
    t.GameId = 1001;
    t.Roomid = 3;
    RoundRecord::Clear();
    struct Round {
        const char16_t* newSwitch;  // a switch message before the round, or none
        const char* name;
    } rounds[] = {{u"500", "500_7_1001_3.qmr"}, {nullptr, "501_7_1001_3.qmr"}, {nullptr, "502_7_1001_3.qmr"},
                  {u"500", "500_7_1001_3.qmr"}, {u"20", "20_7_1001_3.qmr"}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        if (r.newSwitch) Mod_RecMsg::RevImpeachKaiGuan({u"1", r.newSwitch});
        // A new round, over: the seats refreshed for the break.
        RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::RecordUploaded = 0;
        RoundRecord::SeatsRefreshed = 1;
        Mod_RecMsg::RevImpeachMsg({u"0", u""});
        EXPECT_EQ(RoundRecord::RecordUploaded, 1);
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(records)) files.push_back(e.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{r.name});
        fs::remove(records / r.name);
        Mod_RecMsg::RevImpeachMsg({u"0", u""});  // a second success: nothing more written
        EXPECT_FALSE(fs::exists(records / r.name));
    }
}

// The upload peer's store takes a PUT of any bytes under a plain file name directly below its
// folder route; a name that would leave the folder, or none, is refused and writes nothing.
TEST_F(BetweenRounds, UploadPeerStoresOnlyPlainFileNames) {
    const RecordFolders folders("qx_c53_store");
    const fs::path& root = folders.root;
    httppeer::HttpPeer upload;
    ASSERT_TRUE(StartStore(upload, root / "stored"));
    const std::string base = "http://127.0.0.1:" + std::to_string(upload.Port());
    // Every byte value, longer than one read of the peer.
    std::string body;
    for (int i = 0; i < 300000; ++i) body += static_cast<char>((i * 7 + i / 256) & 0xFF);
    const std::vector<std::pair<std::string, int>> puts = {
        {"/up/7_1001_3_20.qmr", 201}, {"/up/%E9%BB%84.qmr", 201}, {"/up/", 400},         {"/up/..", 400},
        {"/up/%2E%2E", 400},          {"/up/..%2Fout.qmr", 400},  {"/up/a%5Cb.qmr", 400}, {"/up/%2Fetc", 400},
        {"/up/a%00b", 400},           {"/up/sub/x.qmr", 404},     {"/other.qmr", 404}};
    for (const auto& [path, status] : puts) EXPECT_EQ(reporter::HttpPut(base + path, body, 20000), status) << path;
    EXPECT_EQ(FileBytes(root / "stored" / "7_1001_3_20.qmr"), body);
    EXPECT_EQ(FileBytes(root / "stored" / "\xe9\xbb\x84.qmr"), body);
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    upload.Stop();
}

}  // namespace
