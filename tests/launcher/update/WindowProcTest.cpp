// The update window's procedure: status texts, the bar, the speed sample, answers and heartbeats.
#include "platform/window/Controls.h"
#include "platform/window/MessageBox.h"
#include "tests/launcher/update/UpdateFixture.h"

namespace qxtest {
namespace {

// Sends messages straight to the window's procedure, with no servers and no ticks, and reads the
// result from the label, the bar and the launcher's static fields.
class WindowProc : public UpdateRunTest {
protected:
    // Load has to come before the owner is set, since it creates the window, and HallTarget zeroes
    // OwnerHwnd. With the window as its own owner, what it tells the owner comes back to itself.
    // State 2 is the known start from which the tests see a change.
    void SetUp() override {
        UpdateRunTest::SetUp();
        HallTarget();
        frmUpdate::Load();
        Mod_Main::OwnerHwnd = frmUpdate::hWnd;
        frmUpdate::ProcType = 2;
        frmUpdate::ProcPending = false;
    }

    // The call is synchronous, so its effects can be checked at once; messages that the procedure
    // posts still need a pump.
    win::LRESULT Send(uint32_t msg, intptr_t lParam, intptr_t wParam = kHallId) {
        return win::SendMessage(frmUpdate::hWnd, msg, wParam, lParam);
    }

    static int BarWidth() {
        win::RECT r;
        win::GetClientRect(frmUpdate::PicBar1, &r);
        return r.Width();
    }
    static std::u16string Status() { return win::GetWindowText(frmUpdate::Label1); }
};

TEST_F(WindowProc, ProgressCaption) {
    EXPECT_EQ(Mod_SubClass::ProgressText(0x01000005, 1.5 * 1048576, 12 * 1048576, 256 * 1024),
              u"当前版本1.0.0.5, 正在更新...      1.50MB/12.00MB    256.00KB/s");
}

TEST_F(WindowProc, StatusTextsAndBar) {
    EXPECT_EQ(Status(), u"");
    EXPECT_EQ(BarWidth(), 1);
    // Progress before a size: the text changes, the bar does not.
    EXPECT_EQ(Send(LM_DOWNLOAD_PROGRESS, 2048), 1);
    // SetUp has zeroed the version, the size and the speed, which gives the three zero values
    // here.
    EXPECT_EQ(Status(), u"当前版本0.0.0.0, 正在更新...      2.00KB/0B    0B/s");
    EXPECT_EQ(BarWidth(), 1);
    EXPECT_EQ(Send(LM_UNPACK_PROGRESS, 50), 1);
    EXPECT_EQ(Status(), u"正在释放文件...50 %");
    // Unpack progress is a percentage and needs no package size: 50 of 100 gives 334, half of a
    // full width of 668.
    EXPECT_EQ(BarWidth(), 334);
    Send(LM_UPDATE_DONE, 0);
    EXPECT_EQ(Status(), u"更新完毕...");
}

TEST_F(WindowProc, SpeedIsSampledOncePerSecond) {
    Mod_SubClass::OfferVersion = 0x01000005;
    Send(LM_PACKAGE_SIZE, 4 * 1048576);
    // The size message has started the second to be measured, so half a second later no rate
    // exists yet, while amount and bar move on: 1 of 4 MB is 668 / 4 = 167.
    clock->Advance(500);
    Send(LM_DOWNLOAD_PROGRESS, 1048576);
    EXPECT_EQ(Status(), u"当前版本1.0.0.5, 正在更新...      1.00MB/4.00MB    0B/s");  // no sample yet
    EXPECT_EQ(BarWidth(), 167);
    clock->Advance(500);
    Send(LM_DOWNLOAD_PROGRESS, 2 * 1048576);
    // 2 MB in the 1000 ms since the size message.
    EXPECT_EQ(Status(), u"当前版本1.0.0.5, 正在更新...      2.00MB/4.00MB    2.00MB/s");
    clock->Advance(400);
    Send(LM_DOWNLOAD_PROGRESS, 3 * 1048576);  // within the second: the last sample stays
    EXPECT_EQ(Status(), u"当前版本1.0.0.5, 正在更新...      3.00MB/4.00MB    2.00MB/s");
    EXPECT_EQ(BarWidth(), 501);
}

TEST_F(WindowProc, AnswersOfTheOwner) {
    // 4 is no known answer, and 12345 is not the current target; both must leave state and pending
    // flag alone.
    Send(LM_UPDATE_ANSWER, 4);
    Send(LM_UPDATE_ANSWER, 1, 12345);  // another target
    EXPECT_EQ(frmUpdate::ProcType, 2);
    EXPECT_FALSE(frmUpdate::ProcPending);
    Send(LM_UPDATE_ANSWER, 3);
    EXPECT_EQ(frmUpdate::ProcType, 12);
    // An earlier answer does not block a later one: 3 led to state 12, and 1 still moves on to 4.
    Send(LM_UPDATE_ANSWER, 1);
    EXPECT_EQ(frmUpdate::ProcType, 4);
    EXPECT_EQ(frmUpdate::AnswerMark, 0x507);
}

TEST_F(WindowProc, OwnOffersAreAnsweredAtOnce) {
    Send(LM_UPDATE_OFFER, 0x01000005);
    // The version is stored during the send, but the state changes only once the posted answer has
    // been pumped.
    EXPECT_EQ(Mod_SubClass::OfferVersion, 0x01000005);
    win::PumpMessages();  // the answer was posted to the window itself
    EXPECT_EQ(frmUpdate::ProcType, 4);
}

TEST_F(WindowProc, HeartbeatsRestartTheCountAndEchoOnlyAnotherWindow) {
    std::vector<OwnerMessage> seen;
    win::CreateParams p;
    p.proc = [&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
        if (m == LM_HEARTBEAT) seen.push_back({m, w, l});
        return win::DefWindowProc(h, m, w, l);
    };
    const win::HWND other = win::CreateWindow(p);
    Mod_Main::OwnerHwnd = other;
    frmUpdate::HeartbeatTick = 700;
    // The lParam names the window that sent the probe. Echoing its own would make one probe bounce
    // for good; the fixture's owner keeps the same rule with `l != h`.
    Send(LM_HEARTBEAT, frmUpdate::hWnd);  // its own probe came back
    EXPECT_EQ(frmUpdate::HeartbeatTick, 0);
    win::PumpMessages();
    EXPECT_TRUE(seen.empty());
    frmUpdate::HeartbeatTick = 700;
    // Unlike an answer, a heartbeat counts with a foreign wParam too: 77 is not the target.
    Send(LM_HEARTBEAT, other, 77);  // the owner's probe: echoed unchanged
    EXPECT_EQ(frmUpdate::HeartbeatTick, 0);
    win::PumpMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 77);
    EXPECT_EQ(seen[0].lParam, other);
    // The window's procedure holds a reference to the local `seen`, so the window must not outlive
    // this test.
    win::DestroyWindow(other);
}

TEST_F(WindowProc, UnusedNumbersGoToThePreviousProcedure) {
    // The result tells the two apart: 0 comes from the previous procedure, 1 from a message the
    // launcher handles itself.
    EXPECT_EQ(Send(0x503, 1), 0);
    EXPECT_EQ(Send(0x508, 1), 0);
    EXPECT_EQ(Send(LM_LAUNCHER_HWND, 1), 1);
    EXPECT_EQ(Send(LM_UPDATE_FAILED, 2), 1);
}

TEST_F(WindowProc, DragMinimiseAndCloseWithAQuestion) {
    win::ShowWindow(frmUpdate::hWnd, win::SW_SHOWNORMAL);
    // A press on the window outside its controls moves the borderless window.
    win::headless::InjectMouseButton(frmUpdate::hWnd, win::headless::Button::Left, true, 300, 60);
    win::headless::InjectMouseButton(frmUpdate::hWnd, win::headless::Button::Left, false, 300, 60);
    for (int i = 0; i < 3; ++i) win::PumpMessages();
    EXPECT_EQ(win::headless::MoveDragCount(frmUpdate::hWnd), 1);

    const auto click = [](win::HWND control) {
        win::headless::InjectMouseButton(control, win::headless::Button::Left, true, 3, 3);
        win::headless::InjectMouseButton(control, win::headless::Button::Left, false, 3, 3);
        for (int i = 0; i < 3; ++i) win::PumpMessages();
    };
    click(frmUpdate::Img_btn[0]);
    EXPECT_TRUE(win::IsIconic(frmUpdate::hWnd));
    // The answers are queued before the clicks because the question is asked while the click is
    // handled. No keeps the run alive, Yes unloads it.
    win::headless::ScriptMessageBoxAnswers({win::IDNO, win::IDYES});
    click(frmUpdate::Img_btn[1]);
    EXPECT_FALSE(frmUpdate::Unloaded());
    click(frmUpdate::Img_btn[1]);
    EXPECT_TRUE(frmUpdate::Unloaded());
    const auto boxes = win::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"您确定退出吗？");
    EXPECT_EQ(boxes[0].caption, u"Wendrel启动程序");
}

}  // namespace
}  // namespace qxtest
