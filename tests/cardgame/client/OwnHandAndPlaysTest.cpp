// The own hand and the plays: the operation bar's buttons, the turn (8,5) and play (8,6)
// messages through the game window's dispatch, the mouse buttons and the move pass, on bare
// windows, the test clock and a recording card desk; the requests reach a server peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "engine/exports/QuillonExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"
#include "tests/WaitBound.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;
using platform::text::ToUtf8;

// The recording desk: every call as a line. The cursor, the pick and the cards in a rectangle
// are what the test sets.
std::vector<std::string> g_handDesk;
int32_t g_cursorX = 0, g_cursorY = 0;
int32_t g_pick = -2;  // -2: nothing picked
std::vector<uint8_t> g_inRect;

std::string IndexText(const uint8_t* list) {
    std::string s = std::to_string(list[0]) + ":";
    for (int i = 0; i < list[0]; ++i) s += " " + std::to_string(list[1 + i]);
    return s;
}

GameExports::Table HandDesk() {
    GameExports::Table t;
    t.Card_PutUpCard = [](int32_t seat, const uint8_t* l, int32_t mode) {
        g_handDesk.push_back("up " + std::to_string(seat) + " " + std::to_string(mode) + " " + IndexText(l));
    };
    t.Card_PutDownCard = [](int32_t seat, const uint8_t* l) { g_handDesk.push_back("down " + std::to_string(seat) + " " + IndexText(l)); };
    t.Card_ShowCardOutByIndex = [](int32_t seat, const uint8_t* l) {
        g_handDesk.push_back("byindex " + std::to_string(seat) + " " + IndexText(l));
    };
    t.Card_ShowCardOutByValue = [](int32_t seat, uint8_t* l, int32_t take) {
        std::string s = "byvalue " + std::to_string(seat) + " " + std::to_string(take) + " " + std::to_string(l[0]) + ":";
        for (int i = 0; i < l[0]; ++i) s += " " + std::to_string(l[1 + 2 * i]) + "/" + std::to_string(l[2 + 2 * i]);
        g_handDesk.push_back(s);
    };
    t.Card_ClearShowOutCard = [](int32_t seat) { g_handDesk.push_back("clear " + std::to_string(seat)); };
    t.Card_GetCardByRect = [](const int32_t* a, const int32_t* b, uint8_t* l, int32_t) {
        g_handDesk.push_back("rect " + std::to_string(a[0]) + "," + std::to_string(a[1]) + " " + std::to_string(b[0]) + "," +
                             std::to_string(b[1]));
        l[0] = static_cast<uint8_t>(g_inRect.size());
        for (size_t i = 0; i < g_inRect.size(); ++i) l[1 + i] = g_inRect[i];
        return static_cast<int32_t>(g_inRect.size());
    };
    t.SetPlayerStone = [](int32_t id, uint8_t on, uint32_t colour, int32_t, uint8_t, int32_t) {
        if (on) g_handDesk.push_back("grey " + std::to_string(id) + " " + std::to_string(colour));
    };
    t.GetCursorPos = [](int32_t* x, int32_t* y) {
        *x = g_cursorX;
        *y = g_cursorY;
        return 1;
    };
    t.GetPickInfo = [](QlPlayerTag* tag) {
        if (g_pick == -2) return 0;
        tag->kind = 2;
        tag->index = g_pick;
        return 1;
    };
    t.AddNewEffect = [](int32_t templ, const QlEffectAnchor* src, const QlEffectAnchor*, int32_t, int32_t, int32_t, int32_t, float,
                        int32_t flag) {
        g_handDesk.push_back("effect " + std::to_string(templ) + " " + std::to_string(src->kind) + "," + std::to_string(src->value) + " " +
                             std::to_string(flag));
        return 1;
    };
    return t;
}

Fields Nums(std::initializer_list<int> v) {
    Fields f;
    for (int n : v) f.push_back(platform::text::CStr(int64_t{n}));
    return f;
}

class OwnHandAndPlays : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        RoundRecord::Clear();
        dir_ = fs::temp_directory_path() / ("qx_tolmar_hand_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        g_handDesk.clear();
        g_cursorX = g_cursorY = 0;
        g_pick = -2;
        g_inRect.clear();
        GameExports::SetExports(HandDesk());
        Mod_Game::KeepAliveCurrTime = 0;
        Mod_Game::IsInGame = true;
        Mod_Game::IsRocket = Mod_Game::HoldTurnTip = false;
        Mod_Game::RocketTime = 0;
        Mod_EngineOper::ScaleX = Mod_EngineOper::ScaleY = 1;
        Mod_EngineOper::bCardDrag = false;
        Mod_EngineOper::DragStartX = Mod_EngineOper::DragStartY = 0;
        Mod_EngineOper::UIMouseDown = false;
        TableRecords::bMyCardUp = 0;
        TableRecords::HoverCardIndex = -1;
        Mod_Function::PlayTipText.clear();
        auto& n = Mod_CreateForm::FormNames;
        n.SelfInfo = Window(0, 8, 11, 3);
        n.RightPlayerInfo = Window(0, 8, 11, 3);
        n.LeftPlayerInfo = Window(0, 8, 11, 3);
        n.GameInfo = Window(0, 9, 16, 0);
        n.Operate = Window(3, 0, 0, 0);
        n.Trusteeship = Window(4, 0, 0, 0);
        TableInfo& t = TableRecords::MyTableInfo;
        t.TableState = TableStateLandlordKnown;
        t.LeadSeat = -1;
        calls_.clear();
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            if (name == "UpdateStepTimer" || name == "countMultiple") return;
            std::string s(name);
            for (const auto& x : a) s += " " + ToUtf8(x);
            calls_.push_back(s);
        };
    }
    void TearDown() override {
        Mod_Function::CallProbe = nullptr;
        Mod_Game::Net().Disconnect();
        peer_.Stop();
        GameExports::ResetExports();
        NW_CmdTables::Clear();
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    static int16_t Window(int buttons, int labels, int pictures, int animations) {
        return qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations, .buttons = buttons,
                                     .visible = false});
    }
    // The own hand: (colour, value) in slot order, raised where `up` says; ids 100 + slot.
    static void Hand(const std::vector<std::pair<int, int>>& cards, const std::vector<int>& up = {}) {
        PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
        me.Cards = CardList{};
        me.CardCount = static_cast<int16_t>(cards.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            me.Cards[i].Color = cards[i].first;
            me.Cards[i].Value = static_cast<uint8_t>(cards[i].second);
            me.Cards[i].CardId = 100 + static_cast<int32_t>(i);
        }
        for (int i : up) me.Cards[static_cast<size_t>(i)].IsUp = -1;
    }
    static std::string HandText() {
        const PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
        std::string s;
        for (int i = 0; i < me.CardCount; ++i)
            s += (i ? " " : "") + std::to_string(me.Cards[static_cast<size_t>(i)].Color) + "/" +
                 std::to_string(me.Cards[static_cast<size_t>(i)].Value) + (me.Cards[static_cast<size_t>(i)].IsUp ? "^" : "");
        return s;
    }
    void Connect() {
        // The window first: its first use runs its load, which connects by a command line left
        // by an earlier test.
        frmMain::Handle();
        Mod_Game::Net().Disconnect();
        frmMain::BindNetwork();
        ASSERT_TRUE(peer_.Start());
        Mod_Game::Net().Connect(u"127.0.0.1", peer_.Port(), 0);
        for (int i = 0; i < 1000 && Mod_Game::Net().GetConnectState() != 7; ++i) Mod_Game::Net().Poll(5);
        ASSERT_EQ(Mod_Game::Net().GetConnectState(), 7);
        ASSERT_TRUE(peer_.WaitConnections(1));
    }
    // The bodies of the (8,n) requests the peer received, as hexadecimal, once `count` arrived.
    std::vector<std::string> Sent(size_t count) {
        qxtest::StepUntil([&] { return peer_.Received().size() >= count; }, [] { Mod_Game::Net().Poll(5); });
        std::vector<std::string> out;
        for (const auto& p : peer_.Received())
            out.push_back(std::to_string(p.header.cmdBType) + "," + std::to_string(p.header.cmdSType) + " " + qxclient::HexOf(p.body));
        return out;
    }
    void Decoded(int b, int s, const Fields& f) { frmMain::MsgRecv_ReceiveMessage(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, f); }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static Mod_Form::FormRecord& Operate() { return Form(Mod_CreateForm::FormNames.Operate); }
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    size_t DeskCount(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& c : g_handDesk) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // The own turn in the play mode with the bar shown.
    static void OwnTurn(int mode, CardType last = {}) {
        TableInfo& t = TableRecords::MyTableInfo;
        t.TurnSeat = 0;
        t.LastCardType = last;
        t.Players[0].OutMode = mode;
        Operate().DxForm().SetTag(u"\u51fa\u724c");
        Operate().DxForm().SetVisible(toolkit::kTrue);
    }

    platform::sys::TestClock clock_{500000};
    fs::path dir_;
    std::vector<std::string> calls_;
    HallPeer peer_;
};

// ---- the operation bar -------------------------------------------------------------------------

TEST_F(OwnHandAndPlays, PlayButtonSendsOnlyAValidPlayInHandOrder) {
    const std::vector<std::pair<int, int>> hand = {{1, 5}, {1, 3}, {1, 4}, {1, 7}, {1, 6}, {2, 3}, {2, 9}};
    struct Case {
        const char* name;
        std::vector<int> up;
        int mode;
        CardType last;
        int turnSeat;
        const char* notice;
        const char* sent;  // body of (8,6), empty: nothing sent
    } cases[] = {
        {"nothing raised", {}, 1, {}, 0, "\u8bf7\u9009\u62e9\u724c", ""},
        {"straight in hand order", {0, 1, 2, 3, 4}, 1, {}, 0, "", "05 05 31 00 03 05 01 05 01 03 01 04 01 07 01 06"},
        {"free lead needs no beating", {1, 5}, 1, {}, 0, "", "02 01 22 00 03 02 01 03 02 03"},
        {"invalid set", {1, 6}, 1, {}, 0, "\u51fa\u724c\u4e0d\u7b26\u5408\u89c4\u5219", ""},
        {"does not beat", {1, 5}, 2, {2, 1, 34, 0, 9}, 0, "\u51fa\u724c\u4e0d\u7b26\u5408\u89c4\u5219", ""},
        {"beats", {6}, 2, {1, 1, 17, 0, 8}, 0, "", "01 01 11 00 09 01 02 09"},
        {"another seat's turn", {0, 1, 2, 3, 4}, 1, {}, 1, "", ""},
    };
    ASSERT_NO_FATAL_FAILURE(Connect());
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand(hand, c.up);
        OwnTurn(c.mode, c.last);
        TableRecords::MyTableInfo.TurnSeat = c.turnSeat;
        Mod_Function::PlayTipText.clear();
        Mod_Function::Operate_ButtonClick(1);
        EXPECT_EQ(ToUtf8(Mod_Function::PlayTipText), c.notice);
        EXPECT_NE(Operate().Buttons(1).Enabled(), 0);
        if (*c.sent) ++expected;
        const auto sent = Sent(expected);
        ASSERT_EQ(sent.size(), expected);
        if (*c.sent) {
            EXPECT_EQ(sent.back(), std::string("8,6 ") + c.sent);
            EXPECT_EQ(Operate().DxForm().Visible(), 0);
        } else {
            EXPECT_NE(Operate().DxForm().Visible(), 0);
        }
    }
}

TEST_F(OwnHandAndPlays, HintCyclesAndWithoutOneNoticesAndPasses) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Hand({{1, 3}, {1, 4}, {1, 5}, {2, 5}, {1, 6}});
    OwnTurn(2, {1, 1, 17, 0, 4});
    PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
    // A dragged selection left a hint list of its own: the hint searches the whole hand again.
    Mod_Prompt::SetPromptFromSelection(-1);
    Mod_Prompt::FindPrompts({}, me.PromptCards, 0);
    Mod_Function::Operate_ButtonClick(2);
    EXPECT_EQ(HandText(), "1/3 1/4 1/5 2/5 1/6^");
    Mod_Function::Operate_ButtonClick(2);
    EXPECT_EQ(HandText(), "1/3 1/4 1/5^ 2/5 1/6");
    EXPECT_EQ(TableRecords::bMyCardUp, -1);
    // Nothing beats: the notice, then the pass goes by itself.
    OwnTurn(2, {2, 1, 224, 0, 17});
    Mod_Prompt::FindPrompts(TableRecords::MyTableInfo.LastCardType, me.PromptCards, me.CardCount);
    Mod_Function::Operate_ButtonClick(2);
    EXPECT_EQ(ToUtf8(Mod_Function::PlayTipText), "\u6ca1\u6709\u5927\u8fc7\u4e0a\u5bb6\u7684\u724c");
    const auto sent = Sent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "8,6 00 00 00 00 00 00");
    EXPECT_EQ(Operate().DxForm().Visible(), 0);
}

TEST_F(OwnHandAndPlays, DeleteCardByIndexClosesTheHandUp) {
    struct Case {
        std::vector<uint8_t> list;
        const char* left;
    } cases[] = {
        {{2, 0, 2}, "1/4 1/6 1/7"},
        {{0}, "1/3 1/4 1/5 1/6 1/7"},
        {{3, 4, 4, 25}, "1/3 1/4 1/5 1/6"},  // a repeated and an outside index count once / not at all
    };
    for (const Case& c : cases) {
        Hand({{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
        Mod_Function::DeleteCardByIndex(c.list);
        EXPECT_EQ(HandText(), c.left);
        EXPECT_EQ(TableRecords::MyTableInfo.Players[0].Cards[4].Value, c.list[0] == 0 ? 7 : 0);
    }
    EXPECT_EQ(Mod_Function::FindCardByValueAndColor(1, 5), 2);
    EXPECT_EQ(Mod_Function::FindCardByValueAndColor(2, 5), -1);
}

// ---- (8,5) and (8,6) -------------------------------------------------------------------------------

TEST_F(OwnHandAndPlays, TurnPreparesTheBarAndClearsThePlaysByMode) {
    Hand({{1, 3}, {2, 3}, {1, 9}});
    struct Case {
        std::vector<int> msg;
        const char* cleared;
        bool barShown;
        int b2State, b2Enabled;
    } cases[] = {
        {{0, 1, 200, 30}, "clear 0,clear 1,clear 2", true, 1, 0},
        {{0, 2, 20, 15}, "clear 0", true, 0, 1},
        {{2, 2, 20, 15}, "clear 2", false, -1, -1},
    };
    TableRecords::MyTableInfo.LastCardType = {1, 1, 17, 0, 8};
    for (const Case& c : cases) {
        g_handDesk.clear();
        Decoded(8, 5, Nums({c.msg[0], c.msg[1], c.msg[2], c.msg[3]}));
        std::string cleared;
        for (const auto& l : g_handDesk)
            if (l.rfind("clear", 0) == 0) cleared += (cleared.empty() ? "" : ",") + l;
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(Operate().DxForm().Visible() != 0, c.barShown);
        if (c.b2State >= 0) {
            EXPECT_EQ(ToUtf8(Operate().DxForm().Tag()), "\u51fa\u724c");
            EXPECT_EQ(Operate().Buttons(1).Enabled() != 0, true);
            EXPECT_EQ(Operate().Buttons(2).State(), c.b2State);
            EXPECT_EQ(Operate().Buttons(3).Enabled() != 0, c.b2Enabled != 0);
        }
        const PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(c.msg[0])];
        EXPECT_EQ(p.OutMode, c.msg[1]);
        EXPECT_EQ(p.GameTimeTotal, c.msg[2] * 1000);  // whole byte seconds, never an overflow
        EXPECT_EQ(p.StepTimeTotal, c.msg[3] * 1000);
        EXPECT_EQ(TableRecords::MyTableInfo.TurnSeat, c.msg[0]);
    }
    // Mode 2 for the own seat built the hints against the last single 8: the 9 only.
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.Trusteeship).DxForm().Visible() != 0, true);
    // In trusteeship the own turn keeps the bar hidden but prepares it.
    TableRecords::MyTableInfo.Players[0].IsTrusteeship = -1;
    Operate().DxForm().SetTag(u"");
    Decoded(8, 5, Nums({0, 1, 15, 15}));
    EXPECT_EQ(Operate().DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Operate().DxForm().Tag()), "\u51fa\u724c");
}

TEST_F(OwnHandAndPlays, PlaysPassesAndTheLastCircuit) {
    TableInfo& t = TableRecords::MyTableInfo;
    Hand({{1, 3}, {2, 3}, {1, 9}, {4, 11}, {1, 14}}, {2});
    t.Players[1].CardCount = 4;
    t.Players[2].CardCount = 17;
    // Seat 1 leads a pair of sevens, leaving it two cards: the alarm.
    Decoded(8, 5, Nums({1, 1, 20, 15}));
    Decoded(8, 6, Nums({1, 2, 1, 34, 0, 7, 2, 1, 7, 4, 7}));
    EXPECT_EQ(t.Players[1].CardCount, 2);
    EXPECT_EQ((t.LastCardType == CardType{2, 1, 34, 0, 7}), true);
    EXPECT_EQ(g_handDesk.back(), "byvalue 1 -1 2: 4/7 1/7");
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), "SetPlayerAlarm 1 1"), calls_.end());
    // Seat 2 passes: its plays cleared, "过", the play to beat unchanged.
    Decoded(8, 6, Nums({2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ((t.LastCardType == CardType{2, 1, 34, 0, 7}), true);
    EXPECT_EQ(t.LastSeat, 1);
    EXPECT_EQ(g_handDesk.back(), "clear 2");
    // The own play: the raised card put down first, then the pair of threes found, shown by index, removed.
    Decoded(8, 6, Nums({0, 2, 1, 34, 0, 3, 2, 2, 3, 1, 3}));
    EXPECT_EQ(HandText(), "1/9 4/11 1/14");
    EXPECT_NE(std::find(g_handDesk.begin(), g_handDesk.end(), "byindex 0 2: 1 0"), g_handDesk.end());
    ASSERT_EQ(RoundRecord::RecordPlayCount, 2);
    EXPECT_EQ(RoundRecord::RecordPlays[1].Cards[0], 3 * 256 + 2);
    EXPECT_EQ(RoundRecord::RecordHands[1].Count, 2);
    // Back at seat 1: the circuit's plays become the last round (seat 2 passed).
    Decoded(8, 5, Nums({1, 2, 20, 15}));
    EXPECT_EQ(t.Players[1].LastOutCount, 2);
    EXPECT_EQ(t.Players[2].LastOutCount, 0);
    EXPECT_EQ(t.Players[0].LastOutCount, 2);
    EXPECT_EQ(t.Players[0].LastOutCards[0].Value, 3);
}

// The own play's echo is applied only when every played card is in the hand, each hand card once.
TEST_F(OwnHandAndPlays, OwnEchoWithCardsTheHandLacksChangesNothing) {
    const Fields echoes[] = {
        Nums({0, 2, 1, 34, 0, 5, 2, 1, 5, 2, 5}),  // 2/5 is not in the hand
        Nums({0, 2, 1, 34, 0, 3, 2, 1, 3, 1, 3}),  // 1/3 twice, the hand holds it once
    };
    for (const Fields& echo : echoes) {
        Hand({{1, 3}, {1, 5}, {1, 9}});
        g_handDesk.clear();
        const size_t logged = LogLines();
        Decoded(8, 6, echo);
        EXPECT_EQ(HandText(), "1/3 1/5 1/9");
        EXPECT_EQ(DeskCount("byindex"), 0u);
        EXPECT_GT(LogLines(), logged);
    }
}

TEST_F(OwnHandAndPlays, BombCountsAndOnlyARocketHoldsTheNextTurn) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.Players[1].CardCount = 10;
    Decoded(8, 6, Nums({1, 4, 1, 212, 0, 5, 4, 1, 5, 2, 5, 4, 5, 8, 5}));
    EXPECT_EQ(t.BombCount, 1);
    EXPECT_EQ(Mod_Game::IsRocket, false);
    EXPECT_NE(std::find(g_handDesk.begin(), g_handDesk.end(), "effect 2 3,8323164 -1"), g_handDesk.end());
    Decoded(8, 6, Nums({1, 2, 1, 224, 0, 17, 2, 16, 17, 16, 18}));
    EXPECT_EQ(t.RocketCount, 1);
    EXPECT_EQ(Mod_Game::IsRocket, true);
    // The next turn waits for the rocket; 2799 ms later still held, at 2800 it runs.
    Decoded(8, 5, Nums({2, 1, 20, 15}));
    EXPECT_NE(t.TurnSeat, 2);
    clock_.Advance(2799);
    Mod_EngineOper::HundredMillisecondTick = 0;
    Mod_EngineOper::HundredMillisecondTimer();
    EXPECT_NE(t.TurnSeat, 2);
    clock_.Advance(1);
    Mod_EngineOper::HundredMillisecondTick = 0;
    Mod_EngineOper::HundredMillisecondTimer();
    EXPECT_EQ(t.TurnSeat, 2);
}

// ---- the mouse -----------------------------------------------------------------------------------

TEST_F(OwnHandAndPlays, ReleaseFourPixelsAwayIsAClickFiveADrag) {
    Hand({{1, 3}, {1, 4}, {1, 5}, {1, 6}});
    struct Case {
        int dx, dy;
        bool drag;
    } cases[] = {{4, 4, false}, {5, 0, true}, {0, 5, true}, {-4, 4, false}};
    for (const Case& c : cases) {
        Hand({{1, 3}, {1, 4}, {1, 5}, {1, 6}});
        g_handDesk.clear();
        g_cursorX = 500;
        g_cursorY = 650;
        g_pick = 1;
        g_inRect = {2, 3};
        frmMain::MouseDown(1, 0, 500, 650);
        EXPECT_EQ(Mod_EngineOper::bCardDrag, true);
        g_cursorX += c.dx;
        g_cursorY += c.dy;
        frmMain::MouseUp(1, 0, 500, 650);
        frmMain::Click();
        EXPECT_EQ(Mod_EngineOper::bCardDrag, false);
        // A click raises the picked card 1; a drag toggles the two cards inside the rectangle.
        EXPECT_EQ(HandText(), c.drag ? "1/3 1/4 1/5^ 1/6^" : "1/3 1/4^ 1/5 1/6") << c.dx << "," << c.dy;
    }
}

TEST_F(OwnHandAndPlays, DragPicksCombinationsTogglesAndHints) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> hand;
        std::vector<int> up;
        std::vector<uint8_t> rect;
        int mode;  // 2: the own must-beat turn
        CardType last;
        const char* after;
    } cases[] = {
        {"straight from 3-4-5-6-7-7", {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 7}, {1, 12}}, {6}, {0, 1, 2, 3, 4, 5}, 0, {},
         "1/3^ 1/4^ 1/5^ 1/6^ 1/7^ 2/7 1/12"},
        {"four cards toggle", {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 9}}, {1, 2}, {0, 1}, 0, {}, "1/3^ 1/4 1/5^ 1/6 1/9"},
        {"pair straight over a shorter straight", {{1, 3}, {2, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {1, 6}, {1, 7}}, {}, {0, 1, 2, 3, 4, 5, 6, 7}, 0, {},
         "1/3^ 2/3^ 1/4^ 2/4^ 1/5^ 2/5^ 1/6 1/7"},
        {"must-beat bomb drag", {{1, 4}, {1, 9}, {2, 9}, {4, 9}, {8, 9}, {16, 17}, {16, 18}}, {}, {1, 2, 3, 4}, 2, {1, 1, 17, 0, 3},
         "1/4 1/9^ 2/9^ 4/9^ 8/9^ 16/17 16/18"},
        {"must-beat joker drag", {{1, 4}, {1, 9}, {2, 9}, {4, 9}, {8, 9}, {16, 17}, {16, 18}}, {}, {5, 6}, 2, {1, 1, 17, 0, 3},
         "1/4 1/9 2/9 4/9 8/9 16/17^ 16/18^"},
        {"must-beat other drag", {{1, 4}, {1, 9}, {2, 9}, {4, 9}, {8, 9}, {16, 17}, {16, 18}}, {}, {0, 1}, 2, {1, 1, 17, 0, 3},
         "1/4^ 1/9 2/9 4/9 8/9 16/17 16/18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand(c.hand, c.up);
        TableRecords::MyTableInfo.TurnSeat = c.mode == 2 ? 0 : 1;
        TableRecords::MyTableInfo.Players[0].OutMode = c.mode;
        TableRecords::MyTableInfo.LastCardType = c.last;
        g_inRect = c.rect;
        g_cursorX = 300;
        g_cursorY = 640;
        frmMain::MouseDown(1, 0, 300, 640);
        g_cursorX = 700;
        frmMain::MouseUp(1, 0, 700, 640);
        EXPECT_EQ(HandText(), c.after);
    }
}

TEST_F(OwnHandAndPlays, RightClickPlaysAndModifiedOrTrusteePressesPickNothing) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Hand({{1, 3}, {1, 4}}, {0});
    OwnTurn(1);
    // Ctrl held: the position is taken, nothing else.
    frmMain::MouseDown(1, 2, 321.5, 600);
    EXPECT_EQ(Mod_EngineOper::UIMouseX, 322);
    EXPECT_EQ(Mod_EngineOper::UIMouseDown, false);
    EXPECT_EQ(Mod_EngineOper::bCardDrag, false);
    // In trusteeship a left release puts the raised cards down.
    TableRecords::MyTableInfo.Players[0].IsTrusteeship = -1;
    frmMain::MouseDown(1, 0, 300, 600);
    EXPECT_EQ(Mod_EngineOper::bCardDrag, false);
    frmMain::MouseUp(1, 0, 300, 600);
    EXPECT_EQ(HandText(), "1/3 1/4");
    TableRecords::MyTableInfo.Players[0].IsTrusteeship = 0;
    Hand({{1, 3}, {1, 4}}, {1});
    frmMain::MouseDown(2, 0, 300, 600);
    frmMain::MouseUp(2, 0, 300, 600);
    const auto sent = Sent(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "8,6 01 01 11 00 04 01 01 04");
}

// The last-round window lays each seat's play of the circuit out at small faces, largest value
// first: every face inside the window, whatever size the face's own picture has.
TEST_F(OwnHandAndPlays, LastRoundWindowLaysThePlaysOutSmall) {
    using Play = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        Play seats[3];
        std::string at;  // per picture "seat:x,y" in the window, in the order added
    } cases[] = {
        {"nothing played", {{}, {}, {}}, ""},
        {"own three and the right seat's five",
         {{{1, 3}, {2, 9}, {4, 5}}, {{1, 8}, {2, 8}, {4, 8}, {1, 4}, {2, 4}}, {}},
         "0:197,385 0:213,385 0:230,385 1:392,147 1:392,169 1:392,192 1:392,214 1:392,237"},
        {"the left seat's single", {{}, {}, {{16, 18}}}, "2:27,192"},
    };
    auto& n = Mod_CreateForm::FormNames;
    n.LastRound = Window(0, 1, 0, 0);
    auto& f = Form(n.LastRound);
    f.DxForm().Setwidth(460);
    f.DxForm().Setheight(430);
    TableRecords::HandSortMode = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int seat = 0; seat < 3; ++seat) {
            PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
            p.LastOutCards = CardList{};
            p.LastOutCount = static_cast<int16_t>(c.seats[seat].size());
            for (size_t i = 0; i < c.seats[seat].size(); ++i) {
                p.LastOutCards[i].Color = c.seats[seat][i].first;
                p.LastOutCards[i].Value = static_cast<uint8_t>(c.seats[seat][i].second);
            }
        }
        Mod_Function::ShowLastCard();
        std::string at;
        int seat = 0, left = 0;
        for (int32_t i = 1; i <= f.Pictures.UBound(); ++i) {
            const auto& pic = f.Pictures(i);
            const int x = static_cast<int>(pic.Left()) - f.DxForm().Left(), y = static_cast<int>(pic.Top()) - f.DxForm().Top();
            while (left == 0) left = static_cast<int>(c.seats[seat++].size());
            --left;
            at += (at.empty() ? "" : " ") + std::to_string(seat - 1) + ":" + std::to_string(x) + "," + std::to_string(y);
            EXPECT_EQ(pic.width(), 32.0f) << i;
            EXPECT_EQ(pic.height(), 32.0f) << i;
            EXPECT_LE(x + pic.width(), 460.0f) << i;
            EXPECT_LE(y + pic.height(), 430.0f) << i;
            EXPECT_EQ(pic.canmove(), 0) << i;
        }
        EXPECT_EQ(at, c.at);
        // Largest value first, whatever the hand's sort; the hand's sort kept.
        for (int s = 0; s < 3; ++s) {
            if (c.seats[s].empty()) continue;
            int top = 0;
            for (const auto& card : c.seats[s]) top = std::max(top, card.second);
            EXPECT_EQ(TableRecords::MyTableInfo.Players[static_cast<size_t>(s)].LastOutCards[0].Value, top) << s;
        }
        EXPECT_EQ(TableRecords::HandSortMode, 2);
    }
}

TEST_F(OwnHandAndPlays, MovePassRoundsHalvesToEvenAndLightsTheSpots) {
    auto& n = Mod_CreateForm::FormNames;
    auto& info = Form(n.GameInfo);
    info.DxForm().SetVisible(toolkit::kTrue);
    auto lit = [&info] {
        std::string s;
        for (int i = 13; i <= 16; ++i)
            if (info.Pictures(i).Visible()) s += std::to_string(i);
        return s;
    };
    struct Case {
        float x, y;
        int room;
        int mouseX;
        const char* lit;
    } cases[] = {
        {100.5f, 30, 1, 100, ""}, {101.5f, 30, 1, 102, ""}, {762, 30, 1, 762, ""},  {762.5f, 30, 1, 762, "13"},
        {900, 30, 1, 900, "14"},  {550, 30, 2, 550, "16"},   {550, 30, 1, 550, "16"}, {550, 30, 3, 550, ""},
        {590, 30, 2, 590, "16"},  {590, 30, 1, 590, ""},     {480, 30, 1, 480, "16"}, {480, 30, 2, 480, ""},
    };
    for (const Case& c : cases) {
        TableRecords::MyTableInfo.RoomType = static_cast<int16_t>(c.room);
        frmMain::MouseMove(0, 0, c.x, c.y);
        EXPECT_EQ(Mod_EngineOper::UIMouseX, c.mouseX) << c.x;
        EXPECT_EQ(lit(), c.lit) << c.x << " room " << c.room;
    }
    // Hidden, the bar's pictures 13-15 go out and 16 stays as it was.
    TableRecords::MyTableInfo.RoomType = 2;
    frmMain::MouseMove(0, 0, 550, 30);
    info.Pictures(13).SetVisible(toolkit::kTrue);
    info.DxForm().SetVisible(toolkit::kFalse);
    frmMain::MouseMove(0, 0, 10, 300);
    EXPECT_EQ(lit(), "16");
}

TEST_F(OwnHandAndPlays, MovePassLiftsTheHoveredCardAndGreysTheDrag) {
    Hand({{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
    g_pick = 3;
    frmMain::MouseMove(0, 0, 400, 650);
    g_pick = 4;
    frmMain::MouseMove(0, 0, 420, 650);
    g_pick = -2;
    frmMain::MouseMove(0, 0, 420, 400);
    const std::vector<std::string> moves(g_handDesk.begin(), g_handDesk.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"up 0 1 1: 3", "down 0 1: 3", "up 0 1 1: 4", "down 0 1: 4"}));
    EXPECT_EQ(TableRecords::HoverCardIndex, -1);
    // A motion reads the pick of the frame before it: one motion off the hand still sees card 4,
    // and the pass after the next frame's pick lowers it (once: no motion, no second pass).
    frmMain::MovePassAfterPick();
    g_handDesk.clear();
    g_pick = 4;
    frmMain::MouseMove(0, 0, 420, 650);
    frmMain::MouseMove(0, 0, 420, 400);
    g_pick = -2;
    frmMain::MovePassAfterPick();
    g_pick = 4;
    frmMain::MovePassAfterPick();
    EXPECT_EQ(g_handDesk, (std::vector<std::string>{"up 0 1 1: 4", "down 0 1: 4"}));
    EXPECT_EQ(TableRecords::HoverCardIndex, -1);
    // During a drag the cards inside the rectangle turn grey and nothing is lifted.
    g_handDesk.clear();
    g_pick = 2;
    Mod_EngineOper::bCardDrag = true;
    g_inRect = {1, 2};
    frmMain::MouseMove(0, 0, 420, 650);
    EXPECT_EQ(g_handDesk, (std::vector<std::string>{"rect 0,0 0,0", "grey 101 4288716960", "grey 102 4288716960"}));
    // Each frame's pick may highlight the card under the pointer: while the drag lasts the grey is
    // laid again after every pick, with or without a motion; after it, frames without a motion
    // touch nothing.
    for (const bool dragging : {true, true, false}) {
        SCOPED_TRACE(dragging);
        Mod_EngineOper::bCardDrag = dragging;
        g_handDesk.clear();
        frmMain::MovePassAfterPick();
        EXPECT_EQ(g_handDesk, dragging ? (std::vector<std::string>{"rect 0,0 0,0", "grey 101 4288716960", "grey 102 4288716960"})
                                       : std::vector<std::string>{});
    }
    Mod_EngineOper::bCardDrag = true;
    // In trusteeship nothing of the hand changes.
    g_handDesk.clear();
    TableRecords::MyTableInfo.Players[0].IsTrusteeship = -1;
    frmMain::MouseMove(0, 0, 420, 650);
    EXPECT_TRUE(g_handDesk.empty());
}

// The turn decides whether a resting pointer lifts a card: in another seat's turn the card under
// it lifts; the own turn lowers that card and keeps the hand still under the pointer (its cards
// are for choosing by clicks), until another seat's turn lets the lift follow the pointer again;
// then it stays on the card the pointer rests on.
TEST_F(OwnHandAndPlays, OnlyAnotherSeatsTurnLetsTheHoverLiftFollowThePointer) {
    Hand({{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
    struct Step {
        int turnSeat;  // -1: no turn message
        int pick;
        std::vector<std::string> desk;
    } steps[] = {
        {1, 2, {"up 0 1 1: 2"}},
        {0, 2, {"down 0 1: 2"}},
        {-1, 3, {}},
        {2, 3, {"up 0 1 1: 3"}},
        // Small motions of the resting pointer over the lifted card leave it lifted.
        {-1, 3, {}},
        {-1, 3, {}},
    };
    int nudge = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.turnSeat);
        g_handDesk.clear();
        if (st.turnSeat >= 0) Decoded(8, 5, Nums({st.turnSeat, 2, 20, 15}));
        std::vector<std::string> desk;
        for (const auto& l : g_handDesk)
            if (l.rfind("up", 0) == 0 || l.rfind("down", 0) == 0) desk.push_back(l);
        g_handDesk.clear();
        g_pick = st.pick;
        frmMain::MouseMove(0, 0, 400 + nudge, 620 - nudge);
        nudge += 2;
        frmMain::MovePassAfterPick();
        desk.insert(desk.end(), g_handDesk.begin(), g_handDesk.end());
        EXPECT_EQ(desk, st.desk);
    }
    EXPECT_EQ(TableRecords::HoverCardIndex, 3);
}

}  // namespace

namespace {

// ---- looting, doubling and trusteeship ---------------------------------------------------------

TEST_F(OwnHandAndPlays, LootAndDoubleOffersAndAnswers) {
    TableInfo& t = TableRecords::MyTableInfo;
    auto& label9 = Form(Mod_CreateForm::FormNames.GameInfo).Labels(9);
    // The bar's layout captions (its play words) would be written over the offer's looks.
    for (int b : {1, 3}) Operate().Buttons(b).Setcaption(u"\u51fa\u724c");
    frmMain::MsgRecv_ReceiveMessageEx(8, 11, 1, std::string("\x00\x00\x0f", 3));
    EXPECT_EQ(ToUtf8(Operate().DxForm().Tag()), "\u62a2\u5730\u4e3b");
    for (int b : {1, 3}) EXPECT_EQ(ToUtf8(Operate().Buttons(b).caption()), " ") << b;
    EXPECT_NE(Operate().DxForm().Visible(), 0);
    EXPECT_NE(Operate().Buttons(1).Visible(), 0);
    EXPECT_NE(Operate().Buttons(3).Enabled(), 0);
    EXPECT_EQ(Operate().Buttons(2).Visible(), 0);
    EXPECT_EQ(t.Players[0].StepTimeTotal, 15000);
    EXPECT_EQ(Mod_EngineOper::NeedFlash, true);
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), "ShowStepTimer 0 4"), calls_.end());
    // Another seat's offer: its timer, a time beyond 32 s kept whole.
    frmMain::MsgRecv_ReceiveMessageEx(8, 11, 1, std::string("\x02\x00\xc8", 3));
    EXPECT_EQ(t.Players[2].StepTimeTotal, 200000);
    EXPECT_EQ(Mod_EngineOper::NeedFlash, false);
    struct Answer {
        int small, seat, answer;
        int doubles;  // DoubleCount after it
        bool barShown;
        int16_t isDouble;  // of the seat, -2 not checked
    } answers[] = {
        {9, 1, 1, 1, true, -2},   // a loot of another seat counts and keeps the own bar
        {9, 0, 0, 1, false, -2},  // the own "不抢" closes the bar
        {10, 2, 1, 1, false, -1}, // another seat doubles: no count
        {10, 0, 2, 1, false, 0},  // 2 is "no"
        {10, 0, 1, 2, false, -1},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(std::to_string(a.small) + " seat " + std::to_string(a.seat));
        frmMain::MsgRecv_ReceiveMessageEx(8, static_cast<int16_t>(a.small), 1,
                                          std::string{static_cast<char>(a.seat), static_cast<char>(a.answer)});
        EXPECT_EQ(t.DoubleCount, a.doubles);
        EXPECT_EQ(Operate().DxForm().Visible() != 0, a.barShown);
        if (a.isDouble != -2) {
            EXPECT_EQ(t.Players[static_cast<size_t>(a.seat)].IsDouble, a.isDouble);
        }
    }
    EXPECT_EQ(ToUtf8(label9.caption()), "4");
    // The own double offer's bar closes at any seat's double answer.
    frmMain::MsgRecv_ReceiveMessageEx(8, 12, 1, std::string("\x00\x00\x0f", 3));
    EXPECT_EQ(ToUtf8(Operate().DxForm().Tag()), "\u52a0\u500d");
    frmMain::MsgRecv_ReceiveMessageEx(8, 10, 1, std::string("\x01\x00", 2));
    EXPECT_EQ(Operate().DxForm().Visible(), 0);
}

TEST_F(OwnHandAndPlays, LootAndDoubleButtonsSendTheChoice) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Mod_RecMsg::showOperateBtn(Nums({0, 0, 15}), 4);
    Mod_Function::Operate_ButtonClick(1);
    EXPECT_EQ(Operate().DxForm().Visible(), 0);
    Mod_RecMsg::showOperateBtn(Nums({0, 0, 15}), 5);
    Mod_Function::Operate_ButtonClick(3);
    const auto sent = Sent(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "8,9 01");
    EXPECT_EQ(sent[1], "8,10 00");
}

TEST_F(OwnHandAndPlays, TrusteeshipHidesThePlayAndTheBarSorts) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    TableInfo& t = TableRecords::MyTableInfo;
    auto& bar = Form(Mod_CreateForm::FormNames.Trusteeship);
    Hand({{1, 3}, {1, 4}, {2, 4}, {1, 9}}, {3});
    OwnTurn(2, {1, 1, 17, 0, 3});
    g_handDesk.clear();
    auto& overlay = Mod_CreateForm::FormNames.TrusteeshipShow;
    overlay = Window(0, 1, 0, 1);
    Mod_GameForm::AnimationClick(overlay, 1);  // not in trusteeship: nothing sent
    Decoded(1, 10, Nums({0, 1}));
    EXPECT_EQ(t.Players[0].IsTrusteeship, -1);
    EXPECT_EQ(Operate().DxForm().Visible(), 0);
    EXPECT_EQ(bar.Buttons(1).Visible(), 0);
    EXPECT_EQ(HandText(), "1/3 1/4 2/4 1/9");
    EXPECT_NE(Form(overlay).DxForm().Visible(), 0);
    EXPECT_NE(Form(overlay).Animations(1).Visible(), 0);
    // The overlay's animation is the way out: it asks with 0 (another of its controls does not).
    Mod_GameForm::AnimationClick(overlay, 2);
    Mod_GameForm::AnimationClick(overlay, 1);
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), std::to_string(overlay) + "_Animation1");
    Decoded(1, 10, Nums({3, 1}));  // no seat: nothing
    Decoded(1, 10, Nums({0, 2}));  // 2 ends it like 0
    EXPECT_EQ(t.Players[0].IsTrusteeship, 0);
    EXPECT_EQ(Form(overlay).DxForm().Visible(), 0);
    EXPECT_NE(Operate().DxForm().Visible(), 0);
    EXPECT_NE(bar.Buttons(1).Visible(), 0);
    // The sort in the own turn lays the hand out again and rebuilds the hints for it.
    TableRecords::HandSortMode = 1;
    Mod_Function::Trusteeship_ButtonClick(3);
    EXPECT_EQ(TableRecords::HandSortMode, 2);
    EXPECT_EQ(HandText(), "2/4 1/4 1/9 1/3");
    Mod_Function::Operate_ButtonClick(2);
    EXPECT_EQ(HandText(), "2/4 1/4 1/9^ 1/3");
    // The trusteeship button asks with 0 only while the hand holds cards; the report cost with 0.
    Mod_Function::Trusteeship_ButtonClick(1);
    Mod_Function::Trusteeship_ButtonClick(4);
    t.Players[0].CardCount = 0;
    Mod_Function::Trusteeship_ButtonClick(1);
    const auto sent = Sent(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "1,10 00");  // the overlay's click
    EXPECT_EQ(sent[1], "1,10 00");
    EXPECT_EQ(sent[2], "1,24 00");
}

}  // namespace

namespace {

// ---- the window's borders --------------------------------------------------------------------------

TEST_F(OwnHandAndPlays, BorderCursorsAndResizeKeepTheMinimum) {
    namespace win = platform::window;
    auto& n = Mod_CreateForm::FormNames;
    qxclient::BareBorderStrips();
    struct Spot {
        float x, y;
        int cursor;
    } spots[] = {
        {3, 2, win::IDC_SIZENWSE},     // the top-left corner
        {500, 5, win::IDC_SIZENS},     // the top 5 pixels of the top strip, limit included
        {500, 6, win::IDC_ARROW},      // 6 pixels below its top
        {1020, 400, win::IDC_SIZEWE},  // the right strip
        {500, 740, win::IDC_SIZENS},   // below the bottom strip, still its zone
        {1020, 725, win::IDC_SIZENWSE},
    };
    for (const Spot& s : spots) {
        frmMain::MouseMove(0, 0, s.x, s.y);
        EXPECT_EQ(win::GetCursor(), win::LoadCursor(s.cursor)) << s.x << "," << s.y;
    }
    // A press held on a strip picks the edges it moves: "LTRB" as set.
    struct Press {
        int16_t form;
        int x, y;
        const char* edges;
    } presses[] = {
        {n.BianKuangLeft, 3, 400, "L"},       {n.BianKuangLeft, 3, 20, "LT"},  {n.BianKuangLeft, 3, 725, "LB"},
        {n.BianKuangRight, 1020, 400, "R"},   {n.BianKuangRight, 1020, 726, "RB"},
        {n.BianKuangTop, 500, 5, "T"},        {n.BianKuangTop, 2, 3, "LT"},    {n.BianKuangTop, 1021, 0, "TR"},
        {n.BianKuangTop, 500, 6, ""},         // below its upper strip: a move, no resize
        {n.BianKuangBottom, 500, 724, "B"},   {n.BianKuangBottom, 4, 724, "LB"},
        {n.SelfInfo, 100, 600, ""},           // any other window
    };
    for (const Press& p : presses) {
        namespace eo = Mod_EngineOper;
        eo::bSizeLeft = eo::bSizeTop = eo::bSizeRight = eo::bSizeBottom = false;
        Mod_GameForm::FormMouseDown(p.form, p.x, p.y);
        std::string edges = std::string(eo::bSizeLeft ? "L" : "") + (eo::bSizeTop ? "T" : "") + (eo::bSizeRight ? "R" : "") +
                            (eo::bSizeBottom ? "B" : "");
        EXPECT_EQ(edges, p.edges) << p.form << " " << p.x << "," << p.y;
    }
    Mod_EngineOper::bSizeLeft = Mod_EngineOper::bSizeTop = Mod_EngineOper::bSizeRight = Mod_EngineOper::bSizeBottom = false;
    // A left-border drag: at exactly 1024 the left edge stays; one more pixel moves it.
    const win::HWND h = frmMain::Handle();
    struct Drag {
        int pointerX;
        int left, width;
    } drags[] = {{176, 100, 1024}, {175, 175, 1025}};
    for (const Drag& d : drags) {
        win::MoveWindow(h, 100, 50, 1100, 800);
        win::SetCursorPos(d.pointerX, 300);
        Mod_EngineOper::UIMouseDown = true;
        Mod_EngineOper::bSizeLeft = true;
        frmMain::MouseMove(1, 0, 10, 300);
        win::RECT r{};
        win::GetWindowRect(h, &r);
        EXPECT_EQ(r.left, d.left) << d.pointerX;
        EXPECT_EQ(r.right - r.left, d.width) << d.pointerX;
        EXPECT_EQ(r.top, 50);
    }
    // A top-left corner drag moves the top edge, then the left edge, in one pass.
    win::MoveWindow(h, 100, 50, 1100, 800);
    win::SetCursorPos(120, 60);
    Mod_EngineOper::bSizeTop = true;
    frmMain::MouseMove(1, 0, 10, 10);
    win::RECT r{};
    win::GetWindowRect(h, &r);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom, 850);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.right, 1200);
    // The release ends the resize.
    frmMain::MouseUp(1, 0, 10, 10);
    EXPECT_FALSE(Mod_EngineOper::bSizeLeft || Mod_EngineOper::bSizeTop);
}

}  // namespace
