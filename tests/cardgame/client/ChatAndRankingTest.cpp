// The message area on the sample installation's windows and chat.ini, on the test clock: chat
// phrases and faces, notices, the leave state and the rose; the ranking list's pages, the top
// list and the own place's reveal; the notice louvers; the round history and the tabs.
#include <gtest/gtest.h>
#include <FreeImage.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "engine/exports/QuillonExports.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

using Fields = std::vector<std::u16string>;
using platform::text::FromUtf8;
using platform::text::ToUtf8;
namespace n_ = Mod_CreateForm;

std::vector<std::string> g_effects;

int32_t FakeEffect(int32_t tpl, const QlEffectAnchor* a, const QlEffectAnchor* b, int32_t, int32_t, int32_t, int32_t, float,
                   int32_t) {
    g_effects.push_back(std::to_string(tpl) + " " + std::to_string(a->kind) + ":" + std::to_string(a->value) + " " +
                        std::to_string(b->kind) + ":" + std::to_string(b->value));
    return 1;
}

Fields F(std::initializer_list<const char*> texts) {
    Fields f;
    for (const char* t : texts) f.push_back(FromUtf8(t));
    return f;
}

class MessageArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        GameExports::Table table = GameExports::Exports();
        table.AddNewEffect = FakeEffect;
        GameExports::SetExports(table);
        g_effects.clear();
        auto& n = n_::FormNames;
        n.SelfInfo = client_.Build(u"自己信息");
        n.RightPlayerInfo = client_.Build(u"右玩家信息");
        n.LeftPlayerInfo = client_.Build(u"左玩家信息");
        n.ChatSort = client_.Build(u"聊天排行区");
        n.GameInfo = client_.Build(u"游戏信息");
        ASSERT_GT(n.ChatSort, 0);
        TableRecords::ClearMyTableInfo();
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = 1;
        const char16_t* names[3] = {u"me", u"east", u"west"};
        for (size_t s = 0; s < 3; ++s) t.Players[s].NickName = names[s];
        platform::sys::SetTrapsOn(true);
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) { Note(name, a); };
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& a) {
            if (name == "PlaySoundNew") Note(name, a);
        };
        Mod_Function::ResetChatSends();
    }
    // The phrases-and-faces window, made at its first page.
    static int16_t LittleChatAtFirstPage() {
        uint8_t page = 1;
        Mod_Function::InitLittleChat(page);
        return n_::FormNames.LittleChat;
    }
    void TearDown() override {
        Mod_Function::CallProbe = nullptr;
        Mod_RecMsg::Probe = nullptr;
        n_::FormNames = {};
        Mod_Function::LastLouverSlot = 0;
        Mod_EngineOper::FlapLouverOn = {};
        Mod_Function::MainSortState = Mod_Function::MainSortFirstPlace = 0;
        Mod_Function::MainSortTime = 0;
        Mod_RecMsg::SortPage = Mod_RecMsg::SortPageCount = 1;
        Mod_RecMsg::SortListItems = {};
        Mod_RecMsg::MainSortEntries = {};
        Mod_RecMsg::MainSortCount = 0;
        Mod_Function::HistoryPage = Mod_Function::HistoryPageCount = 1;
        Mod_Function::MyGoods.assign(1, {});
        Mod_Function::MyGoodsCount = 0;
        Mod_Game::IsExiting = false;
        TableRecords::ClearMyTableInfo();
        GameExports::ResetExports();
    }
    void Note(std::string_view name, const std::vector<std::u16string>& a) {
        std::string line(name);
        for (size_t i = 0; i < a.size(); ++i) line += (i ? "|" : " ") + ToUtf8(a[i]);
        for (size_t z = line.find('\0'); z != std::string::npos; z = line.find('\0')) line.replace(z, 1, "\\0");
        calls_.push_back(line);
    }
    std::vector<std::string> Calls(std::string_view prefix) {
        std::vector<std::string> got;
        for (const std::string& c : calls_)
            if (c.rfind(prefix, 0) == 0) got.push_back(c);
        return got;
    }
    static Mod_Form::FormRecord& W(int16_t form) { return Mod_Form::Forms(form); }
    static std::string Caption(int16_t form, int label) { return ToUtf8(W(form).Labels(label).caption()); }
    static std::vector<std::string> Row(toolkit::UI_clsListBox& list, int16_t row) {
        return {ToUtf8(list.GetColumnText(row, 0)), ToUtf8(list.GetColumnText(row, 1)), ToUtf8(list.GetColumnText(row, 2))};
    }
    // A block of (1,14) or (1,18): total, start and count entries from place start, named by
    // `name` + place, value place x 10 (negative for odd places).
    static Fields Block(int total, int start, int count, const std::string& name = "p") {
        Fields f = {platform::text::CStr(int64_t{total}), platform::text::CStr(int64_t{start}), platform::text::CStr(int64_t{count})};
        for (int j = 0; j < count; ++j) {
            const int place = start + j;
            for (const std::string& v : {std::to_string(1000 + place), name + std::to_string(place), std::to_string(place * 10),
                                         std::string(place % 2 ? "1" : "0")})
                f.push_back(FromUtf8(v));
        }
        return f;
    }

    platform::sys::TestClock clock_{500000};
    qxclient::EngineClient client_;
    std::vector<std::string> calls_;
};

// ---- chat ------------------------------------------------------------------------------------

TEST_F(MessageArea, ChatMessageByTypeAndSeat) {
    const struct {
        const char* name;
        Fields msg;
        std::vector<std::string> calls;  // log lines, bubbles and voices, in order
        int faceSeat;                     // -1: no face shown
    } cases[] = {
        {"left seat's phrase 5", F({"2", "1", "5"}),
         {"AddMsgToShowMessage 2|0|0|和你合作真是太愉快了！", "ShowBubble 2|0|和你合作真是太愉快了！",
          "PlaySoundNew 2|1||5|-1|0|0|0|0|0"},
         -1},
        {"a phrase chat.ini lacks", F({"0", "1", "77"}),
         {"AddMsgToShowMessage 0|0|0|", "ShowBubble 0|0|", "PlaySoundNew 0|1||77|-1|0|0|0|0|0"}, -1},
        {"face 0", F({"1", "2", "0"}), {}, -1},
        {"face 14 of 13", F({"1", "2", "14"}), {}, -1},
        {"right seat's face 12", F({"1", "2", "12"}), {"AddMsgToShowMessage 1|4|0|鼓掌"}, 1},
        {"a phrase from seat 3", F({"3", "1", "5"}), {}, -1},
        {"a face from seat 255", F({"255", "2", "1"}), {}, -1},
        {"type 3", F({"0", "3", "1"}), {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        Mod_EngineOper::FaceShowTime = {};
        Mod_RecMsg::ChatMsg(c.msg);
        std::vector<std::string> got;
        for (const std::string& l : calls_)
            if (l.rfind("AddMsg", 0) == 0 || l.rfind("ShowBubble", 0) == 0 || l.rfind("PlaySound", 0) == 0) got.push_back(l);
        EXPECT_EQ(got, c.calls);
        for (size_t s = 0; s < 3; ++s) EXPECT_EQ(Mod_EngineOper::FaceShowTime[s] != 0, c.faceSeat == static_cast<int>(s)) << s;
    }
    // The face: its spot shown at 1.5 times, looping its picture's frames, tagged with the face.
    auto& face = W(n_::FormNames.FaceRight);
    EXPECT_NE(face.DxForm().Visible(), 0);
    EXPECT_EQ(face.Animations(1).ScX(), 1.5f);
    EXPECT_EQ(ToUtf8(face.Animations(1).Tag()), "12");
    EXPECT_EQ(Mod_EngineOper::PressedControlName, u"Form" + platform::text::CStr(int64_t{n_::FormNames.FaceRight}));
    // The bubble of the left seat: picture 6 stamped now, the chat label in its colour run.
    auto& left = W(n_::FormNames.LeftPlayerInfo);
    EXPECT_NE(left.Pictures(6).Visible(), 0);
    EXPECT_EQ(left.Pictures(6).Goods_ID(), static_cast<int32_t>(platform::sys::timeGetTime()));
    EXPECT_EQ(ToUtf8(left.Labels(5).caption()), "<c:255, 218, 249, 252>和你合作真是太愉快了！</c>");
    EXPECT_EQ(left.Labels(4).Visible(), 0);
}

// A bubble shows only with a text: a phrase chat.ini lacks and a call code with no word raise
// none; a word does, in label 4.
TEST_F(MessageArea, BubbleOnlyWithText) {
    const struct {
        const char* name;
        std::function<void()> raise;
        int seat;
        const char* word;  // label 4's text; null: no bubble
    } cases[] = {
        {"a phrase chat.ini lacks", [] { Mod_RecMsg::ChatMsg(F({"0", "1", "77"})); }, 0, nullptr},
        {"call code 7", [] { Mod_RecMsg::CallMsg(F({"2", "7"})); }, 2, nullptr},
        {"an empty word", [] { Mod_Function::ShowBubble(1, u"", 1); }, 1, nullptr},
        {"call 1", [] { Mod_RecMsg::CallMsg(F({"1", "1"})); }, 1, "一分"},
    };
    const int16_t panels[3] = {n_::FormNames.SelfInfo, n_::FormNames.RightPlayerInfo, n_::FormNames.LeftPlayerInfo};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& panel = W(panels[c.seat]);
        panel.Pictures(6).SetVisible(toolkit::kFalse);
        c.raise();
        EXPECT_EQ(panel.Pictures(6).Visible() != 0, c.word != nullptr);
        if (c.word) {
            EXPECT_EQ(ToUtf8(panel.Labels(4).caption()), c.word);
        }
    }
}

// Each seat's bubble (picture 6) lies clear of the seat's head picture, name and figures
// (picture 5, labels 1 to 3), its two text lines start inside it, and both are drawn light on
// the bubble's dark fill.
TEST_F(MessageArea, BubbleBesideTheSeatsNameWithLightText) {
    struct Box {
        float x, y, w, h;
    };
    auto overlap = [](const Box& a, const Box& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (const int16_t form : {n_::FormNames.SelfInfo, n_::FormNames.RightPlayerInfo, n_::FormNames.LeftPlayerInfo}) {
        SCOPED_TRACE(form);
        auto& f = W(form);
        const auto& pic = f.Pictures(6);
        const Box bubble{pic.Left(), pic.Top(), pic.width(), pic.height()};
        const auto& head = f.Pictures(5);
        EXPECT_FALSE(overlap(bubble, {head.Left(), head.Top(), head.width(), head.height()}));
        for (int label : {1, 2, 3}) {
            const auto& l = f.Labels(label);
            EXPECT_FALSE(overlap(bubble, {l.Left(), l.Top(), l.width(), l.height()})) << "label " << label;
        }
        for (int label : {4, 5}) {
            const auto& l = f.Labels(label);
            EXPECT_TRUE(overlap(bubble, {l.Left(), l.Top(), 1, 1})) << "label " << label;
            const uint32_t c = l.color();
            const uint32_t luma = (299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF)) / 1000;
            EXPECT_GE(luma, 160u) << "label " << label;
        }
    }
}

// Each seat's bubble points its tail at its own panel: the tail (the bubble's lowest rows, drawn
// in its light outline) lies in the half of the bubble nearer the seat's head picture. The
// right seat's bubble lies left of its panel, so its tail points down to the right.
TEST_F(MessageArea, BubbleTailPointsAtItsPanel) {
    auto& n = n_::FormNames;
    const int16_t panels[3] = {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo};
    for (int16_t panel : panels) W(panel).DxForm().SetVisible(toolkit::kTrue);
    for (const char* seat : {"0", "1", "2"}) Mod_RecMsg::ChatMsg(F({seat, "1", "1"}));
    FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
    ASSERT_NE(shot, nullptr);
    const int height = static_cast<int>(FreeImage_GetHeight(shot));
    for (int seat = 0; seat < 3; ++seat) {
        SCOPED_TRACE(seat);
        auto& f = W(panels[seat]);
        const auto& bubble = f.Pictures(6);
        const auto& head = f.Pictures(5);
        ASSERT_NE(bubble.Visible(), 0);
        const int left = static_cast<int>(bubble.Left()), top = static_cast<int>(bubble.Top());
        const int w = static_cast<int>(bubble.width()), h = static_cast<int>(bubble.height());
        int lit[2] = {0, 0};  // outline pixels of the tail's rows in the left and the right half
        for (int y = top + h - 8; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                const BYTE* p = FreeImage_GetScanLine(shot, height - 1 - y) + 3 * x;
                if (p[FI_RGBA_RED] > 160 && p[FI_RGBA_GREEN] > 140) ++lit[x < left + w / 2 ? 0 : 1];
            }
        const bool headRight = head.Left() + head.width() / 2 > bubble.Left() + bubble.width() / 2;
        EXPECT_GT(lit[headRight ? 1 : 0], 10) << lit[0] << " " << lit[1];
        EXPECT_EQ(lit[headRight ? 0 : 1], 0) << lit[0] << " " << lit[1];
    }
    FreeImage_Unload(shot);
}

// A bubble goes by the one-second slot 3 to 4 s after it was raised, its text with it; a face
// 4 to 5 s after. The slot's phase against the raise varies: its last run 0, 500 or 999 ms
// before it.
TEST_F(MessageArea, BubbleAndFaceLifetimes) {
    auto& n = n_::FormNames;
    for (int16_t panel : {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo}) W(panel).DxForm().SetVisible(toolkit::kTrue);
    const struct {
        const char* name;
        Fields msg;
        std::function<bool()> shown;
        uint32_t least, most;  // ms after the raise: still shown at `least`, gone by `most`
    } cases[] = {
        {"own phrase's bubble", F({"0", "1", "1"}), [&] { return W(n.SelfInfo).Pictures(6).Visible() != 0; }, 3000, 4000},
        {"left seat's bubble", F({"2", "1", "5"}), [&] { return W(n.LeftPlayerInfo).Pictures(6).Visible() != 0; }, 3000, 4000},
        {"right seat's face", F({"1", "2", "12"}), [&] { return n.FaceRight > 0 && W(n.FaceRight).DxForm().Visible() != 0; }, 4000, 5000},
    };
    for (const auto& c : cases)
        for (uint32_t phase : {0u, 500u, 999u}) {
            SCOPED_TRACE(std::string(c.name) + ", slot " + std::to_string(phase) + " ms before");
            Mod_EngineOper::OneSecondsTick = platform::sys::timeGetTime() - phase;
            const uint32_t raised = platform::sys::timeGetTime();
            Mod_RecMsg::ChatMsg(c.msg);
            ASSERT_TRUE(c.shown());
            uint32_t goneAfter = 0;
            for (uint32_t t = 50; t <= 6000 && goneAfter == 0; t += 50) {
                clock_.Set(raised + t);
                Mod_EngineOper::OneSecondsTimer();
                if (!c.shown()) goneAfter = t;
            }
            EXPECT_GT(goneAfter, c.least);
            EXPECT_LE(goneAfter, c.most + 50);
            clock_.Advance(2000);
        }
    // The bubble's text lines went with it.
    EXPECT_EQ(W(n.LeftPlayerInfo).Labels(5).Visible(), 0);
    EXPECT_EQ(Caption(n.LeftPlayerInfo, 5), "");
}

TEST_F(MessageArea, FacePagesOfThirteenFaces) {
    const int16_t chat = LittleChatAtFirstPage();
    ASSERT_GT(chat, 0);
    auto& f = W(chat);
    EXPECT_EQ(f.ListBoxes(1).Count(), 10);
    EXPECT_EQ(ToUtf8(f.ListBoxes(1).list(5)), "和你合作真是太愉快了！");
    EXPECT_EQ(Caption(chat, 2), "1/3");
    EXPECT_EQ(Caption(chat, 9), "生气");
    Mod_Function::LittleChat_ButtonClick(2);  // before page 1: nothing
    EXPECT_EQ(Caption(chat, 2), "1/3");
    Mod_Function::LittleChat_ButtonClick(3);
    Mod_Function::LittleChat_ButtonClick(3);
    EXPECT_EQ(Caption(chat, 2), "3/3");
    EXPECT_EQ(ToUtf8(f.Animations(1).Tag()), "13");
    EXPECT_NE(f.Animations(1).Visible(), 0);
    EXPECT_EQ(Caption(chat, 4), "再见");
    for (int slot = 2; slot <= 6; ++slot) {  // the last page's unused slots are hidden and empty
        EXPECT_EQ(f.Animations(slot).Visible(), 0) << slot;
        EXPECT_EQ(Caption(chat, slot + 3), "") << slot;
    }
    Mod_Function::LittleChat_ButtonClick(3);  // past the last page: nothing
    EXPECT_EQ(Caption(chat, 2), "3/3");
    Mod_Function::LittleChat_ButtonClick(2);
    EXPECT_EQ(Caption(chat, 2), "2/3");
    EXPECT_EQ(ToUtf8(f.Animations(6).Tag()), "12");
}

// Every phrase of the phrases-and-faces window ends inside its list, clear of the faces column
// beside it: no pixel of the phrases' light text lies between the list's right edge and the faces.
TEST_F(MessageArea, PhrasesEndInsideTheirListClearOfTheFaces) {
    const int16_t chat = LittleChatAtFirstPage();
    ASSERT_GT(chat, 0);
    auto& f = W(chat);
    f.DxForm().SetVisible(toolkit::kTrue);
    FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
    f.DxForm().SetVisible(toolkit::kFalse);
    ASSERT_NE(shot, nullptr);
    const auto& list = f.ListBoxes(1);
    const int left = static_cast<int>(list.Left()), right = static_cast<int>(list.Left() + list.width());
    const int top = static_cast<int>(list.Top()), bottom = static_cast<int>(list.Top() + list.height());
    int faces = static_cast<int>(f.Animations(1).Left());
    for (int label = 4; label <= 9; ++label) faces = std::min(faces, static_cast<int>(f.Labels(label).Left()));
    ASSERT_LT(right, faces);
    const int height = static_cast<int>(FreeImage_GetHeight(shot));
    auto light = [&](int from, int to) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = from; x < to; ++x) {
                const BYTE* p = FreeImage_GetScanLine(shot, height - 1 - y) + 3 * x;
                n += std::min({p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]}) > 140;
            }
        return n;
    };
    EXPECT_GT(light(left, right), 500) << "no phrases drawn";
    EXPECT_EQ(light(right, faces), 0);
    FreeImage_Unload(shot);
}

TEST_F(MessageArea, PhrasesAndFacesAreSentAtMostOnceInTheirPause) {
    uint8_t page = 1;
    Mod_Function::InitLittleChat(page);
    auto sent = [] {
        const bool stamped = Mod_Game::KeepAliveCurrTime == platform::sys::timeGetTime();
        Mod_Game::KeepAliveCurrTime = 0;
        return stamped;
    };
    // (A send on no connection may take test-clock time: the pauses count from the click.)
    Mod_Game::KeepAliveCurrTime = 0;
    const uint32_t t0 = platform::sys::timeGetTime();
    Mod_Function::LittleChat_PhraseClick(3);
    EXPECT_TRUE(sent());
    clock_.Set(t0 + 3000);
    Mod_Function::LittleChat_PhraseClick(4);  // 3000 ms later: too fast still
    EXPECT_FALSE(sent());
    EXPECT_EQ(Calls("AddMsg"), std::vector<std::string>{"AddMsgToShowMessage 0|1|0|您发言太快，请休息一下再发言吧。"});
    clock_.Advance(1);
    Mod_Function::LittleChat_PhraseClick(4);
    EXPECT_TRUE(sent());
    calls_.clear();
    const uint32_t t1 = platform::sys::timeGetTime();
    Mod_Function::LittleChat_FaceClick(2);
    EXPECT_TRUE(sent());
    clock_.Set(t1 + 3600);
    Mod_Function::LittleChat_FaceClick(2);
    EXPECT_FALSE(sent());
    EXPECT_EQ(Calls("AddMsg"), std::vector<std::string>{"AddMsgToShowMessage 0|1|0|您发送表情频率过高，请等待[6]秒再发"});
    EXPECT_EQ(W(n_::FormNames.LittleChat).DxForm().Visible(), 0);
}

TEST_F(MessageArea, NoticesByKind) {
    const struct {
        const char* name;
        Fields msg;
        bool hall;
        std::vector<std::string> calls;
        std::vector<std::string> effects;
    } cases[] = {
        {"strip, level 3", F({"1", "0", "0", "0", "0", "3", "维护通知"}), false, {"ShowServerMsg 3\\0维护通知"}, {}},
        {"strip, plain", F({"1", "0", "0", "0", "0", "0", "维护通知"}), false, {"ShowServerMsg 维护通知"}, {}},
        {"red log line", F({"2", "0", "0", "255", "255", "0", "红"}), false, {"AddMsgToShowMessage 0|3|-65536|红"}, {}},
        {"log line in the kind's green", F({"2", "0", "0", "0", "0", "0", "绿"}), false, {"AddMsgToShowMessage 0|3|0|绿"}, {}},
        {"strip and effect 11", F({"3", "0", "0", "0", "0", "0", "大奖"}), false, {"ShowServerMsg 大奖"}, {"11 3:12124305 3:12124305"}},
        {"kind 4", F({"4", "0", "0", "0", "0", "0", "x"}), false, {}, {}},
        {"hall kind 4", F({"4", "1", "2", "3", "4", "大厅"}), true, {"ShowServerMsg 大厅"}, {}},
        {"hall kind 5", F({"5", "1", "2", "3", "4", "大厅"}), true, {"ShowServerMsg 大厅"}, {}},
        {"hall kind 1", F({"1", "1", "2", "3", "4", "大厅"}), true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls_.clear();
        g_effects.clear();
        if (c.hall) Mod_RecMsg::HallTalkServerMsg(c.msg);
        else Mod_RecMsg::ServerMsg(c.msg);
        std::vector<std::string> got;
        for (const std::string& l : calls_)
            if (l.rfind("AddMsg", 0) == 0 || l.rfind("ShowServerMsg", 0) == 0) got.push_back(l);
        std::vector<std::string> want;
        for (std::string w : c.calls) want.push_back(w);
        EXPECT_EQ(got, want);
        EXPECT_EQ(g_effects, c.effects);
    }
    // Kind 6 glides up as louvers.
    Mod_RecMsg::ServerMsg(F({"6", "0", "0", "0", "0", "0", "公告"}));
    ASSERT_GT(n_::FormNames.FlapLouvers, 0);
    EXPECT_EQ(Mod_Function::LastLouverSlot, 1);
}

// The log at the sample's size as a round's end fills it (the result's summary, a robot's phrase,
// a robot's face, the red notice), with the own phrase 7 said at the third round's end. The log
// follows its end row by row and a phrase wraps before its "，", so a row may begin with the
// comma of a phrase's tail. Every row, head or tail, is drawn whole from the text area's left edge.
TEST_F(MessageArea, LogFollowsItsEndRowByRowEachRowWholeAtTheLeftEdge) {
    auto& f = W(n_::FormNames.ChatSort);
    f.DxForm().SetVisible(toolkit::kTrue);
    const char16_t* names[3] = {u"player1", u"机器人甲", u"机器人乙"};
    for (size_t s = 0; s < 3; ++s) TableRecords::MyTableInfo.Players[s].NickName = names[s];
    auto roundEnd = [&names](int round, bool notice) {
        for (const char16_t* name : names) {
            Mod_Function::AddMsgToShowMessage(0, std::u16string(name) + u":", 3, static_cast<int32_t>(0xFFFFFF00u));
            Mod_Function::AddMsgToShowMessage(0, u" 300金  3分", 3, static_cast<int32_t>(0xFF00FF00u));
        }
        Mod_Function::AddMsgToShowMessage(0, u"-----------------", 3, 0);
        Mod_RecMsg::ChatMsg(F({"1", "1", std::to_string(round + 1).c_str()}));
        Mod_RecMsg::ChatMsg(F({"2", "2", std::to_string(round + 1).c_str()}));
        if (round == 3) Mod_RecMsg::ChatMsg(F({"0", "1", "7"}));
        if (notice) Mod_RecMsg::ServerMsg(F({"2", "0", "0", "255", "255", "0", "系统提示"}));
    };
    for (int round = 1; round <= 3; ++round) roundEnd(round, round < 3);
    const auto& box = f.TextBoxes(1);
    const auto& st = box.State();
    EXPECT_EQ(st.LastShownRow, box.MaxRowTextBox3());
    EXPECT_EQ(st.FirstShownRow, st.LastShownRow - st.VisibleRows + 1);
    const int left = static_cast<int>(st.TextLeft);
    auto row = [&box, left](int r) {
        std::string text;
        for (size_t i = 1; i < box.MessageRuns().size(); ++i) {
            const auto& run = box.MessageRuns()[i];
            if (run.Row == r) text += ToUtf8(run.Text) + " at " + std::to_string(run.X - left);
        }
        return text;
    };
    // The own phrase wraps before its "，": its tail is a row of its own, shown, from the left edge.
    int tail = -1;
    for (int r = st.FirstShownRow; r <= st.LastShownRow; ++r)
        if (row(r) == "，网络怎么这么差啊。 at 0") tail = r;
    ASSERT_GE(tail, st.FirstShownRow) << "the own phrase's tail is not among the shown rows";
    EXPECT_EQ(row(tail - 1), "【短语】player1说:又断线了 at 0");

    FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
    ASSERT_NE(shot, nullptr);
    const int height = static_cast<int>(FreeImage_GetHeight(shot));
    auto lit = [&](int x, int y) {
        const BYTE* p = FreeImage_GetScanLine(shot, height - 1 - y) + 3 * x;
        return std::max({p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]}) > 80;  // text, not its grey outline
    };
    // Each shown row's leftmost text pixel lies within a glyph's side bearing (or a leading blank)
    // of the edge; nothing is drawn left of it.
    const int pitch = st.RowHeight + 2, top = static_cast<int>(st.TextTop);
    for (int r = st.FirstShownRow; r <= st.LastShownRow; ++r) {
        SCOPED_TRACE(row(r));
        const int y0 = top + (r - st.FirstShownRow) * pitch;
        int first = -1;
        for (int x = 0; x < left + 12 && first < 0; ++x)
            for (int y = y0; y < y0 + pitch && first < 0; ++y)
                if (lit(x, y)) first = x;
        EXPECT_GE(first, left);
        EXPECT_LT(first, left + 8);
    }
    FreeImage_Unload(shot);
}

TEST_F(MessageArea, LeaveStateAndRose) {
    Mod_RecMsg::PlayerLeaveState(F({"1", "1"}));
    EXPECT_EQ(TableRecords::MyTableInfo.Players[1].LeaveState, 1);
    calls_.clear();
    for (const char* seat : {"3", "200"}) Mod_RecMsg::PlayerLeaveState(F({seat, "1"}));
    EXPECT_TRUE(Calls("SetPlayerState").empty());
    // The rose: without one, the hint; with one, the request and no hint.
    n_::FormNames.PlayerMenu = qxclient::BareWindow({.buttons = 3});
    Mod_Function::MyGoods = {{}, {.id = 1, .count = 9}, {.id = 3, .count = 0}};
    Mod_Function::MyGoodsCount = 2;
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Function::PlayerMenu_ButtonClick(3);
    EXPECT_EQ(Calls("AddMsg"), std::vector<std::string>{"AddMsgToShowMessage 0|2|0|您没有玫瑰可以赠送！"});
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
    EXPECT_EQ(W(n_::FormNames.PlayerMenu).DxForm().Visible(), 0);
    calls_.clear();
    Mod_Function::MyGoods[2].count = 1;
    Mod_Function::PlayerMenu_ButtonClick(3);
    EXPECT_TRUE(Calls("AddMsg").empty());
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, platform::sys::timeGetTime());
}

TEST_F(MessageArea, SeatMenuOnAPlayersRowOrPanel) {
    auto& n = n_::FormNames;
    n.PlayerMenu = client_.Build(u"玩家操作");
    ASSERT_GT(n.PlayerMenu, 0);
    TableInfo& t = TableRecords::MyTableInfo;
    t.MyUserId = 42;
    t.Players[1].UserId = 77;
    auto& area = W(n.ChatSort);
    area.DxForm().SetVisible(toolkit::kTrue);
    Fields top = Block(3, 1, 3);
    top[3] = u"42";  // the first place is the own user
    Mod_RecMsg::MainSortList(top);
    auto& list = area.ListBoxes(2);
    ASSERT_EQ(list.Count(), 3);
    const int32_t x = list.Left() + 20;
    // Row `row` where the list shows it, scrolled as far as it must be to show it.
    auto rowY = [&](int row) {
        if (row > list.FirstCurCount() + list.VisibleRowCount())
            list.SetFirstCurCount(static_cast<int16_t>(row - list.VisibleRowCount()));
        return list.Top() + list.ItemHeight() * (row - 1 - list.FirstCurCount()) + list.ItemHeight() / 2;
    };
    auto& menu = W(n.PlayerMenu);
    EXPECT_FALSE(Mod_Function::PlayerMenuAt(x, rowY(1)));  // the own row
    EXPECT_EQ(menu.DxForm().Visible(), 0);
    ASSERT_TRUE(Mod_Function::PlayerMenuAt(x, rowY(2)));
    EXPECT_NE(menu.DxForm().Visible(), 0);
    EXPECT_EQ(menu.Pictures(0).Goods_ID(), 1002);
    EXPECT_EQ(menu.DxForm().Left(), x);
    // The right seat's head picture names the player sitting there.
    auto& right = W(n.RightPlayerInfo);
    right.DxForm().SetVisible(toolkit::kTrue);
    right.Pictures(5).SetVisible(toolkit::kTrue);
    ASSERT_TRUE(Mod_Function::PlayerMenuAt(static_cast<int32_t>(right.Pictures(5).Left()) + 5,
                                           static_cast<int32_t>(right.Pictures(5).Top()) + 5));
    EXPECT_EQ(menu.Pictures(0).Goods_ID(), 77);
    EXPECT_FALSE(Mod_Function::PlayerMenuAt(2, 2));  // nobody there
}

// ---- rankings --------------------------------------------------------------------------------

TEST_F(MessageArea, RankingPages) {
    const struct {
        const char* name;
        int total;
        const char* label;
        int16_t pages;
        int lastPageRows;
    } cases[] = {
        {"nobody", 0, "1/1", 1, 0},
        {"16 players", 16, "1/2", 2, 1},
        {"31 players", 31, "1/3", 3, 1},
        {"350 players: pages of the 100 kept", 350, "1/7", 7, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mod_RecMsg::SortList(Block(c.total, 1, std::min(c.total, 100)));
        const int16_t sort = n_::FormNames.Sort;
        ASSERT_GT(sort, 0);
        W(sort).DxForm().SetVisible(toolkit::kTrue);
        Mod_Function::ShowSortList();
        EXPECT_EQ(Caption(sort, 1), c.label);
        EXPECT_EQ(Mod_RecMsg::SortPageCount, c.pages);
        for (int i = 1; i < c.pages; ++i) Mod_Function::Sort_ButtonClick(3);
        Mod_Function::Sort_ButtonClick(3);  // past the last page: nothing
        EXPECT_EQ(Mod_RecMsg::SortPage, c.pages);
        EXPECT_EQ(W(sort).ListBoxes(1).Count(), c.lastPageRows);
        W(sort).DxForm().SetVisible(toolkit::kFalse);
    }
    auto& list = W(n_::FormNames.Sort).ListBoxes(1);
    EXPECT_EQ(Row(list, 10), (std::vector<std::string>{"100", "p100", "1000"}));
    EXPECT_EQ(ToUtf8(list.GetItemKey(10)), "1100");
    EXPECT_EQ(Caption(n_::FormNames.Sort, 4), "排名分");
}

TEST_F(MessageArea, RankingBlocksAfterTheFirst) {
    Mod_RecMsg::SortList(Block(20, 1, 15));
    const int16_t sort = n_::FormNames.Sort;
    W(sort).DxForm().SetVisible(toolkit::kTrue);
    Mod_Function::ShowSortList();
    ASSERT_EQ(W(sort).ListBoxes(1).Count(), 15);
    EXPECT_EQ(Row(W(sort).ListBoxes(1), 1), (std::vector<std::string>{"1", "p1", "-10"}));
    Mod_RecMsg::SortList(Block(20, 16, 5, "q"));  // page 2's block while page 1 shows: stored only
    EXPECT_EQ(Row(W(sort).ListBoxes(1), 1), (std::vector<std::string>{"1", "p1", "-10"}));
    Mod_Function::Sort_ButtonClick(3);
    EXPECT_EQ(Row(W(sort).ListBoxes(1), 1), (std::vector<std::string>{"16", "q16", "160"}));
    EXPECT_EQ(Caption(sort, 1), "2/2");
    // A block running past place 100 keeps places up to 100; one that starts past it none.
    Mod_RecMsg::SortList(Block(120, 96, 10));
    EXPECT_EQ(ToUtf8(Mod_RecMsg::SortListItems[99].NickName), "p100");
    Mod_RecMsg::SortList(Block(120, 101, 5, "z"));
    EXPECT_EQ(ToUtf8(Mod_RecMsg::SortListItems[99].NickName), "p100");
    Mod_RecMsg::SortList(Block(20, 1, 1));  // start 1 turns back to page 1
    EXPECT_EQ(Mod_RecMsg::SortPage, 1);
    Mod_Function::Sort_ButtonClick(1);
    EXPECT_EQ(W(sort).DxForm().Visible(), 0);
}

TEST_F(MessageArea, TopListLeavesOutTheTable) {
    auto& top = W(n_::FormNames.ChatSort).ListBoxes(2);
    Fields msg = Block(5, 1, 5);
    msg[3 + 4 * 1 + 1] = u"east";  // place 2 sits at the table
    msg[3 + 4 * 3 + 1] = u"";      // place 4 has no name
    Mod_RecMsg::MainSortList(msg);
    ASSERT_EQ(top.Count(), 4);
    EXPECT_EQ(Row(top, 2), (std::vector<std::string>{"3", "p3", "-30"}));
    EXPECT_EQ(Row(top, 3), (std::vector<std::string>{"", "", ""}));
    // In two blocks: drawn by the block that ends it; places past 10 are dropped.
    Mod_RecMsg::MainSortList(Block(12, 1, 8));
    EXPECT_EQ(top.Count(), 0);
    Mod_RecMsg::MainSortList(Block(12, 9, 4));
    EXPECT_EQ(top.Count(), 10);
    EXPECT_EQ(Row(top, 10), (std::vector<std::string>{"10", "p10", "100"}));
}

TEST_F(MessageArea, OwnPlaceDigitsAndTotal) {
    const int16_t area = n_::FormNames.ChatSort;
    W(area).DxForm().SetVisible(toolkit::kTrue);
    const struct {
        const char* place;
        int firstPlace;
        int steps;  // slot runs until the reveal ends
    } cases[] = {{"7", 4, 1}, {"1234", 1, 4}, {"12345", 1, 4}, {"0", 0, 0}, {"-5", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        Mod_RecMsg::UpdateSeatValue(F({"0", "3", c.place[0] == '-' ? c.place + 1 : c.place, c.place[0] == '-' ? "1" : "0"}));
        EXPECT_EQ(Mod_Function::MainSortFirstPlace, c.firstPlace);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(W(area).Pictures(i).Visible(), 0) << i;
            EXPECT_EQ(W(area).Animations(i).Visible() != 0, c.firstPlace > 0 && i >= c.firstPlace) << i;
        }
        int runs = 0;
        while (Mod_Function::MainSortState != 0 && runs < 10) {
            clock_.Advance(101);
            Mod_Function::UpdateMainSort();
            ++runs;
        }
        EXPECT_EQ(runs, c.steps);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(W(area).Pictures(i).Visible() != 0, c.firstPlace > 0 && i >= c.firstPlace) << i;
    }
    // The rows of the table's seats: three yellow rows made for the first place.
    EXPECT_EQ(W(area).ListBoxes(1).Count(), 3);
    EXPECT_EQ(ToUtf8(W(area).ListBoxes(1).GetColumnText(1, 0)), "-5");
    for (const auto& [total, shown] : {std::pair{"350", "/0350"}, {"12345", "/12345"}}) {
        Mod_RecMsg::UpdateSeatValue(F({"0", "4", total, "0"}));
        EXPECT_EQ(Caption(area, 2), shown);
    }
    // Seats outside the table and a leaving client change nothing.
    Mod_RecMsg::UpdateSeatValue(F({"3", "1", "50", "0"}));
    Mod_Game::IsExiting = true;
    Mod_RecMsg::UpdateSeatValue(F({"1", "1", "60", "0"}));
    Mod_Game::IsExiting = false;
    for (const PlayerInfo& p : TableRecords::MyTableInfo.Players) EXPECT_EQ(p.Score, 0);
    Mod_RecMsg::UpdateSeatValue(F({"2", "1", "70", "1"}));
    EXPECT_EQ(TableRecords::MyTableInfo.Players[2].Score, -70);
    EXPECT_EQ(ToUtf8(W(area).ListBoxes(1).GetColumnText(3, 2)), "-70");
}

// ---- louvers ----------------------------------------------------------------------------------

TEST_F(MessageArea, LouversPlacedAndGliding) {
    auto tops = [] {
        std::vector<int> t;
        auto& f = Mod_Form::Forms(n_::FormNames.FlapLouvers);
        for (int s = 1; s <= 15; ++s) t.push_back(Mod_EngineOper::FlapLouverOn[s - 1] ? f.Louvers(s).Top() : 0);
        return t;
    };
    Mod_Function::FlapLouversEx(std::u16string(30, u'a'));  // 0.6 rounds to 1: two lines
    EXPECT_EQ(tops(), (std::vector<int>{400, 451, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto& f = Mod_Form::Forms(n_::FormNames.FlapLouvers);
    for (int s = 1; s <= 2; ++s) Mod_Function::UpdateFlapLouver(static_cast<int16_t>(s));
    f.Louvers(2).SetTop(396);  // the last line that low: every open line moves up 5 first
    Mod_Function::FlapLouversEx(std::u16string(25, u'b'));  // 0.5 rounds to 0: one line
    EXPECT_EQ(tops(), (std::vector<int>{393, 391, 413, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    f.Louvers(3).SetTop(395);  // at 395 nothing moves
    Mod_Function::FlapLouversEx(u"c");
    EXPECT_EQ(tops(), (std::vector<int>{393, 391, 395, 415, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Closing: 150 moves to 148, then closes; 149 closes at once.
    f.Louvers(1).SetTop(150);
    f.Louvers(2).SetTop(149);
    Mod_Function::UpdateFlapLouver(1);
    Mod_Function::UpdateFlapLouver(2);
    EXPECT_EQ(f.Louvers(1).Top(), 148);
    EXPECT_EQ(Mod_EngineOper::FlapLouverOn[1], 0);
    EXPECT_EQ(f.Louvers(2).Top(), 400);
    Mod_Function::UpdateFlapLouver(1);
    EXPECT_EQ(Mod_EngineOper::FlapLouverOn[0], 0);
    // One line alone at 380: the next starts at 400. The slots go round after 15.
    for (int s = 3; s <= 4; ++s) {
        Mod_EngineOper::FlapLouverOn[s - 1] = 0;
        f.Louvers(s).SetVisible(toolkit::kFalse);
    }
    f.Louvers(4).SetTop(200);  // the last line opened has glided up
    Mod_EngineOper::FlapLouverOn[2] = 1;
    f.Louvers(3).SetVisible(toolkit::kTrue);
    f.Louvers(3).SetTop(380);
    Mod_Function::FlapLouversEx(u"d");
    EXPECT_EQ(f.Louvers(5).Top(), 400);
    Mod_Function::FlapLouversEx(std::u16string(600, u'e'));  // 12 rounds to 12: thirteen lines
    EXPECT_EQ(Mod_Function::LastLouverSlot, 3);
}

// ---- history and tabs ------------------------------------------------------------------------

TEST_F(MessageArea, HistoryPagesByRoom) {
    TableInfo& t = TableRecords::MyTableInfo;
    for (int i = 0; i < 23; ++i) {
        RoundResult r;
        r.Coins[0] = i == 22 ? -300 : 100 + i;
        r.TaskRewards = {1, 2, i};
        t.History.push_back(r);
    }
    t.HistoryCount = 23;
    Mod_Function::HistoryPageCount = 3;
    Mod_Function::ShowMessageCtrl_ButtonClick(2);
    const int16_t history = n_::FormNames.History;
    ASSERT_GT(history, 0);
    auto& list = W(history).ListBoxes(1);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(Caption(history, 1), "1/3");
    Mod_Function::History_ButtonClick(2);  // before page 1: nothing
    Mod_Function::History_ButtonClick(3);
    Mod_Function::History_ButtonClick(3);
    Mod_Function::History_ButtonClick(3);  // past the last page: nothing
    EXPECT_EQ(Caption(history, 1), "3/3");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(Row(list, 3), (std::vector<std::string>{"第23局", "", "-300金"}));
    EXPECT_EQ(W(history).Labels(4).Visible(), 0);
    t.RoomType = 2;
    Mod_Function::ShowHistoryList();
    EXPECT_EQ(Row(list, 3), (std::vector<std::string>{"第23局", "-300分", "25金"}));
    EXPECT_NE(W(history).Labels(4).Visible(), 0);
    Mod_Function::ShowMessageCtrl_ButtonClick(2);
    EXPECT_EQ(W(history).DxForm().Visible(), 0);
    // A login that is no reconnect empties the history, the table multiple and the jade count.
    t.TableMultiple = 4;
    t.JadeNum = 2;
    W(n_::FormNames.GameInfo).Labels(7).Setcaption(u"x4");
    Mod_Function::ClearHistory();
    EXPECT_EQ(t.HistoryCount, 0);
    EXPECT_EQ(t.TableMultiple, 0);
    EXPECT_EQ(t.JadeNum, 0);
    EXPECT_EQ(Caption(n_::FormNames.GameInfo, 7), "");
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(MessageArea, TabsOpenAndClose) {
    auto& n = n_::FormNames;
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Function::ShowMessageCtrl_ButtonClick(4);
    ASSERT_GT(n.Sort, 0);
    EXPECT_NE(W(n.Sort).DxForm().Visible(), 0);
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, platform::sys::timeGetTime());  // the ranking asked for
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Function::ShowMessageCtrl_ButtonClick(4);
    EXPECT_EQ(W(n.Sort).DxForm().Visible(), 0);
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
    // Tab 3 puts the phrases window back where it was designed, shown, then hidden: active both times.
    Mod_Function::ShowMessageCtrl_ButtonClick(3);
    ASSERT_GT(n.LittleChat, 0);
    auto& chat = W(n.LittleChat);
    EXPECT_NE(chat.DxForm().Visible(), 0);
    InterFace().ControlMove(n.LittleChat, 10, 10);
    Mod_EngineOper::PressedControlName.clear();
    Mod_Function::ShowMessageCtrl_ButtonClick(3);
    EXPECT_EQ(chat.DxForm().Visible(), 0);
    EXPECT_EQ(chat.DxForm().Left(), chat.DesignLeft);
    EXPECT_EQ(Mod_EngineOper::PressedControlName, u"Form" + platform::text::CStr(int64_t{n.LittleChat}));
    // Tab 1: nothing without a result window or a recorded round.
    Mod_Function::ShowMessageCtrl_ButtonClick(1);
    EXPECT_TRUE(Calls("ShowResult").empty());
}

// Tab 1 with three rounds recorded fills the result window with the third and shows it; a second
// press hides it.
TEST_F(MessageArea, ResultTabShowsTheLastRound) {
    auto& n = n_::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    for (int i = 0; i < 3; ++i) {
        RoundResult r;
        r.RoomKind = 1;
        r.Coins[0] = 100 * (i + 1);
        t.History.push_back(r);
    }
    t.HistoryCount = 3;
    Mod_Function::ShowResultByindex(0);  // the window made by a round's end, then closed
    ASSERT_GT(n.Result, 0);
    W(n.Result).DxForm().SetVisible(toolkit::kFalse);
    calls_.clear();
    Mod_Function::ShowMessageCtrl_ButtonClick(1);
    EXPECT_EQ(Calls("ShowResult"), std::vector<std::string>{"ShowResultByindex 2"});
    EXPECT_NE(W(n.Result).DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(W(n.Result).DxForm().Tag()), "2");
    EXPECT_EQ(Mod_EngineOper::PressedControlName, u"Form" + platform::text::CStr(int64_t{n.Result}));
    calls_.clear();
    Mod_Function::ShowMessageCtrl_ButtonClick(1);
    EXPECT_EQ(W(n.Result).DxForm().Visible(), 0);
    EXPECT_TRUE(Calls("ShowResult").empty());
}

}  // namespace
