// The frame on the test clock: the 25 ms budget, a lost and a reset device on the loaded engine
// library (work slots keep running, no UI is drawn, the click waits for the next drawn frame),
// the per-frame choice of the active window and of the focused text box, and the clicks that
// the window's mouse messages raise.
#include <gtest/gtest.h>

#include <string>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/rules/TableRecords.h"
#include "client/FramePump.h"
#include "client/FrameRest.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "cardgame/frmMain.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Region.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/system/Clock.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace eo = Mod_EngineOper;
namespace gfx = platform::gfx;

int g_clockReads = 0;
double ClockTime() {
    ++g_clockReads;
    return static_cast<double>(platform::sys::timeGetTime());
}

struct BudgetCase {
    uint32_t work;
    uint32_t end;
    int reads;  // of the engine clock by the budget
};

class FrameBudget : public ::testing::TestWithParam<BudgetCase> {};

// The budget sleeps to the frame's end in one wait: it reads the clock before and after it, and
// does not wake every millisecond to look again.
TEST_P(FrameBudget, SleepsToTwentyFiveMillisecondsInOneWait) {
    GameExports::Table t;
    t.GetEngineTime = ClockTime;
    GameExports::SetExports(t);
    platform::sys::TestClock clock(5000);
    const int32_t start = eo::EngineTimeMs();
    clock.Advance(GetParam().work);
    g_clockReads = 0;
    eo::LimitFPS(start);
    EXPECT_EQ(platform::sys::timeGetTime() - 5000, GetParam().end);
    EXPECT_EQ(g_clockReads, GetParam().reads);
    GameExports::ResetExports();
}

// A 3 ms frame sleeps to 25; 24 and 25 end at 25; a 40 ms frame does not sleep.
INSTANTIATE_TEST_SUITE_P(Cases, FrameBudget,
                         ::testing::Values(BudgetCase{3, 25, 2}, BudgetCase{24, 25, 2}, BudgetCase{25, 25, 1},
                                           BudgetCase{40, 40, 1}));

TEST(FrameBudgetWrap, EngineTimeWrapsWithoutAStall) {
    GameExports::Table t;
    t.GetEngineTime = [] { return 2147483647.0; };
    GameExports::SetExports(t);
    eo::LimitFPS(2147483647 - 30);  // already 30 ms on
    GameExports::ResetExports();
}

class EngineFrames : public ::testing::Test {
protected:
    qxclient::EngineClient client_;
};

TEST_F(EngineFrames, LostDeviceKeepsSlotsAndTheClickUntilTheUiIsDrawnAgain) {
    ASSERT_TRUE(client_.Started());
    platform::sys::TestClock clock(1000);
    gfx::IDevice* device = mod_QuillonEx::EngineDevice();
    eo::UIClick = true;
    eo::UIDblClick = true;
    for (int i = 0; i < 3; ++i) {
        device->SetLostState(gfx::DeviceLostState::Lost);
        eo::GameFrame();
    }
    EXPECT_EQ(eo::Counts.losts, 3u);
    EXPECT_EQ(eo::Counts.uiFrames, 0u);
    EXPECT_EQ(eo::Counts.slotRuns, 3u);
    EXPECT_TRUE(eo::UIClick);
    device->SetLostState(gfx::DeviceLostState::Ready);
    eo::GameFrame();  // not reset: reported once, still nothing drawn
    EXPECT_EQ(eo::Counts.resets, 1u);
    EXPECT_EQ(eo::Counts.uiFrames, 0u);
    EXPECT_TRUE(eo::UIClick);
    eo::GameFrame();
    EXPECT_EQ(eo::Counts.resets, 1u);
    EXPECT_EQ(eo::Counts.uiFrames, 1u);
    EXPECT_FALSE(eo::UIClick);
    EXPECT_FALSE(eo::UIDblClick);
    EXPECT_EQ(eo::Counts.slotRuns, 5u);
    // Every frame took its 25 ms of engine time on the test clock.
    EXPECT_GE(platform::sys::timeGetTime() - 1000, 5u * 25u);
}

// The program's loop over a table with nothing happening: a frame that draws the picture the
// window shows already is not shown again, and once the picture has stood for a second the loop
// rests (no frame every 25 ms); a window message waiting, a connection not settled or a window
// that comes up ends the rest at once, and a frame of the new picture is shown.
TEST_F(EngineFrames, AnUnchangedTableRestsUntilSomethingChanges) {
    ASSERT_TRUE(client_.Started());
    const int16_t self = client_.Build(u"\u81ea\u5df1\u4fe1\u606f");  // 自己信息
    ASSERT_GT(self, 0);
    platform::sys::TestClock clock(1000);
    qxclient::EnableFrameRest(true);
    for (int i = 0; i < 4; ++i) eo::GameFrame();
    const uint32_t shown = platform::window::LastPictureChangeTime();
    EXPECT_FALSE(qxclient::AtRest(true));
    const uint32_t drawn = eo::Counts.uiFrames;
    while (platform::sys::timeGetTime() - shown < qxclient::kRestAfterMs) eo::GameFrame();
    EXPECT_GT(eo::Counts.uiFrames, drawn + 30);  // the loop kept its frames, the picture stood
    EXPECT_EQ(platform::window::LastPictureChangeTime(), shown);
    EXPECT_TRUE(qxclient::AtRest(true));
    EXPECT_FALSE(qxclient::AtRest(false));
    platform::window::PostMessage(frmMain::Handle(), platform::window::WM_APP, 0, 0);
    EXPECT_FALSE(qxclient::AtRest(true));
    eo::GameFrame();
    EXPECT_TRUE(qxclient::AtRest(true));
    Mod_Form::Forms(self).DxForm().SetVisible(toolkit::kTrue);
    eo::GameFrame();
    EXPECT_NE(platform::window::LastPictureChangeTime(), shown);
    EXPECT_FALSE(qxclient::AtRest(true));
    qxclient::EnableFrameRest(false);
    EXPECT_FALSE(qxclient::AtRest(true));
    Mod_Form::Forms(self).DxForm().SetVisible(toolkit::kFalse);
}

// A figure that steps once a second (a count-down) lets the loop rest once it ticks regularly,
// its steps still shown; a change every half second (a blinking caret) keeps every frame.
TEST_F(EngineFrames, ACountDownTickingOnceASecondLetsTheLoopRest) {
    ASSERT_TRUE(client_.Started());
    const int16_t self = client_.Build(u"\u4e2d\u573a\u4f11\u606f");  // 中场休息, its count-down label 1
    ASSERT_GT(self, 0);
    ASSERT_GE(Mod_Form::Forms(self).Labels.UBound(), 1);
    const struct {
        const char* what;
        uint32_t period;
        bool rests;
    } cases[] = {
        {"a count-down stepping once a second", 1000, true},
        {"a caret blinking every half second", 500, false},
    };
    platform::sys::TestClock clock(1000);
    qxclient::EnableFrameRest(true);
    toolkit::UI_clsLabel& figure = Mod_Form::Forms(self).Labels(1);
    figure.SetVisible(toolkit::kTrue);
    Mod_Form::Forms(self).DxForm().SetVisible(toolkit::kTrue);
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t start = platform::sys::timeGetTime();
        uint32_t stepped = start, changes = 0;
        bool rests = false, restedBeforeStep = false;
        while (platform::sys::timeGetTime() - start < 6000) {
            if (platform::sys::timeGetTime() - stepped >= c.period) {
                stepped = platform::sys::timeGetTime();
                restedBeforeStep = rests;  // the last frame before the step
                figure.Setcaption(platform::text::FromUtf8("0:" + std::to_string(59 - step++ % 60)));
            }
            const uint32_t shown = platform::window::LastPictureChangeTime();
            eo::GameFrame();
            changes += platform::window::LastPictureChangeTime() != shown;
            if (platform::sys::timeGetTime() - stepped < c.period) rests = qxclient::AtRest(true);
        }
        EXPECT_GE(changes, 6000 / c.period - 1);  // every step was shown
        EXPECT_EQ(restedBeforeStep, c.rests);
    }
    qxclient::EnableFrameRest(false);
    Mod_Form::Forms(self).DxForm().SetVisible(toolkit::kFalse);
}

struct ScreenCase {
    int width, height;
    bool maximised;
};

class WindowOnScreen : public ::testing::TestWithParam<ScreenCase> {};

// 1024 x 768 and 1280 x 720 maximise (width not above 1024, height not above 728); 1025 x 729 and
// 1280 x 1024 keep a centred window with a 1024 x 728 client area; the scale is taken before.
TEST_P(WindowOnScreen, CentredOrMaximised) {
    const ScreenCase& c = GetParam();
    qxclient::EngineClient client(c.width, c.height);
    ASSERT_TRUE(client.Started());
    const auto hwnd = frmMain::Handle();
    EXPECT_EQ(platform::window::IsZoomed(hwnd), c.maximised);
    EXPECT_FLOAT_EQ(eo::ScaleX, 1.0f);
    EXPECT_FLOAT_EQ(eo::ScaleY, 1.0f);
    EXPECT_EQ(eo::ClientWidth, 1024);
    EXPECT_EQ(eo::ClientHeight, 728);
    if (!c.maximised) {
        platform::window::RECT r{};
        platform::window::GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, (c.width - 1024) / 2);
        EXPECT_EQ(r.top, (c.height - 728) / 2);
        EXPECT_EQ(r.right - r.left, 1024);
    }
    EXPECT_EQ(platform::window::GetWindowText(hwnd), u"tolmar");
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowOnScreen,
                         ::testing::Values(ScreenCase{1280, 1024, false}, ScreenCase{1025, 729, false},
                                           ScreenCase{1024, 768, true}, ScreenCase{1280, 720, true}));

TEST(WindowResize, MaximisedClientMapsThePointerBackOntoTheTable) {
    qxclient::EngineClient client(1366, 768);
    ASSERT_TRUE(client.Started());
    const auto hwnd = frmMain::Handle();
    EXPECT_FALSE(platform::window::IsZoomed(hwnd));  // 1366 x 768 is large enough for the table
    platform::window::ShowWindow(hwnd, platform::window::SW_MAXIMIZE);  // the user maximises it
    platform::window::headless::InjectSize(hwnd, 1366, 768);
    platform::window::PumpMessages();
    EXPECT_FLOAT_EQ(eo::ScaleX, 1024.0f / 1366.0f);
    EXPECT_FLOAT_EQ(eo::ScaleY, 728.0f / 768.0f);
    EXPECT_FALSE(frmMain::bResizePending);  // a maximised window keeps its shape and layout
    platform::window::Region shape;
    EXPECT_FALSE(platform::window::GetWindowRgn(hwnd, &shape));
    platform::window::ShowWindow(hwnd, platform::window::SW_RESTORE);
    platform::window::headless::InjectSize(hwnd, 1100, 800);
    platform::window::PumpMessages();
    EXPECT_TRUE(frmMain::bResizePending);
    ASSERT_TRUE(platform::window::GetWindowRgn(hwnd, &shape));
    EXPECT_FALSE(shape.Contains(0, 0));  // the corners are rounded
    EXPECT_TRUE(shape.Contains(550, 400));
    frmMain::bResizePending = false;
}

class ActiveForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        lower_ = client_.Build(u"\u5165\u573a\u643a\u6b3e");    // 入场携款 at (352, 279), 320 x 170
        upper_ = client_.Build(u"\u8d2d\u70df");                // 购烟, the same place, drawn above
        ASSERT_GT(lower_, 0);
        ASSERT_GT(upper_, 0);
        for (int16_t f : {lower_, upper_}) Mod_Form::Forms(f).DxForm().SetVisible(toolkit::kTrue);
    }
    bool Active(int16_t f) { return Mod_Form::Forms(f).DxForm().Active() != 0; }
    void Frame(int32_t x, int32_t y, bool click, bool press) { eo::ControlRender(x, y, click, press); }

    qxclient::EngineClient client_;
    int16_t lower_ = 0, upper_ = 0;
};

TEST_F(ActiveForm, TopWindowUnderThePointerOtherwiseTheBase) {
    Frame(500, 350, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, upper_);
    EXPECT_TRUE(Active(upper_));
    EXPECT_FALSE(Active(lower_));
    EXPECT_FALSE(Mod_Form::Forms(0).DxForm().Active());
    // Edges belong to the window.
    Frame(352, 279, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, upper_);
    Frame(100, 100, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, 0);
    EXPECT_FALSE(Active(upper_));
    EXPECT_TRUE(Mod_Form::Forms(0).DxForm().Active());
    // A hidden window is passed over.
    Mod_Form::Forms(upper_).DxForm().SetVisible(toolkit::kFalse);
    Frame(500, 350, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, lower_);
}

TEST_F(ActiveForm, APressKeepsItsWindowUntilItEnds) {
    eo::CaptureFormIndex = -1;
    Frame(500, 350, false, true);
    EXPECT_EQ(eo::CaptureFormIndex, upper_);
    Frame(100, 100, false, true);  // dragged off the window
    EXPECT_EQ(eo::ActiveFormIndex, upper_);
    EXPECT_TRUE(Active(upper_));
    eo::CaptureFormIndex = -1;  // the release
    Frame(100, 100, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, 0);
}

TEST_F(ActiveForm, AMenuPressActivatesNoWindow) {
    eo::PressedControlName = u"Menu1";
    Frame(500, 350, false, false);
    EXPECT_EQ(eo::ActiveFormIndex, 0);
    EXPECT_TRUE(Mod_Form::Forms(0).DxForm().Active());
}

TEST_F(ActiveForm, OneTextBoxKeepsTheFocus) {
    ASSERT_GE(Mod_Form::Forms(upper_).TextBoxes.UBound(), 1) << Mod_Form::Forms(upper_).Labels.UBound();
    ASSERT_GE(Mod_Form::Forms(lower_).TextBoxes.UBound(), 1) << Mod_Form::Forms(lower_).Labels.UBound();
    Frame(500, 350, false, false);
    auto& upperBox = Mod_Form::Forms(upper_).TextBoxes(1);
    auto& lowerBox = Mod_Form::Forms(lower_).TextBoxes(1);
    lowerBox.setFocus(toolkit::kTrue);
    upperBox.setFocus(toolkit::kTrue);
    Frame(500, 350, false, false);
    EXPECT_EQ(eo::FocusFormIndex, upper_);
    EXPECT_EQ(eo::FocusTextIndex, 1);
    EXPECT_TRUE(upperBox.GetFocus());
    EXPECT_FALSE(lowerBox.GetFocus());
}

// The window's mouse messages, one delivered at a time: the clicks and double clicks they raise.
// A double click is press, release, press, release: the first release raises the click, the
// second press the double click, and the release that ends it nothing more; the next press
// starts afresh. The right button's release raises the click as well.
TEST(WindowClicks, TheReleaseEndingADoubleClickRaisesNoClick) {
    qxclient::EngineClient client;
    ASSERT_TRUE(client.Started());
    namespace hl = platform::window::headless;
    const auto hwnd = frmMain::Handle();
    struct Press {
        hl::Button button;
        uint32_t at;  // ms; the second left press within the double-click time is a double click
    };
    const Press presses[] = {{hl::Button::Left, 10000},  {hl::Button::Left, 10100}, {hl::Button::Left, 12000},
                             {hl::Button::Right, 14000}, {hl::Button::Left, 16000}, {hl::Button::Right, 18000},
                             {hl::Button::Right, 18100}, {hl::Button::Right, 20000}};
    for (const Press& p : presses) {
        hl::InjectMouseButton(hwnd, p.button, true, 600, 300, {}, p.at);
        hl::InjectMouseButton(hwnd, p.button, false, 600, 300, {}, p.at + 40);
    }
    std::string raised;
    platform::window::MSG m;
    eo::UIClick = eo::UIDblClick = false;
    while (platform::window::PeekMessage(&m)) {
        platform::window::DispatchMessage(m);
        if (eo::UIClick) raised += 'c';
        if (eo::UIDblClick) raised += 'd';
        eo::UIClick = eo::UIDblClick = false;
    }
    // The click, the double click, a single click, the right button's click (the handlers tell
    // the button by `MouseButton`), a single click; the right button's double click as the left
    // button's, then its single click.
    EXPECT_EQ(raised, "cdccccdc");
}

// A quick click and a move away, all queued before the frames take them, whichever step of a
// frame the press falls on: each is drawn in a frame of its own, so the click lands on the
// picture it was made on. Without the hold, the release and the move can pass in one frame and
// the click lands where the pointer went.
TEST(WindowClicks, AQuickClickIsDrawnWhereItWasMadeBeforeTheMoveAway) {
    platform::sys::TestClock clock(90000);
    qxclient::EngineClient client;
    ASSERT_TRUE(client.Started());
    auto& n = Mod_CreateForm::FormNames;
    n.Call = client.Build(u"\u53eb\u5206");
    ASSERT_GT(n.Call, 0);
    auto& f = Mod_Form::Forms(n.Call);
    ASSERT_GE(f.Pictures.UBound(), 3);
    TableInfo& t = TableRecords::MyTableInfo;
    t.CallScoreNow = 1;
    t.CallTimeTotal = t.CallTimeLeft = 15000;
    Mod_Function::ShowCall();
    const int x = static_cast<int>(f.Pictures(3).Left() + f.Pictures(3).width() / 2);
    const int y = static_cast<int>(f.Pictures(3).Top() + f.Pictures(3).height() / 2);
    namespace hl = platform::window::headless;
    const auto hwnd = frmMain::Handle();
    for (int before = 0; before < 4; ++before) {
        SCOPED_TRACE(before);
        // Moves about the picture shift the press along the frame's steps.
        for (int i = 0; i < before; ++i) hl::InjectMouseMove(hwnd, x + (i % 2), y);
        hl::InjectMouseButton(hwnd, hl::Button::Left, true, x, y, {}, 10000 + 2000 * before);
        hl::InjectMouseButton(hwnd, hl::Button::Left, false, x, y, {}, 10040 + 2000 * before);
        hl::InjectMouseMove(hwnd, 5, 5);
        Mod_GameForm::LastClickKey.clear();
        for (int i = 0; i < 8; ++i) eo::GameFrame();
        EXPECT_EQ(Mod_GameForm::LastClickKey, platform::text::FromUtf8(std::to_string(n.Call) + "_Picture3"));
        EXPECT_EQ(eo::UIMouseX, 5);
    }
}

// Frames that draw no interface (a lost device) hold the mouse input after a press for a few
// steps only; what is not mouse input (the cursor shape, keys) is never held.
TEST(WindowClicks, InputAfterAPressWaitsAFewStepsWhenNothingIsDrawn) {
    qxclient::EngineClient client;
    ASSERT_TRUE(client.Started());
    namespace hl = platform::window::headless;
    namespace win = platform::window;
    const auto hwnd = frmMain::Handle();
    // Steps refused until `done`, or -1 when it never came.
    auto refusedUntil = [](bool (*done)()) {
        for (int i = 0, refused = 0; i < 100; ++i) {
            if (done()) return refused;
            if (!qxclient::PumpWindowMessage()) ++refused;
        }
        return -1;
    };
    auto empty = [] {
        win::MSG m;
        return !win::PeekMessage(&m, 0, 0, 0, win::PM_NOREMOVE);
    };
    hl::InjectMouseMove(hwnd, 600, 300);
    ASSERT_EQ(refusedUntil(empty), 0);
    hl::InjectMouseButton(hwnd, hl::Button::Right, true, 600, 300);
    hl::InjectMouseButton(hwnd, hl::Button::Right, false, 600, 300);
    hl::InjectKey(hwnd, win::VK_SHIFT, true);
    EXPECT_EQ(refusedUntil([] { return eo::UIMouseDown; }), 0);
    EXPECT_EQ(refusedUntil([] { return !eo::UIMouseDown; }), qxclient::kMouseHoldSteps);
    EXPECT_EQ(refusedUntil(empty), 0);
    // Drawn passes let each next button message through at once.
    qxclient::InterfacePassBegins();
    qxclient::InterfacePassEnds();
    hl::InjectMouseButton(hwnd, hl::Button::Right, true, 600, 300);
    hl::InjectMouseButton(hwnd, hl::Button::Right, false, 600, 300);
    EXPECT_EQ(refusedUntil([] { return eo::UIMouseDown; }), 0);
    qxclient::InterfacePassBegins();
    qxclient::InterfacePassEnds();
    EXPECT_EQ(refusedUntil([] { return !eo::UIMouseDown; }), 0);
}

}  // namespace
