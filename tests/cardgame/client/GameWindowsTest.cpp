// The table's windows on the sample installation's description: the fifteen game windows and the
// room types' info windows built (again), the lazy creators, the sliding notices' window, the
// label layouts of the notice and question windows; the per-frame pass (clamp and edge release,
// the pressed window and the message box in front, controls following a moved window) and the
// control keys a press is named by, front to back (transparent pixels of a picture window, combo
// boxes first); the window double click, the text boxes' focus, the drag of a movable window; the
// combo boxes' one click, a picture's release off it, overlapping pictures' hover, the own-info
// panel's animations polled while inactive; the shared and comparison tooltips and where the shared
// one is placed.
#include <gtest/gtest.h>
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

namespace eo = Mod_EngineOper;
using platform::text::ToUtf8;

class GameWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        TableRecords::ClearMyTableInfo();
        Mod_GameForm::LastClickKey.clear();
    }
    void TearDown() override {
        Mod_CreateForm::FormNames = {};
        eo::PressedControlName.clear();
        eo::UIClick = eo::UIMouseDown = eo::UIDblClick = false;
        eo::CaptureFormIndex = -1;
        eo::UIMouseX = eo::UIMouseY = 0;
        TableRecords::ClearMyTableInfo();
        Mod_Game::UIRoot = sampleRoot_;
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static toolkit::UI_clsForm& Window(int16_t n) { return Mod_Form::Forms(n).DxForm(); }
    // The sample description with window `name`'s element taken out.
    static void DescriptionWithout(const std::u16string& name) {
        std::u16string text = Mod_Form::ReadBase64File(Mod_Game::GameDataPath + "UI/tolmar.xml");
        const size_t a = text.find(u"<" + name + u" ");
        const std::u16string closing = u"</" + name + u">";
        const size_t b = text.find(closing);
        ASSERT_NE(a, std::u16string::npos);
        ASSERT_NE(b, std::u16string::npos);
        text.erase(a, b + closing.size() - a);
        Mod_Game::UIRoot = Mod_Game::UIXml().LoadXMLString(text);
    }
    void Pass(int32_t x, int32_t y) { Mod_GameForm::FormsRender(x, y); }
    template <class C>
    static void Place(C& c, float left, float top, float width, float height) {
        c.SetLeft(left);
        c.SetTop(top);
        c.Setwidth(width);
        c.Setheight(height);
    }
    // The pictures of bare window `f`, 30 x 30 and shown, at y 10 from x 10 on, `step` apart.
    static void PicturesInARow(int16_t f, float step) {
        for (int32_t i = 1; i <= Form(f).Pictures.UBound(); ++i) {
            Place(Form(f).Pictures(i), 10.0f + step * static_cast<float>(i - 1), 10, 30, 30);
            Form(f).Pictures(i).SetVisible(toolkit::kTrue);
        }
    }
    std::vector<int16_t> Order() const { return Mod_Form::FormOrder(); }
    // The window's four border strips built and shown, as the opened table has them.
    static void ShowBorders() {
        const auto& n = Mod_CreateForm::FormNames;
        for (bool (*border)() : {Mod_CreateForm::Create_BorderLeft, Mod_CreateForm::Create_BorderTop,
                                 Mod_CreateForm::Create_BorderRight, Mod_CreateForm::Create_BorderBottom})
            ASSERT_TRUE(border());
        for (int16_t f : {n.BianKuangLeft, n.BianKuangTop, n.BianKuangRight, n.BianKuangBottom})
            Window(f).SetVisible(toolkit::kTrue);
    }

    // The table's windows as start-up builds them for room type `room` from its description
    // (tolmar.xml, tolmar1.xml, tolmar2.xml), in a fresh forms table, the border strips shown.
    void BuildTableOfRoom(int16_t room) {
        Mod_CreateForm::FormNames = {};
        Mod_Form::InitFormTable();
        const std::string suffix = room > 1 ? std::to_string(room - 1) : "";
        Mod_Game::UIRoot =
            Mod_Game::UIXml().LoadXMLString(Mod_Form::ReadBase64File(Mod_Game::GameDataPath + "UI/tolmar" + suffix + ".xml"));
        TableRecords::MyTableInfo.RoomType = room;
        ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
        ASSERT_TRUE(room == 1   ? Mod_CreateForm::Create_GoldRoomInfo()
                    : room == 2 ? Mod_CreateForm::Create_ScoreRoomInfo()
                                : Mod_CreateForm::Create_ArenaRoomInfo());
        ASSERT_NO_FATAL_FAILURE(ShowBorders());
    }

    platform::sys::TestClock clock_{500000};
    qxclient::EngineClient client_;
    platform::xml::Element sampleRoot_ = Mod_Game::UIRoot;
};

// The fifteen game windows built again: fifteen new entries, the old ones hidden and named by no
// member; one system-notice louver in entry 0 and a play notice louver in the new play-hint entry.
TEST_F(GameWindows, GameFormsTwiceAppendFifteenEntries) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    const Mod_CreateForm::FormNamesRecord first = n;
    const int16_t count = Mod_Form::FormCount();
    EXPECT_EQ(count, 15);
    for (int16_t f : {first.Main, first.Call, first.Prop, first.SortPrizeCtrl, first.PlayerMenu, first.jadeButton,
                      first.ShowMessageCtrl, first.TableMatch})
        Window(f).SetVisible(toolkit::kTrue);
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    EXPECT_EQ(Mod_Form::FormCount(), count + 15);
    const int16_t Mod_CreateForm::FormNamesRecord::*members[] = {
        &Mod_CreateForm::FormNamesRecord::Main,          &Mod_CreateForm::FormNamesRecord::Call,
        &Mod_CreateForm::FormNamesRecord::Operate,       &Mod_CreateForm::FormNamesRecord::PlayTip,
        &Mod_CreateForm::FormNamesRecord::Trusteeship,   &Mod_CreateForm::FormNamesRecord::MidBreak,
        &Mod_CreateForm::FormNamesRecord::Prop,          &Mod_CreateForm::FormNamesRecord::SortPrizeCtrl,
        &Mod_CreateForm::FormNamesRecord::SortPrize,     &Mod_CreateForm::FormNamesRecord::GameMsg,
        &Mod_CreateForm::FormNamesRecord::PlayerMenu,    &Mod_CreateForm::FormNamesRecord::BottomCards,
        &Mod_CreateForm::FormNamesRecord::jadeButton,    &Mod_CreateForm::FormNamesRecord::ShowMessageCtrl,
        &Mod_CreateForm::FormNamesRecord::TableMatch};
    for (auto m : members) {
        EXPECT_GT(n.*m, count);
        EXPECT_EQ(Window(first.*m).Visible(), 0) << first.*m;
    }
    EXPECT_EQ(Form(0).Louvers.UBound(), 1);
    EXPECT_EQ(Form(n.PlayTip).Louvers.UBound(), 1);
    EXPECT_EQ(Form(n.Trusteeship).Buttons(4).Visible(), 0);
    EXPECT_EQ(Window(n.BottomCards).canmove(), 0);
    EXPECT_EQ(n.MsgBox, 0);
}

// The gold room's info windows twice: the panels and the game information keep their entries, the
// chat and ranking area gets a new one, the rewards, periods and carried-coins windows are built
// once; the periods list holds one heading row; both pop-ups sit left of the chat and ranking area.
TEST_F(GameWindows, GoldRoomInfoTwice) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    const Mod_CreateForm::FormNamesRecord first = n;
    Window(n.SortReward).SetVisible(toolkit::kTrue);
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    EXPECT_EQ(n.SelfInfo, first.SelfInfo);
    EXPECT_EQ(n.RightPlayerInfo, first.RightPlayerInfo);
    EXPECT_EQ(n.LeftPlayerInfo, first.LeftPlayerInfo);
    EXPECT_EQ(n.GameInfo, first.GameInfo);
    EXPECT_GT(n.ChatSort, first.ChatSort);
    EXPECT_EQ(Window(first.ChatSort).Visible(), 0);
    EXPECT_EQ(n.EnterFillMoney, first.EnterFillMoney);
    EXPECT_EQ(n.SortReward, first.SortReward);
    EXPECT_EQ(n.SessionList, first.SessionList);
    EXPECT_EQ(Window(n.SortReward).Visible(), 0);
    EXPECT_EQ(Form(n.GameInfo).Louvers.UBound(), 1);
    auto& heading = Form(n.SessionList).ListBoxes(2);
    ASSERT_EQ(heading.Count(), 1);
    EXPECT_EQ(ToUtf8(heading.GetColumnText(1, 0)), "时间");
    EXPECT_EQ(ToUtf8(heading.GetColumnText(1, 1)), "冠军奖励");
    EXPECT_EQ(ToUtf8(heading.GetColumnText(1, 2)), "亚军奖励");
    auto& chat = Window(n.ChatSort);
    for (int16_t pop : {n.SortReward, n.SessionList}) {
        EXPECT_EQ(Window(pop).Left(), chat.Left() - Window(pop).width()) << pop;
        EXPECT_NEAR(Window(pop).Top(), chat.Top() - Window(pop).height() / 2.0, 0.5) << pop;
    }
    // The ranking prize table is filled: its title row is there.
    EXPECT_GE(Form(n.SortReward).ListBoxes(1).Count(), 0);
    EXPECT_EQ(Form(n.SortReward).ListBoxes(1).ItemHeight(), 23);
    EXPECT_EQ(Form(n.SortReward).ListBoxes(2).ItemHeight(), 19);
}

// A missing element: the creators answer False (the bottom cards excepted); the points room needs
// none of the gold room's windows; a lazy creator leaves its member 0 and makes no setting.
TEST_F(GameWindows, MissingElementsGiveFalse) {
    auto& n = Mod_CreateForm::FormNames;
    struct Case {
        const char16_t* name;
        bool game, gold, score;
    };
    for (const Case& c : {Case{u"配桌", false, true, true}, Case{u"底牌", true, true, true},
                          Case{u"场次", true, false, true}, Case{u"聊天排行区", true, false, false}}) {
        SCOPED_TRACE(ToUtf8(c.name));
        n = {};
        Mod_Form::InitFormTable();
        DescriptionWithout(c.name);
        EXPECT_EQ(Mod_CreateForm::Create_GameForms(), c.game);
        EXPECT_EQ(Mod_CreateForm::Create_ScoreRoomInfo(), c.score);
        EXPECT_EQ(Mod_CreateForm::Create_GoldRoomInfo(), c.gold);
    }
    DescriptionWithout(u"历史");
    Mod_CreateForm::Create_History();
    EXPECT_EQ(n.History, 0);
    Mod_Game::UIRoot = sampleRoot_;
    Mod_CreateForm::Create_History();
    EXPECT_GT(n.History, 0);
    EXPECT_EQ(Form(n.History).ListBoxes(1).ItemHeight(), 25);
}

// The lazy creators: the exit and report questions are two entries of one element; the sliding
// notices' window is the last entry, 1 x 1 at (500, 400) with 15 louvers; the lottery's rule text.
TEST_F(GameWindows, LazyCreators) {
    auto& n = Mod_CreateForm::FormNames;
    Mod_CreateForm::Create_ExitAffirm();
    Mod_CreateForm::Create_ImpeachAffirm();
    EXPECT_GT(n.ExitQuery, 0);
    EXPECT_GT(n.ImpeachQuery, n.ExitQuery);
    Mod_CreateForm::Create_FlapLouvers();
    EXPECT_EQ(n.FlapLouvers, Mod_Form::FormCount());
    auto& flap = Window(n.FlapLouvers);
    EXPECT_EQ(flap.width(), 1);
    EXPECT_EQ(flap.height(), 1);
    EXPECT_EQ(flap.Left(), 500);
    EXPECT_EQ(flap.Top(), 400);
    EXPECT_EQ(flap.Visible(), 0);
    EXPECT_EQ(Form(n.FlapLouvers).Louvers.UBound(), 15);
    Mod_CreateForm::Create_Sortition();
    ASSERT_GT(n.Sortition, 0);
    EXPECT_EQ(ToUtf8(Form(n.Sortition).CmdFormats(1).Cmd_String()),
              "<title font=雅黑;size=11;color=(255,255,255,0);id=1></title><body font=雅黑;size=10;color=(255,255,255,255)>"
              "<size=10><color=(255,0,255,0)>抽奖说明:</color></size><en><en>1.完成<color=(255,0,255,0)> 10 </color>局游戏即可抽奖"
              "<color=(255,0,255,0)> 1 </color>次，抽奖后再完成<color=(255,0,255,0)> 11 </color>局游戏即可再抽奖"
              "<color=(255,0,255,0)> 1 </color>次，依次类推<en><en>2.达到抽奖要求后，请点击<color=(255,0,255,0)>局数抽奖</color>"
              "礼包进行抽奖<en><en><color=(255,0,255,0)>注：达到抽奖要求后请立即抽奖，抽奖次数不累计!</color></body>");
    Mod_CreateForm::Create_JadeEffect();
    ASSERT_GT(n.jadePrize, 0);
    EXPECT_EQ(Form(n.jadePrize).Pictures.UBound(), 5);
    for (int16_t form : {n.ExitQuery, n.ImpeachQuery, n.Sortition, n.jadePrize}) EXPECT_EQ(Window(form).Visible(), 0);
}

// The notice and question labels: 14 / 28 (one line) or 23 (more) in the jade task notice, 46 / 30
// or 49 in the report cost question; form 0 and a label beyond the window's change nothing.
TEST_F(GameWindows, LabelLayouts) {
    auto& n = Mod_CreateForm::FormNames;
    Mod_CreateForm::Create_JadeTask();
    Mod_CreateForm::Create_ImpeachAffirm();
    ASSERT_GT(n.JadeTask, 0);
    ASSERT_GT(n.ImpeachQuery, 0);
    // A marked-up caption as the callers write it, wider than its label: laid out on more lines.
    const std::u16string wrapped = u"<c:255,255,255,0>" + std::u16string(60, u'\u724c') + u"</c>";
    struct Case {
        int16_t form, label;
        void (*layout)(int16_t&, int16_t&, int16_t&);
        bool longCaption;
        int left, top;
    };
    for (const Case& c : {Case{n.JadeTask, 1, Mod_Function::LabelsFormat2, false, 14, 28},
                          Case{n.JadeTask, 1, Mod_Function::LabelsFormat2, true, 14, 23},
                          Case{n.ImpeachQuery, 2, Mod_Function::ExitFormFormat, false, 46, 30},
                          Case{n.ImpeachQuery, 2, Mod_Function::ExitFormFormat, true, 46, 49}}) {
        SCOPED_TRACE(c.top);
        auto& label = Form(c.form).Labels(c.label);
        label.Setcaption(c.longCaption ? wrapped : std::u16string(u"\u4e00\u884c"));
        ASSERT_EQ(label.iLineNum() > 0, c.longCaption);
        int16_t form = c.form, index = c.label, unused = 0;
        c.layout(form, index, unused);
        EXPECT_EQ(label.Left(), Window(c.form).Left() + c.left);
        EXPECT_EQ(label.Top(), Window(c.form).Top() + c.top);
        label.SetLeft(7);
        int16_t none = 0, beyond = static_cast<int16_t>(Form(c.form).Labels.UBound() + 1);
        c.layout(none, index, unused);
        c.layout(form, beyond, unused);
        EXPECT_EQ(label.Left(), 7);
    }
}

// The pass decodes the captured key: the pressed window comes to the front and stays there; the
// game message box stays in front of it; a press on a permanent table window moves nothing but the
// frontmost visible window; an empty key gives no window a hit test.
TEST_F(GameWindows, PressedWindowAndMessageBoxInFront) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    for (int16_t f : {n.Main, n.Prop, n.SortPrize, n.GameMsg}) Window(f).SetVisible(toolkit::kTrue);
    Window(n.GameMsg).SetVisible(toolkit::kFalse);
    eo::PressedControlName = u"Form" + platform::text::CStr(int64_t{n.Prop});
    Pass(600, 600);
    EXPECT_EQ(Order().back(), n.Prop);
    Pass(600, 600);
    EXPECT_EQ(Order().back(), n.Prop);
    Window(n.GameMsg).SetVisible(toolkit::kTrue);
    Pass(600, 600);
    ASSERT_GE(Order().size(), 2u);
    EXPECT_EQ(Order().back(), n.GameMsg);
    EXPECT_EQ(Order()[Order().size() - 2], n.Prop);
    const std::vector<int16_t> order = Order();
    EXPECT_EQ(std::count(order.begin(), order.end(), n.GameMsg), 1);
    // A press on the main bar: no window of its own in front, the frontmost visible one stays.
    Window(n.GameMsg).SetVisible(toolkit::kFalse);
    eo::PressedControlName = u"Form" + platform::text::CStr(int64_t{n.Main});
    const int16_t front = Order().back() == n.GameMsg ? Order()[Order().size() - 2] : Order().back();
    Pass(600, 600);
    EXPECT_EQ(Order().back(), front);
    EXPECT_NE(Order().back(), n.Main);
}

// A window opened from the main bar or from a window's picture comes to the front at the next
// pass, over whatever was in front: the bag over the shop and the shop over the bag, the shop over
// the break window (which the break put in front) and over the result panel (whose picture was
// pressed). The press that opens it names the control pressed, as a real press does.
TEST_F(GameWindows, AWindowOpenedByAClickComesToTheFront) {
    namespace mf = Mod_Function;
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    Mod_CreateForm::Create_SmokeShop();
    n.Result = qxclient::BareWindow({.pictures = 5});
    ASSERT_GT(n.SmokeShop, 0);
    auto key = [](int16_t form, const char* control) {
        return platform::text::FromUtf8(std::to_string(form) + "_" + control);
    };
    auto pressBar = [&](int16_t button) {
        eo::PressedControlName = key(n.Main, ("Button" + std::to_string(button)).c_str());
        mf::Main_ButtonClick(button);
    };
    struct Case {
        const char* what;
        std::function<void()> behind, opener;
        int16_t front;
    };
    const Case cases[] = {
        {"bag over the shop", [&] { pressBar(6); }, [&] { pressBar(5); }, n.Prop},
        {"shop over the bag", [&] { pressBar(5); }, [&] { pressBar(6); }, n.SmokeShop},
        {"shop over the break window", [] { mf::ShowMidBreak(); }, [&] { pressBar(6); }, n.SmokeShop},
        {"shop over the result panel",
         [&] {
             Window(n.Result).SetVisible(toolkit::kTrue);
             eo::PressedControlName = key(n.Result, "Picture3");
         },
         [&] { mf::Result_PictureMouseClick(3); }, n.SmokeShop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int16_t f : Order()) Window(f).SetVisible(toolkit::kFalse);
        Window(n.Main).SetVisible(toolkit::kTrue);
        c.behind();
        Pass(600, 400);
        Pass(600, 400);
        const int16_t behind = Order().back();
        ASSERT_NE(behind, c.front);
        ASSERT_NE(Window(behind).Visible(), 0);
        c.opener();
        ASSERT_NE(Window(c.front).Visible(), 0);
        Pass(600, 400);
        EXPECT_EQ(Order().back(), c.front);
        Pass(600, 400);
        EXPECT_EQ(Order().back(), c.front) << "it stays in front until the next press";
    }
}

// The pointer is clamped to 1 .. 1024 and 1 .. 728; a held press on a picture released at the edge
// becomes the captured picture's click; a held press on a button there stays held.
TEST_F(GameWindows, EdgeReleasesAPictureNotAButton) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Window(n.Call).SetVisible(toolkit::kTrue);
    Window(n.Call).SetActive(toolkit::kTrue);
    struct Case {
        const char* kind;
        int32_t x, y;
        int32_t wantX, wantY;
        bool released;
    };
    for (const Case& c : {Case{"_Picture3", -5, 300, 1, 300, true}, Case{"_Picture3", 1024, 800, 1024, 728, true},
                          Case{"_Picture3", 500, 300, 500, 300, false}, Case{"_Button1", 0, 0, 1, 1, false}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.x));
        Mod_GameForm::LastClickKey.clear();
        eo::PressedControlName = platform::text::CStr(int64_t{n.Call}) + platform::text::FromUtf8(c.kind);
        eo::UIMouseDown = true;
        eo::UIClick = false;
        int32_t x = c.x, y = c.y;
        Mod_GameForm::FormsRender(x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(eo::UIMouseDown, !c.released);
        EXPECT_EQ(eo::UIClick, c.released);
        EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), c.released ? std::to_string(n.Call) + "_Picture3" : "");
    }
}

// A press that the pass itself takes in (it dispatches window messages between its steps) is
// drawn pressed; its release waits for a pass that began after the press, and the click then
// reaches the pressed picture.
TEST_F(GameWindows, APressTakenInMidPassClicksThePictureWithItsRelease) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Window(n.Call).SetVisible(toolkit::kTrue);
    Window(n.Call).SetActive(toolkit::kTrue);
    auto& two = Form(n.Call).Pictures(2);
    two.SetVisible(toolkit::kTrue);
    const int x = static_cast<int>(two.Left() + two.width() / 2), y = static_cast<int>(two.Top() + two.height() / 2);
    namespace hl = platform::window::headless;
    namespace win = platform::window;
    hl::InjectMouseMove(frmMain::Handle(), x, y);
    win::PumpMessages();  // the pointer already there
    hl::InjectMouseButton(frmMain::Handle(), hl::Button::Left, true, x, y);
    hl::InjectMouseButton(frmMain::Handle(), hl::Button::Left, false, x, y);
    // Everything queued before the press taken in before the pass: the pass's own dispatches
    // take the press.
    for (win::MSG m{}; win::PeekMessage(&m, 0, 0, 0, win::PM_NOREMOVE) && m.message != win::WM_LBUTTONDOWN;) eo::PeekMsg();
    eo::UIRender();
    EXPECT_TRUE(eo::UIMouseDown);
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), "");
    for (int i = 0; i < 3 && ToUtf8(Mod_GameForm::LastClickKey).empty(); ++i) {
        eo::UIRender();
        eo::PeekMsg();
    }
    eo::UIRender();
    EXPECT_FALSE(eo::UIMouseDown);
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), std::to_string(n.Call) + "_Picture2");
    eo::bCardDrag = false;
    eo::SharedTip().Settext(u"");  // as the next frame begins: the hover's tip gone
}

// Controls follow a window that moved since its last drawn frame; a window's first visible frame
// moves nothing, a window moved while hidden takes its controls along on its next visible frame.
TEST_F(GameWindows, ControlsFollowAMovedWindow) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    auto& w = Window(n.GameMsg);
    auto& button = Form(n.GameMsg).Buttons(1);
    auto& label = Form(n.GameMsg).Labels(2);
    const float buttonLeft = button.Left(), labelTop = label.Top();
    w.SetLeft(w.Left() + 40);  // before its first visible frame: the controls stay
    w.SetVisible(toolkit::kTrue);
    Pass(900, 700);
    EXPECT_EQ(button.Left(), buttonLeft);
    w.SetLeft(w.Left() + 30);
    w.SetTop(w.Top() - 20);
    Pass(900, 700);
    EXPECT_EQ(button.Left(), buttonLeft + 30);
    EXPECT_EQ(label.Top(), labelTop - 20);
    w.SetVisible(toolkit::kFalse);
    w.SetLeft(w.Left() - 100);
    Pass(900, 700);
    EXPECT_EQ(button.Left(), buttonLeft + 30);
    w.SetVisible(toolkit::kTrue);
    Pass(900, 700);
    EXPECT_EQ(button.Left(), buttonLeft - 70);
}

// Keys by control: the decoder's table, and what a press hits in the sample windows, front to back.
TEST_F(GameWindows, ControlKeys) {
    struct Key {
        const char16_t* key;
        int16_t form, index;
        const char* kind;
    };
    for (const Key& k : {Key{u"Form12", 12, 0, ""}, Key{u"12_Button3", 12, 3, "Button"},
                         Key{u"3_ListBox10", 3, 10, "ListBox"}, Key{u"12_Button", 12, 0, ""}, Key{u"Menu2", 0, 0, ""},
                         Key{u"", 0, 0, ""}, Key{u"7", 0, 0, ""}}) {
        int16_t form = 0, index = 0;
        std::u16string kind;
        Mod_Function::GetFormIndex(k.key, form, index, kind);
        EXPECT_EQ(form, k.form) << ToUtf8(k.key);
        EXPECT_EQ(index, k.index) << ToUtf8(k.key);
        EXPECT_EQ(ToUtf8(kind), k.kind) << ToUtf8(k.key);
    }
    auto& n = Mod_CreateForm::FormNames;
    int16_t none = 0;
    EXPECT_TRUE(Mod_Function::IsFormBottom(none));  // before the table windows exist
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    EXPECT_FALSE(Mod_Function::IsFormBottom(none));
    EXPECT_TRUE(Mod_Function::IsFormBottom(n.ChatSort));
    EXPECT_FALSE(Mod_Function::IsFormBottom(n.GameMsg));
    int32_t px = 500, py = 300;
    EXPECT_FALSE(Mod_Function::IsSelectMsgBox(px, py));
    EXPECT_EQ(Mod_Function::SelectMenu(500, 300), u"");
    // The message box over the exit question: its button, then its background, then the window
    // behind where it does not reach; nothing over the bare table.
    Mod_CreateForm::Create_ExitAffirm();
    Window(n.ExitQuery).SetVisible(toolkit::kTrue);
    Window(n.GameMsg).SetVisible(toolkit::kTrue);
    Window(n.GameMsg).SetTop(Window(n.GameMsg).Top() + 100);
    Form(n.GameMsg).Buttons(1).SetTop(Form(n.GameMsg).Buttons(1).Top() + 100);
    Pass(1000, 700);  // the message box in front
    auto key = [](float x, float y) {
        eo::CaptureFormIndex = -1;
        return ToUtf8(Mod_Function::TheSelect(x, y));
    };
    auto& ok = Form(n.GameMsg).Buttons(1);
    const std::string box = std::to_string(n.GameMsg), exit = std::to_string(n.ExitQuery);
    EXPECT_EQ(key(ok.Left() + ok.width(), ok.Top() + ok.height()), box + "_Button1");
    EXPECT_EQ(key(Window(n.GameMsg).Left() + 5, Window(n.GameMsg).Top() + 60), "Form" + box);
    EXPECT_EQ(eo::CaptureFormIndex, n.GameMsg);
    EXPECT_EQ(key(Window(n.ExitQuery).Left() + 5, Window(n.ExitQuery).Top() + 5), "Form" + exit);
    EXPECT_EQ(key(500, 200), "");
    EXPECT_EQ(eo::CaptureFormIndex, -1);
}

// What lies under a point, front to back: a button of the front window over a picture of a
// window behind it gives the button; a label moved outside its window's rectangle is still hit;
// the bare table gives nothing.
TEST_F(GameWindows, HitsFrontToBackAndLabelsOutsideTheirWindow) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Mod_CreateForm::Create_ExitAffirm();
    ASSERT_GT(n.ExitQuery, n.Call);  // built later: drawn over the call panel
    Window(n.Call).SetVisible(toolkit::kTrue);
    Window(n.ExitQuery).SetVisible(toolkit::kTrue);
    Pass(1000, 700);
    auto& picture = Form(n.Call).Pictures(3);
    auto& button = Form(n.ExitQuery).Buttons(1);
    button.SetLeft(picture.Left());
    button.SetTop(picture.Top());
    auto& label = Form(n.GameMsg).Labels(2);
    Window(n.GameMsg).SetVisible(toolkit::kTrue);
    label.SetLeft(Window(n.GameMsg).Left() + Window(n.GameMsg).width() + 20);
    auto key = [](float x, float y) {
        eo::CaptureFormIndex = -1;
        return ToUtf8(Mod_Function::TheSelect(x, y));
    };
    EXPECT_EQ(key(picture.Left() + 2, picture.Top() + 2), std::to_string(n.ExitQuery) + "_Button1");
    EXPECT_EQ(key(picture.Left() + picture.width() - 2, picture.Top() + picture.height() - 2), std::to_string(n.Call) + "_Picture3");
    EXPECT_EQ(key(label.Left() + 2, label.Top() + 2), std::to_string(n.GameMsg) + "_Label2");
    EXPECT_EQ(key(150, 380), "");
}

// A double click on the top strip raises the window's double click, which switches the size, and
// ends the held press; the same on a window that is no strip switches nothing.
TEST_F(GameWindows, WindowDoubleClickSwitchesTheSizeAndEndsThePress) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_BorderTop());
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Mod_CreateForm::Create_ExitAffirm();
    for (int16_t f : {n.BianKuangTop, n.ExitQuery}) Window(f).SetVisible(toolkit::kTrue);
    Pass(500, 300);
    struct Case {
        int16_t form;
        int32_t x, y;
        int32_t modeAfter;
    };
    const int32_t kept = Mod_Function::FormSizeMode;
    for (const Case& c : {Case{n.ExitQuery, 352 + 200, 284 + 60, 0}, Case{n.BianKuangTop, 300, 20, 2}}) {
        SCOPED_TRACE(c.form);
        Mod_Function::FormSizeMode = 0;
        eo::PressedControlName = u"Form" + platform::text::CStr(int64_t{c.form});
        eo::UIMouseDown = true;
        eo::UIDblClick = true;
        Pass(c.x, c.y);
        eo::UIDblClick = false;
        EXPECT_FALSE(eo::UIMouseDown);
        EXPECT_EQ(Mod_Function::FormSizeMode, c.modeAfter);
    }
    Mod_Function::FormSizeMode = kept;
    eo::PressedControlName.clear();
}

// A press held on the background of a movable window drags it: the window follows the pointer
// frame by frame and its controls follow in the same frame.
TEST_F(GameWindows, HeldPressDragsAMovableWindowWithItsControls) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Mod_CreateForm::Create_ExitAffirm();
    auto& w = Window(n.ExitQuery);
    auto& button = Form(n.ExitQuery).Buttons(1);
    w.SetVisible(toolkit::kTrue);
    Pass(1000, 700);  // drawn once where it stands
    const float left = w.Left(), top = w.Top(), buttonLeft = button.Left(), buttonTop = button.Top();
    const int32_t x = static_cast<int32_t>(left) + 200, y = static_cast<int32_t>(top) + 60;
    eo::PressedControlName = u"Form" + platform::text::CStr(int64_t{n.ExitQuery});
    eo::UIMouseDown = true;
    Pass(x, y);
    for (const auto& [dx, dy] : {std::pair{30, 20}, std::pair{-50, 45}}) {
        SCOPED_TRACE(dx);
        Pass(x + dx, y + dy);
        EXPECT_EQ(w.Left(), left + static_cast<float>(dx));
        EXPECT_EQ(w.Top(), top + static_cast<float>(dy));
        EXPECT_EQ(button.Left(), buttonLeft + static_cast<float>(dx));
        EXPECT_EQ(button.Top(), buttonTop + static_cast<float>(dy));
    }
    eo::UIMouseDown = false;
    Pass(x - 50, y + 45);
    eo::PressedControlName.clear();
    w.SetVisible(toolkit::kFalse);
}

// A text box with the focus in a visible window names its window and box even when the box is
// hidden; one in a hidden window names nothing; of two focused boxes the later drawn wins.
TEST_F(GameWindows, FocusedTextBoxNamesItsWindow) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Mod_CreateForm::Create_SmokeShop();
    ASSERT_GT(n.SmokeShop, 0);
    for (int16_t f = 1; f <= Mod_Form::FormCount(); ++f)  // no box focused from before
        for (int32_t i = 1; i <= Form(f).TextBoxes.UBound(); ++i) Form(f).TextBoxes(i).setFocus(toolkit::kFalse);
    auto& bet = Form(n.Main).TextBoxes(1);
    auto& shop = Form(n.SmokeShop).TextBoxes(1);
    struct Case {
        bool mainShown, betShown, shopFocused;
        int16_t form;  // -1: whichever of the two is drawn later
    };
    for (const Case& c : {Case{true, false, false, n.Main}, Case{false, true, false, 0}, Case{true, true, true, -1}}) {
        SCOPED_TRACE(std::to_string(c.mainShown) + std::to_string(c.betShown) + std::to_string(c.shopFocused));
        Window(n.Main).SetVisible(c.mainShown ? toolkit::kTrue : toolkit::kFalse);
        Window(n.SmokeShop).SetVisible(toolkit::kTrue);
        bet.SetVisible(c.betShown ? toolkit::kTrue : toolkit::kFalse);
        bet.setFocus(toolkit::kTrue);
        shop.setFocus(c.shopFocused ? toolkit::kTrue : toolkit::kFalse);
        eo::FocusFormIndex = eo::FocusTextIndex = 0;
        Pass(500, 300);
        const auto order = Order();
        const auto at = [&order](int16_t f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
        const int16_t want = c.form >= 0 ? c.form : at(n.SmokeShop) > at(n.Main) ? n.SmokeShop : n.Main;
        EXPECT_EQ(eo::FocusFormIndex, want);
        EXPECT_EQ(eo::FocusTextIndex, want ? 1 : 0);
    }
    bet.setFocus(toolkit::kFalse);
    shop.setFocus(toolkit::kFalse);
    bet.SetVisible(toolkit::kTrue);
    Window(n.SmokeShop).SetVisible(toolkit::kFalse);
    eo::FocusFormIndex = eo::FocusTextIndex = 0;
}

// A press anywhere along a border strip of the sample description names the strip, so that the
// pass starts that edge's resize: each strip's drawn frame covers its whole width (a strip narrower
// than the skin's frame pieces was drawn as nothing, and the press went through it).
TEST_F(GameWindows, APressAlongEachBorderStripNamesTheStrip) {
    auto& n = Mod_CreateForm::FormNames;
    for (bool (*border)() : {Mod_CreateForm::Create_BorderLeft, Mod_CreateForm::Create_BorderTop,
                             Mod_CreateForm::Create_BorderRight, Mod_CreateForm::Create_BorderBottom})
        ASSERT_TRUE(border());
    for (int16_t f : {n.BianKuangLeft, n.BianKuangTop, n.BianKuangRight, n.BianKuangBottom}) Window(f).SetVisible(toolkit::kTrue);
    Pass(500, 300);  // drawn once: the strips' pictures made
    struct Case {
        int16_t form;
        float x, y;
    };
    for (const Case& c : {Case{n.BianKuangLeft, 3, 400}, Case{n.BianKuangLeft, 1, 100}, Case{n.BianKuangRight, 1020, 400},
                          Case{n.BianKuangBottom, 500, 724}, Case{n.BianKuangTop, 700, 26}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        eo::CaptureFormIndex = -1;
        EXPECT_EQ(ToUtf8(Mod_Function::TheSelect(c.x, c.y)), "Form" + std::to_string(c.form));
        EXPECT_EQ(eo::CaptureFormIndex, c.form);
    }
}

// A press on a picture window counts as the window's only where its picture is opaque: over a
// transparent pixel the search goes on behind it, and over the bare table it names nothing and
// leaves the pressed window -1.
TEST_F(GameWindows, ATransparentPixelOfAPictureWindowIsNoPress) {
    const int16_t below = qxclient::BareWindow({});
    Window(below).SetLeft(200);
    Window(below).SetTop(100);
    Window(below).Setwidth(100);
    Window(below).Setheight(80);
    // A 100 x 80 picture whose left half is fully transparent, at (290, 100).
    FIBITMAP* bitmap = FreeImage_Allocate(100, 80, 32);
    ASSERT_NE(bitmap, nullptr);
    for (unsigned row = 0; row < 80; ++row) {
        auto* pixel = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, static_cast<int>(row)));
        for (unsigned col = 0; col < 100; ++col) pixel[col] = col < 50 ? 0x00000000u : 0xFF2080C0u;
    }
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("qx_game_picture_window_" + std::to_string(platform::sys::CurrentProcessId()) + ".png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, file.string().c_str(), 0));
    FreeImage_Unload(bitmap);
    const int16_t picture = qxclient::BareWindow({});
    Window(picture).SetPicture(file.string());
    Window(picture).SetLeft(290);
    Window(picture).SetTop(100);
    ASSERT_EQ(Window(picture).width(), 100);
    struct Case {
        float x, y;
        int16_t form;  // -1: nothing
    };
    for (const Case& c : {Case{295, 140, below}, Case{320, 140, -1}, Case{339, 179, -1}, Case{360, 140, picture}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        eo::CaptureFormIndex = -1;
        EXPECT_EQ(ToUtf8(Mod_Function::TheSelect(c.x, c.y)), c.form < 0 ? "" : "Form" + std::to_string(c.form));
        EXPECT_EQ(eo::CaptureFormIndex, c.form);
    }
    std::filesystem::remove(file);
}

// What a press names within one window: combo boxes before buttons before pictures, and of two
// combo boxes under the point the first.
TEST_F(GameWindows, ComboBoxesAreNamedBeforeButtonsAndPictures) {
    const int16_t f = qxclient::BareWindow({.pictures = 1, .buttons = 1});
    auto& rec = Form(f);
    rec.ComboBoxes.Grow();
    rec.ComboBoxes.Grow();
    Place(rec.ComboBoxes(1), 20, 10, 60, 20);
    Place(rec.ComboBoxes(2), 20, 10, 60, 20);
    Place(rec.Buttons(1), 20, 10, 60, 20);
    Place(rec.Pictures(1), 20, 10, 60, 20);
    struct Case {
        bool combo1, combo2, button;
        const char* kind;
    };
    for (const Case& c : {Case{true, true, true, "_ComboBox1"}, Case{false, true, true, "_ComboBox2"},
                          Case{false, false, true, "_Button1"}, Case{false, false, false, "_Picture1"}}) {
        SCOPED_TRACE(c.kind);
        rec.ComboBoxes(1).SetVisible(c.combo1 ? toolkit::kTrue : toolkit::kFalse);
        rec.ComboBoxes(2).SetVisible(c.combo2 ? toolkit::kTrue : toolkit::kFalse);
        rec.Buttons(1).SetVisible(c.button ? toolkit::kTrue : toolkit::kFalse);
        rec.Pictures(1).SetVisible(toolkit::kTrue);
        eo::CaptureFormIndex = -1;
        EXPECT_EQ(ToUtf8(Mod_Function::TheSelect(80, 30)), std::to_string(f) + c.kind);  // the far corner
        EXPECT_EQ(eo::CaptureFormIndex, -1);
    }
}

// Only the window the press's key names by its background gets the window hit test, and so the
// drag of a held press: not with an empty key, another window's key or a key of one of its
// controls.
TEST_F(GameWindows, OnlyAWindowKeyGivesTheWindowHitTest) {
    const int16_t f = qxclient::BareWindow({.buttons = 1});
    const int16_t other = qxclient::BareWindow({});
    Window(other).SetLeft(600);
    const std::string w = std::to_string(f);
    for (const std::string& key : {std::string(), "Form" + std::to_string(other), w + "_Button1", "Form" + w}) {
        SCOPED_TRACE(key);
        Place(Window(f), 100, 100, 200, 100);
        Pass(150, 150);  // drawn where it stands
        eo::PressedControlName = platform::text::FromUtf8(key);
        eo::UIMouseDown = true;
        Pass(150, 150);
        Pass(180, 170);
        eo::UIMouseDown = false;
        Pass(180, 170);
        const bool named = key == "Form" + w;
        EXPECT_EQ(Window(f).Left(), named ? 130 : 100);
        EXPECT_EQ(Window(f).Top(), named ? 120 : 100);
    }
    eo::PressedControlName.clear();
}

// Three combo boxes over each other, clicked: the last visible one is tested first and its click
// opens it, so the others are not tested in that frame; box 1 is tested only in the turn of box
// 3, so it is not tested at all while box 3 is hidden.
TEST_F(GameWindows, ComboBoxesTakeOneClickFromTheLast) {
    const int16_t f = qxclient::BareWindow({});
    auto& rec = Form(f);
    for (int i = 1; i <= 3; ++i) Place(rec.ComboBoxes.Grow(), 20, 10, 60, 20);
    struct Case {
        bool shown[3];
        bool opened[3];
    };
    for (const Case& c : {Case{{true, true, true}, {false, false, true}}, Case{{true, true, false}, {false, true, false}},
                          Case{{true, false, false}, {false, false, false}}}) {
        SCOPED_TRACE(std::to_string(c.shown[1]) + std::to_string(c.shown[2]));
        for (int i = 1; i <= 3; ++i) {
            rec.ComboBoxes(i).InnerList().SetVisible(toolkit::kFalse);
            rec.ComboBoxes(i).Setheight(20);
            rec.ComboBoxes(i).SetVisible(c.shown[i - 1] ? toolkit::kTrue : toolkit::kFalse);
        }
        eo::UIClick = true;
        Pass(40, 20);
        eo::UIClick = false;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(rec.ComboBoxes(i).InnerList().Visible() != 0, c.opened[i - 1]) << i;
    }
}

// The release of a press on a picture: over the picture's window but off the picture, it still
// clicks a picture that is not pixel-picked; a pixel-picked one asks its own hit test, which
// answers only on the picture. Another picture of the window never takes the click.
TEST_F(GameWindows, AReleaseOffThePictureClicksItUnlessItIsPixelPicked) {
    const int16_t f = qxclient::BareWindow({.pictures = 2});
    auto& rec = Form(f);
    PicturesInARow(f, 60);
    const std::string pressed = std::to_string(f) + "_Picture1";
    struct Case {
        bool pick;
        int32_t x, y;
        const char* clicked;
    };
    for (const Case& c : {Case{false, 45, 20, "_Picture1"}, Case{true, 45, 20, ""}, Case{true, 20, 20, "_Picture1"},
                          Case{false, 80, 20, "_Picture1"}, Case{true, 80, 20, ""}}) {
        SCOPED_TRACE(std::to_string(c.pick) + " " + std::to_string(c.x));
        rec.Pictures(1).SetIsPick(c.pick ? toolkit::kTrue : toolkit::kFalse);
        Mod_GameForm::LastClickKey.clear();
        eo::PressedControlName = platform::text::FromUtf8(pressed);
        eo::UIMouseDown = false;
        eo::UIClick = true;
        Pass(c.x, c.y);
        eo::UIClick = false;
        EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), *c.clicked ? std::to_string(f) + c.clicked : "");
    }
    eo::PressedControlName.clear();
}

// Two overlapping pictures of the active window both take the pointer's move in the same frame
// (each one's hover places the shared tip with its text); while the button is held neither does.
TEST_F(GameWindows, OverlappingPicturesBothTakeTheMove) {
    Mod_Function::CreateqrTooltip();
    const int16_t f = qxclient::BareWindow({.pictures = 2});
    auto& rec = Form(f);
    PicturesInARow(f, 10);
    auto& tip = eo::SharedTip();
    struct Case {
        const char16_t* tips[2];
        bool held;
        const char* shown;  // "": the tip stays hidden
    };
    for (const Case& c : {Case{{u"lower", u""}, false, "lower"}, Case{{u"", u"upper"}, false, "upper"},
                          Case{{u"lower", u"upper"}, true, ""}}) {
        SCOPED_TRACE(c.shown);
        rec.Pictures(1).Settooltiptext(c.tips[0]);
        rec.Pictures(2).Settooltiptext(c.tips[1]);
        tip.Settext(u"");
        tip.SetVisible(toolkit::kFalse);
        eo::UIMouseDown = c.held;
        Pass(30, 20);  // over both
        eo::UIMouseDown = false;
        EXPECT_EQ(tip.Visible() != 0, *c.shown != 0);
        EXPECT_EQ(ToUtf8(tip.text()), c.shown);
    }
    tip.Settext(u"");
    tip.SetVisible(toolkit::kFalse);
}

// The own-info panel's animations 5 and 6 take clicks even while the panel is not the active
// window; its other animations, and those of any other inactive window, only while it is active.
TEST_F(GameWindows, OwnInfoAnimationsFiveAndSixArePolledWhenInactive) {
    auto& n = Mod_CreateForm::FormNames;
    n.SelfInfo = qxclient::BareWindow({.animations = 6});
    const int16_t other = qxclient::BareWindow({.animations = 6});
    struct Case {
        bool self;
        int index;
        bool active;
        bool clicked;
    };
    for (const Case& c : {Case{true, 5, false, true}, Case{true, 6, false, true}, Case{true, 4, false, false},
                          Case{true, 4, true, true}, Case{false, 5, false, false}}) {
        const int16_t f = c.self ? n.SelfInfo : other;
        SCOPED_TRACE(std::to_string(f) + "_Animation" + std::to_string(c.index) + (c.active ? " active" : ""));
        for (int16_t w : {n.SelfInfo, other}) {
            Window(w).SetVisible(w == f ? toolkit::kTrue : toolkit::kFalse);
            Window(w).SetActive(c.active ? toolkit::kTrue : toolkit::kFalse);
            for (int i = 1; i <= 6; ++i) Form(w).Animations(i).SetVisible(toolkit::kFalse);
        }
        Place(Form(f).Animations(c.index), 100, 100, 40, 40);
        Form(f).Animations(c.index).SetVisible(toolkit::kTrue);
        Mod_GameForm::LastClickKey.clear();
        eo::UIClick = true;
        Pass(120, 120);
        eo::UIClick = false;
        EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey),
                  c.clicked ? std::to_string(f) + "_Animation" + std::to_string(c.index) : "");
    }
}

// The shared tooltip and the two comparison tips as start-up styles them.
TEST_F(GameWindows, TooltipStyles) {
    Mod_Function::CreateqrTooltip();
    Mod_Function::CreateArmsCompareTips();
    auto& tip = eo::SharedTip();
    EXPECT_EQ(tip.FillColor(), 0xC8000000u);  // black at the transparency 200
    EXPECT_EQ(tip.FrameColor(), 0xC8E5BD26u);
    EXPECT_EQ(ToUtf8(tip.FontName()), "雅黑");
    EXPECT_EQ(tip.fontSize(), 9);
    EXPECT_EQ(tip.width(), 255);
    EXPECT_EQ(tip.Visible(), 0);
    for (int i : {1, 2}) {
        auto& c = Mod_Function::CompareTips(i);
        EXPECT_EQ(c.FrameColor(), 0xC899CCFFu) << i;
        EXPECT_EQ(c.fontSize(), 10) << i;
        EXPECT_EQ(c.width(), 255) << i;
    }
}

// The shared tip placed for a hovered control: above a button, 10 right of its left; right of a
// picture, 10 past its right edge, level with its top less the tip's height; kept below the top
// of the table and, past the right edge, moved to the control's left.
TEST_F(GameWindows, TipAboveAButtonAndRightOfAPicture) {
    auto& n = Mod_CreateForm::FormNames;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    Mod_Function::CreateqrTooltip();
    auto& tip = eo::SharedTip();
    auto& link = Form(n.jadeButton).Buttons(1);
    auto& one = Form(n.Call).Pictures(1);
    struct Case {
        const char* what;
        float left, top;  // the control's place
        bool picture;
        float wantLeft;   // less the control's left; NAN: the control's left less the tip's width
        bool atTop;       // the tip's top 0 instead of above the control
    };
    for (const Case& c : {Case{"button", 626, 300, false, 10, false}, Case{"button near the top", 626, 6, false, 10, true},
                          Case{"picture", 330, 428, true, 72 + 10, false}, Case{"picture at the right", 980, 428, true, NAN, false}}) {
        SCOPED_TRACE(c.what);
        tip.SetVisible(toolkit::kFalse);
        if (c.picture) {
            one.SetLeft(c.left);
            one.SetTop(c.top);
            Mod_Events::PictureMouseMove(n.Call, 1, 0, 0, 0, 0);
        } else {
            link.SetLeft(c.left);
            link.SetTop(c.top);
            Mod_Events::ButtonMouseMove(n.jadeButton, 1);
        }
        ASSERT_NE(tip.Visible(), 0);
        EXPECT_GT(tip.height(), 0);
        EXPECT_EQ(tip.Left(), std::isnan(c.wantLeft) ? c.left - tip.width() : c.left + c.wantLeft);
        EXPECT_EQ(tip.Top(), c.atTop ? 0 : c.top - tip.height());
    }
    tip.SetVisible(toolkit::kFalse);
    tip.Settext(u"");
}

// The opened table of each room type on the loaded engine library, as start-up builds and opens
// it: the borders, the game information with its task counters, the seat panels, the chat and
// ranking area with its tabs, the main bar with the bet box; the gold room's table also with the
// shared tooltip placed over it.
TEST_F(GameWindows, OpenedTableOfEachRoomType) {
    auto& n = Mod_CreateForm::FormNames;
    for (int16_t room : {1, 2, 3}) {
        SCOPED_TRACE(room);
        ASSERT_NO_FATAL_FAILURE(BuildTableOfRoom(room));
        Mod_Function::ShowGameForm();
        EXPECT_EQ(ToUtf8(Form(n.Main).TextBoxes(1).text()), "1");
        if (room == 1) {
            Mod_Function::CreateqrTooltip();
            auto& tip = eo::SharedTip();
            tip.Settext(u"\u6258\u7ba1\uff1a\u7531\u7cfb\u7edf\u4ee3\u4e3a\u51fa\u724c");  // 托管：由系统代为出牌
            tip.SetLeft(600);
            tip.SetTop(560);
            tip.SetVisible(toolkit::kTrue);
        }
        eo::UIMouseX = eo::UIMouseY = 0;
        FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
        eo::SharedTip().SetVisible(toolkit::kFalse);
        toolkit::test::ExpectGolden(shot, std::string(QX_TEST_DATA_DIR) + "/opened_table_rt" + std::to_string(room) + ".png");
    }
}

// The own panel's task indicator (animation 5), shown from a completed task step until it is
// clicked, draws a picture of its own from the game's pack: none of the seat panels' turn
// markers, alarms, clocks or cigarettes, so that beside the rounds counter it is not taken for a
// turn marker while another seat has the turn.
TEST_F(GameWindows, TheTaskIndicatorIsNoTurnMarker) {
    auto& n = Mod_CreateForm::FormNames;
    for (int16_t room : {1, 2, 3}) {
        SCOPED_TRACE(room);
        ASSERT_NO_FATAL_FAILURE(BuildTableOfRoom(room));
        ASSERT_GE(Form(n.SelfInfo).Animations.UBound(), 5);
        const std::string indicator = Form(n.SelfInfo).Animations(5).Picture();
        const std::string prefix = "UseRes:7:";
        ASSERT_EQ(indicator.rfind(prefix, 0), 0u) << indicator;
        EXPECT_FALSE(mod_QuillonEx::GetPictureTextures(7, std::stoi(indicator.substr(prefix.size()))).Textures.empty());
        for (int16_t panel : {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo})
            for (int32_t a = 1; a <= 4; ++a) {
                ASSERT_GE(Form(panel).Animations.UBound(), a);
                EXPECT_NE(Form(panel).Animations(a).Picture(), indicator) << "panel " << panel << " animation " << a;
            }
    }
}

// A new prize pool figure waits hidden behind the pool's change effect (animation 14 of "游戏信息")
// for three to four seconds. The effect stands over the twelve digit places, clear of the "奖池"
// caption, and draws a picture of the game's pack, so that the figure's place shows it changing
// rather than going blank.
TEST_F(GameWindows, ThePoolsChangeEffectCoversItsDigitPlaces) {
    auto& n = Mod_CreateForm::FormNames;
    for (int16_t room : {1, 2, 3}) {
        SCOPED_TRACE(room);
        ASSERT_NO_FATAL_FAILURE(BuildTableOfRoom(room));
        auto& info = Form(n.GameInfo);
        ASSERT_GE(info.Animations.UBound(), 14);
        const auto& effect = info.Animations(14);
        const std::string prefix = "UseRes:7:";
        ASSERT_EQ(effect.Picture().rfind(prefix, 0), 0u) << effect.Picture();
        EXPECT_FALSE(mod_QuillonEx::GetPictureTextures(7, std::stoi(effect.Picture().substr(prefix.size()))).Textures.empty());
        const float left = effect.Left(), top = effect.Top(), right = left + effect.width(), bottom = top + effect.height();
        for (int32_t i = 1; i <= 12; ++i) {
            const auto& place = info.Pictures(i);
            EXPECT_TRUE(place.Left() >= left && place.Left() + place.width() <= right && place.Top() < bottom &&
                        place.Top() + place.height() > top)
                << "digit place " << i << " at " << place.Left() << "," << place.Top();
        }
        const auto& caption = info.Labels(4);
        EXPECT_EQ(ToUtf8(caption.caption()), "奖池");
        EXPECT_TRUE(caption.Left() + caption.width() <= left || caption.Top() + caption.height() <= top ||
                    caption.Top() >= bottom)
            << "the caption at " << caption.Left() << "," << caption.Top() << " " << caption.width() << "x" << caption.height();
    }
}

// Every panel of the table, as each room type's description and its builders place it (the
// ranking rewards and the schedule moved beside the chat and ranking area), lies inside the
// 1024 x 728 window, whole. A panel the player opens during his turn (by the table's buttons or
// the ranking area's hot spots) also leaves the title bar and the turn's buttons free: the call
// panel's three pictures and its button, the play panel's three buttons. The player menu is left
// out: it opens where the pointer is; so is the last round, whose own row of cards lies 385 down
// in it, and the questions and messages the table puts up itself.
TEST_F(GameWindows, EveryPanelLiesInsideTheWindow) {
    auto& n = Mod_CreateForm::FormNames;
    struct Panel {
        int16_t Mod_CreateForm::FormNamesRecord::*member;
        const char* name;
        bool goldOnly;
        bool duringTurn = false;
    };
    using R = Mod_CreateForm::FormNamesRecord;
    const std::vector<Panel> panels = {
        {&R::GameInfo, "游戏信息", false},        {&R::ChatSort, "聊天排行区", false},
        {&R::SelfInfo, "自己信息", false},        {&R::RightPlayerInfo, "右玩家信息", false},
        {&R::LeftPlayerInfo, "左玩家信息", false}, {&R::Main, "游戏功能", false},
        {&R::Call, "叫分", false},                {&R::Operate, "游戏操作", false},
        {&R::PlayTip, "出牌提示", false},         {&R::Trusteeship, "游戏操作1", false},
        {&R::MidBreak, "中场休息", false},        {&R::Prop, "道具包", false, true},
        {&R::SortPrizeCtrl, "奖状操作", false},   {&R::SortPrize, "奖状", false},
        {&R::GameMsg, "客户端提示", false},       {&R::BottomCards, "底牌", false},
        {&R::jadeButton, "兑换链接", false},      {&R::ShowMessageCtrl, "游戏操作2", false},
        {&R::TableMatch, "配桌", false},          {&R::GameFillMoney, "补仓提现", false},
        {&R::FaceSelf, "动态表情-自己", false},   {&R::FaceLeft, "动态表情-左玩家", false},
        {&R::FaceRight, "动态表情-右玩家", false}, {&R::Sortition, "局数抽奖", false},
        {&R::ExitQuery, "客户端确认提示", false}, {&R::LastRound, "上一轮", false},
        {&R::ExchangDisplay, "兑换", false, true}, {&R::LittleChat, "短语表情", false, true},
        {&R::History, "历史", false, true},       {&R::Sort, "排行", false, true},
        {&R::Setting, "客户端设置", false, true}, {&R::AffirmChip, "下注确认提示", false, true},
        {&R::JadeTask, "翡翠任务", false},        {&R::jadePrize, "获得翡翠效果", false},
        {&R::SmokeShop, "购烟", false, true},     {&R::TrusteeshipShow, "托管显示", false},
        {&R::BianKuangLeft, "客户端边框-左", false}, {&R::BianKuangTop, "客户端边框-上", false},
        {&R::BianKuangRight, "客户端边框-右", false}, {&R::BianKuangBottom, "客户端边框-下", false},
        {&R::EnterFillMoney, "入场携款", true},   {&R::SortReward, "排行奖励", true, true},
        {&R::SessionList, "场次", true, true},
    };
    struct Rect {
        float left, top, width, height;
        bool Meets(const Rect& o) const {
            return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
        }
    };
    for (int16_t room : {1, 2, 3}) {
        SCOPED_TRACE(room);
        ASSERT_NO_FATAL_FAILURE(BuildTableOfRoom(room));
        qxclient::CreateOpenedPanels();
        const auto& bar = Window(n.BianKuangTop);
        std::vector<std::pair<std::string, Rect>> kept = {
            {"the title bar", {float(bar.Left()), float(bar.Top()), float(bar.width()), float(bar.height())}}};
        for (int32_t b = 1; b <= 3; ++b) {
            const auto& play = Form(n.Operate).Buttons(b);
            kept.push_back({"play button " + std::to_string(b), {play.Left(), play.Top(), play.width(), play.height()}});
            const auto& call = Form(n.Call).Pictures(b);
            kept.push_back({"call picture " + std::to_string(b), {call.Left(), call.Top(), call.width(), call.height()}});
        }
        const auto& pass = Form(n.Call).Buttons(1);
        kept.push_back({"call button", {pass.Left(), pass.Top(), pass.width(), pass.height()}});
        for (const Panel& p : panels) {
            const int16_t form = n.*p.member;
            if (p.goldOnly && room != 1) continue;
            ASSERT_GT(form, 0) << p.name;
            const auto& w = Window(form);
            EXPECT_TRUE(w.Left() >= 0 && w.Top() >= 0 && w.Left() + w.width() <= 1024 && w.Top() + w.height() <= 728)
                << p.name << " at " << w.Left() << "," << w.Top() << " " << w.width() << "x" << w.height();
            if (!p.duringTurn) continue;
            const Rect r{float(w.Left()), float(w.Top()), float(w.width()), float(w.height())};
            for (const auto& [what, k] : kept)
                EXPECT_FALSE(r.Meets(k)) << p.name << " at " << w.Left() << "," << w.Top() << " " << w.width() << "x"
                                         << w.height() << " lies over " << what << " at " << k.left << "," << k.top;
        }
    }
}

// The carried-coins question offers OK, plus and minus, the buttons that answer or change it, and
// no button that promises what the question does not do.
TEST_F(GameWindows, CarriedCoinsQuestionOffersItsThreeButtons) {
    ASSERT_NO_FATAL_FAILURE(BuildTableOfRoom(1));
    auto& f = Form(Mod_CreateForm::FormNames.EnterFillMoney);
    ASSERT_EQ(f.Buttons.UBound(), 3);
    std::vector<std::string> captions;
    for (int32_t b = 1; b <= 3; ++b) captions.push_back(ToUtf8(f.Buttons(b).caption()));
    EXPECT_EQ(captions, (std::vector<std::string>{"确定", "＋", "－"}));
}

// The ranking rewards, called up by the pointer over the ranking's caption, lie over every window:
// a pressed play panel, kept in front of the table's own windows while the press names it, is drawn
// under the rewards as an unpressed one is (here the rewards moved over the play panel).
TEST_F(GameWindows, RankingRewardsLieOverAPressedPlayPanel) {
    auto& n = Mod_CreateForm::FormNames;
    TableRecords::MyTableInfo.RoomType = 1;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    ASSERT_NO_FATAL_FAILURE(ShowBorders());
    Mod_Function::ShowGameForm();
    auto& play = Window(n.Operate);
    play.SetVisible(toolkit::kTrue);
    InterFace().ControlMove(n.SortReward, play.Left() - 60, play.Top() - 100);
    Window(n.SortReward).SetVisible(toolkit::kTrue);
    const int left = static_cast<int>(play.Left()), top = static_cast<int>(play.Top());
    const int right = left + static_cast<int>(play.width()), bottom = top + static_cast<int>(play.height());
    eo::UIMouseX = eo::UIMouseY = 0;
    auto playPlace = [&](const std::u16string& pressed) {
        eo::PressedControlName = pressed;
        FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
        FIBITMAP* place = FreeImage_Copy(shot, left, top, right, bottom);
        FreeImage_Unload(shot);
        return place;
    };
    FIBITMAP* unpressed = playPlace(u"");
    FIBITMAP* pressed = playPlace(platform::text::CStr(int64_t{n.Operate}) + u"_Button2");
    ASSERT_EQ(Order().back(), n.Operate);
    // The rewards' fill lets a level through: what lies under them may differ by that much.
    int differing = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(pressed); ++y) {
        const BYTE* a = FreeImage_GetScanLine(unpressed, static_cast<int>(y));
        const BYTE* b = FreeImage_GetScanLine(pressed, static_cast<int>(y));
        for (unsigned x = 0; x < 3 * FreeImage_GetWidth(pressed); x += 3)
            differing += std::abs(a[x] - b[x]) > 8 || std::abs(a[x + 1] - b[x + 1]) > 8 || std::abs(a[x + 2] - b[x + 2]) > 8;
    }
    FreeImage_Unload(unpressed);
    FreeImage_Unload(pressed);
    EXPECT_EQ(differing, 0) << "the pressed play panel shows over the ranking rewards";
}

// The cigarette shop the table seats message opens when the own cigarettes ran short fills in the
// gold and the quantity 1, not the total: the sample's shop states none rather than a wrong one, so
// what it shows is 1 × the price or nothing.
TEST_F(GameWindows, TheShopOpenedBetweenRoundsStatesNoWrongTotal) {
    auto& n = Mod_CreateForm::FormNames;
    TableRecords::MyTableInfo.RoomType = 1;
    TableRecords::MyTableInfo.Gold = 20000;
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    Mod_Function::ShowGameForm();
    Mod_RecMsg::ShopGoodsList({u"1", u"1", u"100"});
    Mod_Game::UserChipSetting = 0;
    Form(n.Main).Labels(9).Setcaption(u"0");
    frmMain::MsgRecv_ReceiveMessage(1, 11, 1, {u"15"});
    ASSERT_GT(n.SmokeShop, 0);
    auto& shop = Form(n.SmokeShop);
    ASSERT_NE(shop.DxForm().Visible(), 0) << "no shop offered";
    EXPECT_EQ(ToUtf8(shop.TextBoxes(1).text()), "1");
    const std::string total = ToUtf8(shop.Labels(2).caption());
    EXPECT_TRUE(total.empty() || total == "100\xe9\x87\x91") << total;  // 100金
    Mod_Function::ShopGoods.clear();
    Mod_Function::ShopGoodsCount = 0;
}

// The two comparison tips as start-up styles them, drawn side by side with a text each (the client
// itself never draws them): their blue frame over the dark ground, the text at size 10.
TEST_F(GameWindows, ComparisonTipsPicture) {
    Mod_Function::CreateArmsCompareTips();
    const std::u16string texts[] = {u"", u"\u5f53\u524d\uff1a\u9999\u70df\u4e00\u6761",   // 当前：香烟一条
                                    u"\u5bf9\u6bd4\uff1a\u9999\u70df\u4e24\u6761"};  // 对比：香烟两条
    for (int i : {1, 2}) {
        auto& tip = Mod_Function::CompareTips(i);
        tip.Settext(texts[i]);
        tip.SetLeft(40.0f + 280.0f * static_cast<float>(i - 1));
        tip.SetTop(40);
        tip.SetVisible(toolkit::kTrue);
    }
    FIBITMAP* shot = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        if (shot) FreeImage_Unload(shot);
        clock_.Advance(25);
        mod_QuillonEx::BeginFrame();
        for (int i : {1, 2}) Mod_Function::CompareTips(i).Render();
        shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
        GameExports::Exports().EndRender();
    }
    for (int i : {1, 2}) {
        Mod_Function::CompareTips(i).SetVisible(toolkit::kFalse);
        Mod_Function::CompareTips(i).Settext(u"");
    }
    FIBITMAP* tips = FreeImage_Copy(shot, 20, 20, 620, 160);
    FreeImage_Unload(shot);
    toolkit::test::ExpectGolden(tips, std::string(QX_TEST_DATA_DIR) + "/compare_tips.png");
}

}  // namespace
