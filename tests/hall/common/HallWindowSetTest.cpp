// The hall's window set over fixture descriptions (the eight windows hidden, the notice
// panels, the strips shown, the map and camera; a window left out), and the hall notice window
// and the mailbox on the built set.
#include <gtest/gtest.h>

#include "hall/Mod_FunctionLobby.h"
#include "tests/hall/common/HallSetFixture.h"

namespace {

using namespace Mod_Form;
using hall_test::Calls;
namespace eo = Mod_EngineOper;

// Builds the hall's windows from the fixture description and checks the result, then works the
// notice window and the mailbox on the finished set. Load must come before CreateHallForms, which
// stores the window numbers in Mod_EngineOper; the tests reach windows through those numbers, and
// 0 stands for a window that was not built. The notice and mailbox cases call the functions and
// click handlers directly and compare captions, tags and visibility with the message list.
constexpr char16_t kUiFailed[] = u"启动游戏UI初始化失败！";

// Adds no set-up, because each case chooses what Load leaves out before it builds the set.
class HallWindowSet : public hall_test::HallSetFixture {};

TEST_F(HallWindowSet, EveryWindowPresentBuildsTheSetOnce) {
    Load();
    // Stops the test on failure, since the checks below look into the windows by number.
    ASSERT_TRUE(Mod_Game::CreateHallForms());
    EXPECT_TRUE(Messages().empty());
    const int16_t windows[8] = {eo::RoomForm,    eo::ExitQueryForm, eo::RoomShopForm,    eo::RoomPropForm,
                                eo::RoomCheckForm, eo::RoomMsgForm, eo::MessageListForm, eo::MessageDetailForm};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(windows[i], i + 1) << i;  // built in table order
        EXPECT_EQ(Window(windows[i]).DxForm().Visible(), 0) << i;
    }
    for (int16_t strip : {eo::BianKuangLeftForm, eo::BianKuangTopForm, eo::BianKuangRightForm, eo::BianKuangBottomForm}) {
        ASSERT_GT(strip, 8);
        EXPECT_NE(Window(strip).DxForm().Visible(), 0);
    }
    // The strips follow the eight windows as 9 to 12, in the order left, top, right, bottom.
    EXPECT_EQ(eo::BianKuangLeftForm, 9);
    EXPECT_EQ(eo::BianKuangBottomForm, 12);
    // The screen's notice line in entry 0: scrolling at 2, white, outlined, hidden.
    ASSERT_EQ(Window(0).Louvers.UBound(), 1);
    // Entry 0 is not a window; it holds what is drawn for the screen itself.
    toolkit::UI_clsLouver& screen = Window(0).Louvers(1);
    EXPECT_EQ(screen.Left(), 250);
    EXPECT_EQ(screen.Top(), 100);
    EXPECT_EQ(screen.width(), 500);
    EXPECT_EQ(screen.height(), 30);
    // Mode 2 scrolls and mode 1 fades, as on the two panels checked further down.
    EXPECT_EQ(screen.Mode(), 2);
    EXPECT_EQ(screen.Speed(), 2);
    EXPECT_EQ(screen.FontName(), u"雅黑");
    EXPECT_EQ(screen.RimColor(), 0xFF3D387Bu);
    EXPECT_NE(screen.IsRimFont(), 0);
    EXPECT_EQ(screen.Visible(), 0);
    // The shop's and the goods' panels fade 200 / 1000 / 1500, placed on their windows.
    for (auto [w, x, y] : {std::tuple{eo::RoomShopForm, 219, 200}, std::tuple{eo::RoomPropForm, 50, 111}}) {
        ASSERT_EQ(Window(w).Louvers.UBound(), 1);
        toolkit::UI_clsLouver& l = Window(w).Louvers(1);
        // The offset is added to the window's position when the set is built, so the panel holds
        // screen coordinates, as other controls do.
        EXPECT_EQ(l.Left(), Window(w).DxForm().Left() + x);
        EXPECT_EQ(l.Top(), Window(w).DxForm().Top() + y);
        EXPECT_EQ(l.width(), 280);
        EXPECT_EQ(l.fontcolor(), 0xFFFF7000u);
        EXPECT_EQ(l.Mode(), 1);
        EXPECT_EQ(l.FadeInTime(), 200);
        EXPECT_EQ(l.FadeOutTime(), 1000);
        EXPECT_EQ(l.DelayTime(), 1500);
    }
    EXPECT_EQ(Window(eo::RoomShopForm).Buttons(1).State(), 8);
    EXPECT_EQ(Window(eo::RoomForm).ListBoxes(1).Alignment(), 1);
    EXPECT_EQ(Window(eo::RoomForm).Animations.UBound(), 2);  // slot 2 made, hidden
    EXPECT_EQ(Window(eo::RoomForm).Animations(2).Visible(), 0);
    const std::u16string& rules = Window(eo::RoomCheckForm).CmdFormats(1).Cmd_String();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the title.
    EXPECT_EQ(rules.rfind(u"<title font=雅黑;size=11;color=(255,255,255,0);id=1></title>", 0), 0u);
    EXPECT_NE(rules.find(u"连续签到<color=(255,0,255,0)>7天及以上</color>"), std::u16string::npos);
    EXPECT_EQ(Calls().maps, (std::vector<std::string>{"/inst/data/UI/dating.map@128,96"}));
    ASSERT_EQ(Calls().cameras.size(), 1u);
    EXPECT_EQ(Calls().cameras[0], (std::pair<int32_t, int32_t>{8323156, 3}));
    // The mailbox cleared: its page label back to page 1.
    EXPECT_EQ(Window(eo::MessageListForm).Labels(4).Zorder(), 1);
    // The page number is kept in the label's Zorder. The text, such as "1/1", appears only when
    // UpdateMessageList runs.
    EXPECT_EQ(Window(eo::MessageListForm).Labels(4).caption(), u"");

    // A second call finds the set built.
    const int16_t count = FormCount();
    // It returns true without doing the work again: the number of windows, the map calls and entry
    // 0's panels stay the same.
    EXPECT_TRUE(Mod_Game::CreateHallForms());
    EXPECT_EQ(FormCount(), count);
    EXPECT_EQ(Calls().maps.size(), 1u);
    EXPECT_EQ(Window(0).Louvers.UBound(), 1);
}

// The goods window may be missing without the build failing. Its number is then 0, so the step
// that sets up its panel works on entry 0, which already holds the screen's line.
TEST_F(HallWindowSet, WithoutTheGoodsWindowItsPanelLandsInEntryZero) {
    Load("大厅物品");
    ASSERT_TRUE(Mod_Game::CreateHallForms());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(eo::RoomPropForm, 0);
    ASSERT_EQ(Window(0).Louvers.UBound(), 2);
    // The screen's scrolling line is switched to the fading mode by the goods window's step.
    EXPECT_EQ(Window(0).Louvers(1).Mode(), 1);
    // The panel's offset of 50 is added to entry 0's left edge, which is 0.
    EXPECT_EQ(Window(0).Louvers(2).Left(), 50);
    EXPECT_EQ(Window(0).DxForm().Visible(), 0);
}

TEST_F(HallWindowSet, AMissingWindowOrStripFailsWithTheMessageAndKeepsWhatWasBuilt) {
    struct Case {
        const char* leaveOut;
        int16_t builtBefore;  // windows in Forms when it fails
    };
    // Without 签到 the other seven windows are still built, those after it included, before the
    // failure is reported. The strips stop at the first one missing: eight windows plus left and
    // top make 10, and the bottom strip is not reached.
    for (const Case& c : {Case{"签到", 7}, Case{"窗体边框-右", 10}}) {
        SCOPED_TRACE(c.leaveOut);
        // Both cases run in one test, so the table and the stored numbers from the first must go
        // before the second build.
        InitFormTable();
        eo::ResetLoopState();
        Load(c.leaveOut);
        EXPECT_FALSE(Mod_Game::CreateHallForms());
        EXPECT_EQ(Messages(), (std::vector<std::u16string>{kUiFailed}));
        EXPECT_EQ(FormCount(), c.builtBefore);
        EXPECT_GT(eo::RoomForm, 0);
        // This is the last of the eight in table order, so the window step went on past the
        // missing one.
        EXPECT_GT(eo::MessageDetailForm, 0);
        // The map is loaded only once the whole set is there.
        EXPECT_TRUE(Calls().maps.empty());
    }
    // The strip case built and hid the eight windows; the strips before the missing one show.
    EXPECT_EQ(Window(eo::RoomForm).DxForm().Visible(), 0);
    EXPECT_NE(Window(eo::BianKuangTopForm).DxForm().Visible(), 0);
    EXPECT_EQ(eo::BianKuangRightForm, 0);
}

// ---- the hall notice window and the mailbox

class HallNotice : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        Load();
        // A fatal failure in SetUp makes the test framework skip the test body, so no case runs on
        // a half-built set.
        ASSERT_TRUE(Mod_Game::CreateHallForms());
        // Called for its side effect: it discards the message boxes shown so far.
        Messages();
    }
    toolkit::UI_clsForm& Notice() { return Window(eo::RoomMsgForm).DxForm(); }
    // Message n gets ID 100 + n, text 消息n and mark n, so the seventh is 107. New messages are
    // appended, so a case that wants an exact number resets the mailbox first.
    static void AddMessages(int n) {
        for (int i = 1; i <= n; ++i) {
            Mod_Room::MessageItem m;
            m.ID = 100 + i;
            m.Text = u"消息" + platform::text::FromUtf8(std::to_string(i));
            m.Mark = static_cast<uint8_t>(i);
            Mod_Room::MessageItems.push_back(m);
        }
        // The two counters are kept beside the vector and have to match it, as they do after a
        // delete.
        Mod_Room::MessageCount = Mod_Room::MessageItemCount = static_cast<int32_t>(Mod_Room::MessageItems.size());
    }
    FormRecord& List() { return Window(eo::MessageListForm); }
};

TEST_F(HallNotice, ForcedLogoutAndReconnectionNoticesStayUntilAnswered) {
    for (const char16_t* tag : {u"被挤下线", u"重连失败"}) {
        Mod_Room::ShowRoomMsg(u"第一条");
        EXPECT_NE(Notice().Visible(), 0);
        EXPECT_EQ(Window(eo::RoomMsgForm).Labels(2).caption(), u"<c:255,255,255,0>第一条</c>");
        // Showing the notice also makes its window the selected one.
        EXPECT_EQ(eo::SelectedControlKey, u"Form" + platform::text::FromUtf8(std::to_string(eo::RoomMsgForm)));
        // The tag has to be set after ShowRoomMsg, which empties it. While the window is visible
        // with one of these two tags, a further notice is dropped and both text and tag stay.
        Notice().SetTag(tag);
        Mod_Room::ShowRoomMsg(u"第二条");
        EXPECT_EQ(Window(eo::RoomMsgForm).Labels(2).caption(), u"<c:255,255,255,0>第一条</c>");
        EXPECT_EQ(Notice().Tag(), tag);
        // Hidden, the next notice replaces it and empties the tag.
        Notice().SetVisible(0);
        Mod_Room::ShowRoomMsg(u"第三条");
        EXPECT_EQ(Window(eo::RoomMsgForm).Labels(2).caption(), u"<c:255,255,255,0>第三条</c>");
        EXPECT_EQ(Notice().Tag(), u"");
        Notice().SetVisible(0);
    }
}


TEST_F(HallNotice, BeforeTheHallTheTipBoxOrNothing) {
    hall_test::StubLoginWindows login;
    // The hall is already built here, yet a visible login window is preferred and gets the text as
    // a tip of type 1.
    SetLoginWindows(&login);
    login.visible = true;
    Mod_Room::ShowRoomMsg(u"连接中");
    EXPECT_EQ(login.tips, (std::vector<std::u16string>{u"连接中#1"}));
    EXPECT_EQ(Notice().Visible(), 0);
    login.visible = false;
    const int16_t hall = eo::RoomForm;
    // With no login window showing and no hall window number, the notice goes nowhere.
    eo::RoomForm = 0;
    Mod_Room::ShowRoomMsg(u"无处可显示");
    EXPECT_EQ(login.tips.size(), 1u);
    EXPECT_EQ(Notice().Visible(), 0);
    eo::RoomForm = hall;
}

TEST_F(HallNotice, ButtonOneHidesTheLotteryWithTheSignInAndLeavesOnAFailedReconnection) {
    Window(eo::RoomCheckForm).DxForm().SetVisible(-1);
    Mod_Room::ShowRoomMsg(u"恭喜您抽中金币");
    // The tag decides what button 1 does besides closing the notice: 抽奖 also hides the sign-in
    // window, and the hall stays open.
    Notice().SetTag(u"抽奖");
    Mod_Room::RoomMsg_ButtonClick(1);
    EXPECT_EQ(Notice().Visible(), 0);
    EXPECT_EQ(Window(eo::RoomCheckForm).DxForm().Visible(), 0);
    EXPECT_FALSE(Mod_Room::RoomExiting);

    // Shown first so that its hiding at the end can be seen; the build leaves it hidden.
    Window(eo::RoomForm).DxForm().SetVisible(-1);
    Mod_Room::ShowRoomMsg(u"重连失败，请退出大厅重新登陆试试！");
    Notice().SetTag(u"重连失败");
    Mod_Room::RoomMsg_ButtonClick(2);  // only button 1 answers
    EXPECT_NE(Notice().Visible(), 0);
    Mod_Room::RoomMsg_ButtonClick(1);
    EXPECT_EQ(Notice().Visible(), 0);
    // The prompt answered as its button 1: leaving, the prompt hidden with its tag emptied.
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Tag(), u"");
    EXPECT_EQ(Window(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_TRUE(Mod_Room::RoomExiting);
    EXPECT_EQ(eo::ExitChoice, 1);
    EXPECT_EQ(Window(eo::RoomForm).DxForm().Visible(), 0);
}

TEST_F(HallNotice, MailboxPagesSixMessagesAPage) {
    struct Case {
        int messages;
        std::u16string pageText;
    };
    // Six messages fill a page, so the seventh starts page 2. An empty mailbox still counts as one
    // page.
    for (const Case& c : {Case{0, u"1/1"}, Case{6, u"1/1"}, Case{7, u"1/2"}}) {
        SCOPED_TRACE(c.messages);
        // AddMessages appends, so the messages of the case before have to go first.
        Mod_Room::ResetMailbox();
        AddMessages(c.messages);
        Mod_Function::UpdateMessageList(1);
        EXPECT_EQ(List().Labels(4).caption(), c.pageText);
        // Asking for a page past the last shows the last.
        Mod_Function::UpdateMessageList(9);
        EXPECT_EQ(List().Labels(4).Zorder(), c.messages == 7 ? 2 : 1);
    }
    // Page 2 of seven: one row, the seventh message.
    EXPECT_EQ(List().Labels(5).caption(), u"消息7");
    EXPECT_EQ(List().Labels(6).caption(), u"7");
    // A row's tick button carries the message's ID, here 107. Rows use buttons 4 to 9 and pairs of
    // labels from 5 on, title first and mark second.
    EXPECT_EQ(List().Buttons(4).Tag(), u"107");
    EXPECT_NE(List().Buttons(4).Visible(), 0);
    EXPECT_EQ(List().Buttons(5).Visible(), 0);
    EXPECT_EQ(List().Pictures(1).Goods_ID(), 6);
    // Button 1 goes back a page and button 2 goes forward; at page 1 a further step back changes
    // nothing.
    Mod_Room::MessageList_ButtonClick(1);  // previous page
    EXPECT_EQ(List().Labels(4).caption(), u"1/2");
    Mod_Room::MessageList_ButtonClick(1);  // none before page 1
    EXPECT_EQ(List().Labels(4).Zorder(), 1);
    Mod_Room::MessageList_ButtonClick(2);
    EXPECT_EQ(List().Labels(4).caption(), u"2/2");
}

TEST_F(HallNotice, TickTickAllAndDeleteAreLocal) {
    AddMessages(3);
    Mod_Function::UpdateMessageList(1);
    Mod_Room::MessageList_ButtonClick(10);  // nothing ticked: nothing deleted
    EXPECT_EQ(Mod_Room::MessageCount, 3);
    // Buttons 4 and 6 are rows 1 and 3, which on page 1 are items 0 and 2.
    Mod_Room::MessageList_ButtonClick(4);
    Mod_Room::MessageList_ButtonClick(6);
    // A tick shows in three places: the button's State 8, its Zorder 1 and the item's Ticked,
    // which is what the delete goes by.
    EXPECT_EQ(List().Buttons(4).State(), 8);
    EXPECT_EQ(List().Buttons(4).Zorder(), 1);
    EXPECT_EQ(Mod_Room::MessageItems[2].Ticked, 1);
    Mod_Room::MessageList_ButtonClick(4);  // untick
    EXPECT_EQ(List().Buttons(4).State(), 0);
    EXPECT_EQ(Mod_Room::MessageItems[0].Ticked, 0);
    Mod_Room::MessageList_ButtonClick(4);
    // Three messages leave row 5 empty, so its button must not tick an item that does not exist.
    Mod_Room::MessageList_ButtonClick(8);  // an empty row does nothing
    Mod_Room::MessageList_ButtonClick(10);
    ASSERT_EQ(Mod_Room::MessageCount, 1);
    EXPECT_EQ(Mod_Room::MessageItemCount, 1);
    // Rows 1 and 3 were ticked, so the second message remains and moves up to row 1.
    EXPECT_EQ(Mod_Room::MessageItems[0].Text, u"消息2");
    EXPECT_EQ(List().Labels(5).caption(), u"消息2");
    EXPECT_EQ(List().Labels(7).caption(), u"");
    EXPECT_EQ(List().Labels(4).caption(), u"1/1");
    EXPECT_EQ(List().Buttons(5).Visible(), 0);
    Mod_Room::MessageList_ButtonClick(11);  // tick all the shown rows
    EXPECT_EQ(List().Buttons(4).State(), 8);
    EXPECT_EQ(Mod_Room::MessageItems[0].Ticked, 1);
    // A delete naming more messages than there are does nothing.
    Mod_Room::RevDeleteMessage({u"2", u"102", u"103"});
    EXPECT_EQ(Mod_Room::MessageCount, 1);
}

TEST_F(HallNotice, ARowTitleOpensTheMessageOnce) {
    AddMessages(2);
    Mod_Function::UpdateMessageList(1);
    toolkit::UI_clsForm& detail = Window(eo::MessageDetailForm).DxForm();
    // Label 7 is the title of row 2 (5 for row 1, then two labels a row), so message 102 opens and
    // its ID becomes the detail window's tag.
    Mod_Room::MessageList_LableClick(7);
    EXPECT_NE(detail.Visible(), 0);
    EXPECT_EQ(detail.Tag(), u"102");
    // Emptied so that the next check shows the second click selecting the window again.
    eo::SelectedControlKey.clear();
    Mod_Room::MessageList_LableClick(7);  // the one already shown: only brought forward
    EXPECT_EQ(eo::SelectedControlKey, u"Form" + platform::text::FromUtf8(std::to_string(eo::MessageDetailForm)));
    EXPECT_EQ(detail.Tag(), u"102");
    // Label 9 would be row 3, but there are two messages; the tag staying 102 shows that nothing
    // was opened.
    Mod_Room::MessageList_LableClick(9);  // an empty row
    EXPECT_EQ(detail.Tag(), u"102");
    Mod_Room::MessageList_LableClick(6);  // a mark label
    EXPECT_EQ(detail.Tag(), u"102");
    Mod_Room::MessageDetail_ButtonClick(1);
    EXPECT_EQ(detail.Visible(), 0);
    // Button 3 closes the list, as button 1 closes the detail window.
    Mod_Room::MessageList_ButtonClick(3);
    EXPECT_EQ(List().DxForm().Visible(), 0);
}

}  // namespace
