// The main window's frame (headless): the size fitted to the 1024 : 728 shape, the two size
// modes and their places on the screen, the title strip's buttons and upper band, the resize
// pointers over the frame strips, the edges dragged by the pointer with the least size, and
// the release that fits the new size; the lobby's small helpers.
#include <gtest/gtest.h>

#include "hall/EventServices.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionFrame.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/frmMain.h"
#include "hall/frmMainEdges.h"
#include "platform/window/Backend.h"
#include "platform/window/Cursor.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/hall/common/HallSetFixture.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;
namespace win = platform::window;
namespace mf = Mod_Function;

// 1920 x 1080 with a 40-pixel task bar at the bottom.
mf::ScreenArea Screen(int32_t w = 1920, int32_t h = 1080, win::RECT work = {0, 0, 1920, 1040}) {
    mf::ScreenArea s;
    s.width = w;
    s.height = h;
    s.work = work;
    return s;
}

TEST(HallFrameSize, SizesAreFittedToTheShapeInsideTheUsableArea) {
    struct Case {
        int32_t w, h;
        uint8_t kind;
        mf::ScreenArea screen;
        int32_t wantW, wantH;
    };
    const Case cases[] = {
        {13500, 10500, 1, Screen(), 15360, 10920},                      // 900 x 700 pixels
        {13500, 10500, 2, Screen(800, 600, {0, 0, 800, 560}), 15360, 10920},  // also on a small screen
        {15360, 10919, 1, Screen(), 15360, 10920},
        {28800, 16200, 1, Screen(), 21943, 15600},                      // the whole screen
        {18000, 12000, 1, Screen(), 18000, 12797},                      // the width leads
        {18000, 12000, 2, Screen(), 16879, 12000},                      // the height leads
        {40000, 12000, 1, Screen(), 21943, 15600},                      // too wide, then too high
        {30000, 20000, 2, Screen(), 21943, 15600},                      // too high
        {30000, 15000, 2, Screen(1280, 1024, {0, 0, 1280, 1024}), 19200, 13650},  // then too wide
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        mf::ChangeFormSizeOn(c.screen, w, h, c.kind);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " kind " << int(c.kind);
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " kind " << int(c.kind);
    }
}

TEST(HallFrameSize, TheToggleAlternatesTheLargestAndTheBaseSizeCentredInTheWorkArea) {
    struct Case {
        mf::ScreenArea screen;
        int32_t modeBefore, modeAfter;
        mf::WindowPlace place;
    };
    const Case cases[] = {
        {Screen(), 0, 2, {3428, 0, 21943, 15600}},
        {Screen(), 2, 1, {6720, 2340, 15360, 10920}},
        {Screen(), 1, 2, {3428, 0, 21943, 15600}},
        {Screen(1920, 1080, {60, 0, 1920, 1080}), 0, 2, {3456, 0, 22787, 16200}},   // task bar on the left
        {Screen(1920, 1080, {0, 40, 1920, 1080}), 0, 2, {3428, 600, 21943, 15600}}, // at the top
        {Screen(1920, 1080, {0, 0, 1860, 1080}), 2, 1, {6270, 2640, 15360, 10920}}, // at the right
    };
    for (const Case& c : cases) {
        int32_t mode = c.modeBefore;
        mf::WindowPlace p;
        ASSERT_TRUE(mf::ToggleFormPlace(c.screen, mode, p));
        EXPECT_EQ(mode, c.modeAfter);
        EXPECT_EQ(p.x, c.place.x) << c.modeBefore << " " << c.screen.work.left;
        EXPECT_EQ(p.y, c.place.y) << c.modeBefore << " " << c.screen.work.left;
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
    }
    int32_t odd = 3;
    mf::WindowPlace untouched{1, 2, 3, 4};
    EXPECT_FALSE(mf::ToggleFormPlace(Screen(), odd, untouched));
    EXPECT_EQ(odd, 3);
    EXPECT_EQ(untouched.x, 1);
}

TEST(HallFrameEdges, EdgesFollowThePointerButNeverBelowTheLeastSize) {
    using frmMain::TwipRect;
    const TwipRect start{1500, 1500, 18000, 12000};
    struct Case {
        const char* what;
        int32_t cx, cy;
        bool top, left, right, bottom;
        TwipRect want;
    };
    const Case cases[] = {
        {"bottom up past the least", 0, 1500 + 9000, false, false, false, true, {1500, 1500, 18000, 10920}},
        {"bottom down", 0, 1500 + 13005, false, false, false, true, {1500, 1500, 18000, 13005}},
        {"top down past the least", 0, 4500, true, false, false, false, {1500, 1500, 18000, 10920}},
        {"top exactly the least", 0, 2580, true, false, false, false, {1500, 2580, 18000, 10920}},
        {"left exactly 1024 pixels", 4140, 0, false, true, false, false, {4140, 1500, 15360, 12000}},
        {"left past the least", 4155, 0, false, true, false, false, {1500, 1500, 15360, 12000}},
        {"right in", 1500 + 9000, 0, false, false, true, false, {1500, 1500, 15360, 12000}},
        {"right out", 1500 + 20010, 0, false, false, true, false, {1500, 1500, 20010, 12000}},
        {"corner top-left", 1200, 1200, true, true, false, false, {1200, 1200, 18300, 12300}},
        {"corner bottom-right", 25500, 15000, false, false, true, true, {1500, 1500, 24000, 13500}},
        {"top on its own row", 0, 1500, true, false, false, false, start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmMain::DragEdges(start, c.cx, c.cy, c.top, c.left, c.right, c.bottom), c.want) << c.what;
}

class HallFrame : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        win::SelectBackend(win::BackendKind::Headless);
        win::headless::Reset();
        frmMain::ResetMainWindowInput();
        frmMain::ResetEdges();
        ResetEventHooks();
        Mod_Events::ResetEventState();
        eo::MouseScaleX = eo::MouseScaleY = 1;
        // The four frame strips of a 1024 x 728 hall.
        eo::BianKuangLeftForm = Strip(0, 0, 10, 728);
        eo::BianKuangTopForm = Strip(0, 0, 1024, 30);
        eo::BianKuangRightForm = Strip(1014, 0, 10, 728);
        eo::BianKuangBottomForm = Strip(0, 718, 1024, 10);
        for (int i = 0; i < 3; ++i) {
            tk::UI_clsButton& b = Forms(eo::BianKuangTopForm).Buttons.Grow();
            b.SetLeft(static_cast<float>(940 + 25 * i));
            b.SetTop(8);
            b.Setwidth(20);
            b.Setheight(20);
        }
    }
    void TearDown() override {
        Mod_Game::ShuttingDown = true;
        if (main_ && win::IsWindow(main_)) win::DestroyWindow(main_);
        Mod_Game::MainWindow = 0;
        Mod_Game::ShuttingDown = false;
        frmMain::ResetEdges();
        Mod_Events::ResetEventState();
        win::headless::Reset();
        HallSetFixture::TearDown();
    }
    static int16_t Strip(int x, int y, int w, int h) {
        CreateForm(FrameFiles{}, 0);
        tk::UI_clsForm& form = Forms(FormCount()).DxForm();
        form.CreateFromSkin(u"ctl", u"Frame", w, h);
        form.SetLeft(x);
        form.SetTop(y);
        form.SetVisible(tk::kFalse);
        return FormCount();
    }
    // The main window at (100, 100), 1024 x 728, on a 1920 x 1080 screen with a bottom task bar.
    void OpenMainWindow() {
        win::headless::SetScreen(1920, 1080, {0, 0, 1920, 1040});
        win::CreateParams p;
        p.width = 1024;
        p.height = 728;
        p.style.caption = false;
        p.proc = frmMain::MainWindowProc;
        main_ = win::CreateWindow(p);
        ASSERT_NE(main_, 0);
        win::MoveWindow(main_, 100, 100, 1024, 728);
        win::ShowWindow(main_, win::SW_SHOW);
        Mod_Game::MainWindow = main_;
        eo::EngineRunning = true;
        eo::WindowedMode = 1;
    }
    win::RECT Outer() const {
        win::RECT r{};
        win::GetWindowRect(main_, &r);
        return r;
    }
    win::HWND main_ = 0;
};

// The frame loop's first step makes the main window the active one; a hidden main window (the
// login window is on screen) is left hidden and inactive.
TEST_F(HallFrame, TheLoopActivatesTheMainWindowWhileItShows) {
    OpenMainWindow();
    win::CreateParams p;
    p.title = u"other";
    const win::HWND other = win::CreateWindow(p);
    ASSERT_NE(other, 0);
    win::ShowWindow(other, win::SW_SHOW);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        win::ShowWindow(main_, shown ? win::SW_SHOW : win::SW_HIDE);
        win::SetForegroundWindow(other);
        ASSERT_EQ(win::GetForegroundWindow(), other);
        Services().ActivateMainWindow();
        EXPECT_EQ(win::GetForegroundWindow(), shown ? main_ : other);
        EXPECT_EQ(win::IsWindowVisible(main_), shown);
    }
    win::DestroyWindow(other);
}

TEST_F(HallFrame, ThePointerOverTheStripsShowsTheResizeArrows) {
    struct Case {
        int32_t x, y;
        int cursor;
    };
    const Case cases[] = {
        {5, 3, win::IDC_SIZENWSE},      {5, 300, win::IDC_SIZEWE},      {5, 720, win::IDC_SIZENESW},
        {500, 3, win::IDC_SIZENS},      {500, 5, win::IDC_SIZENS},      {500, 6, 0},
        {1018, 3, win::IDC_SIZENESW},   {1018, 300, win::IDC_SIZEWE},   {1018, 720, win::IDC_SIZENWSE},
        {500, 720, win::IDC_SIZENS},    {10, 728, win::IDC_SIZENESW},   {500, 300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frmMain::EdgeCursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
}

TEST_F(HallFrame, TheTitleStripsButtonsAndUpperBand) {
    struct Case {
        int32_t x, y;
        bool button, band;
    };
    const Case cases[] = {{940, 8, true, false}, {960, 28, true, false}, {961, 20, false, false},
                          {500, 0, false, true}, {500, 5, false, true},  {1024, 5, false, true},
                          {500, 6, false, false}, {1025, 3, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(mf::IsBianKuangTopButton(c.x, c.y), c.button) << c.x << "," << c.y;
        EXPECT_EQ(mf::IsInBianKuangTop(c.x, c.y), c.band) << c.x << "," << c.y;
    }
    // A double click low on the strip toggles the size; on its band or a button it does not.
    struct Dbl {
        int32_t x, y;
        int32_t mode;
    };
    for (const Dbl& d : {Dbl{500, 3, 0}, Dbl{945, 15, 0}, Dbl{500, 20, 2}, Dbl{500, 20, 1}}) {
        Mod_Events::FormMouseDCLICK(eo::BianKuangTopForm, d.x, d.y);
        EXPECT_EQ(mf::FormSizeMode, d.mode) << d.x << "," << d.y;
    }
}

TEST_F(HallFrame, TheToggleMovesTheWindowAndTheButtonsMinimiseAndToggle) {
    OpenMainWindow();
    mf::BianKuangTop_ButtonClick(2);
    EXPECT_EQ(Outer(), (win::RECT{229, 0, 229 + 1463, 1040}));  // 3428 twips is 228.5 pixels
    EXPECT_EQ(mf::FormSizeMode, 2);
    mf::ToggleFormSize();
    EXPECT_EQ(Outer(), (win::RECT{448, 156, 448 + 1024, 156 + 728}));
    EXPECT_FALSE(frmMain::bSizeChanged);
    EXPECT_EQ(frmMain::LastWidth, 15360);
    EXPECT_EQ(frmMain::LastHeight, 10920);
    // Button 1: the exit prompt.
    eo::ExitQueryForm = Strip(352, 274, 320, 180);
    mf::BianKuangTop_ButtonClick(1);
    EXPECT_TRUE(Forms(eo::ExitQueryForm).DxForm().Visible());
    EXPECT_EQ(Forms(eo::ExitQueryForm).DxForm().Tag(), u"ExitRoom");
    mf::BianKuangTop_ButtonClick(3);
    EXPECT_TRUE(win::IsIconic(main_));
    mf::BianKuangTop_ButtonClick(2);  // minimised: the mode switches, the window stays
    EXPECT_EQ(mf::FormSizeMode, 2);
    EXPECT_EQ(Outer(), (win::RECT{448, 156, 448 + 1024, 156 + 728}));
}

TEST_F(HallFrame, AnEdgeDragKeepsTheLeastSizeAndTheReleaseFitsTheShape) {
    OpenMainWindow();
    frmMain::Form_MouseUp(1, 0, 500, 500);  // the first release takes the size
    ASSERT_EQ(frmMain::LastWidth, 15360);
    // The bottom edge held and dragged up past the least height: 728 pixels, top unchanged.
    Mod_Events::ResizeBottom = true;
    eo::MouseIsDown = true;
    win::SetCursorPos(600, 600);
    frmMain::Form_MouseMove(1, 0, 500, 500);
    EXPECT_EQ(Outer(), (win::RECT{100, 100, 1124, 828}));
    // Down by 100 pixels, then the right edge with it.
    win::SetCursorPos(600, 928);
    frmMain::Form_MouseMove(1, 0, 500, 727);
    EXPECT_EQ(Outer(), (win::RECT{100, 100, 1124, 928}));
    EXPECT_TRUE(frmMain::bSizeChanged);
    // The release after a change mainly of the height fits the width to it.
    frmMain::Form_MouseUp(1, 0, 500, 727);
    EXPECT_FALSE(Mod_Events::ResizeBottom);
    EXPECT_EQ(Outer(), (win::RECT{100, 100, 100 + 1165, 928}));  // 828 * 1024 / 728 = 1164.7
    EXPECT_EQ(frmMain::LastWidth, 1165 * 15);
    EXPECT_EQ(frmMain::LastHeight, 828 * 15);
    // A corner drags two edges in one move; a release without a change fits nothing.
    Mod_Events::ResizeTop = Mod_Events::ResizeLeft = true;
    eo::MouseIsDown = true;
    win::SetCursorPos(50, 60);
    frmMain::Form_MouseMove(1, 0, 0, 0);
    EXPECT_EQ(Outer(), (win::RECT{50, 60, 1265, 928}));
    frmMain::bSizeChanged = false;
    frmMain::Form_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(Outer(), (win::RECT{50, 60, 1265, 928}));
    // Over an edge the pointer is the resize arrow.
    win::SetCursorPos(600, 600);
    frmMain::Form_MouseMove(0, 0, 5, 300);
    EXPECT_EQ(win::headless::CursorIn(main_), win::LoadCursor(win::IDC_SIZEWE));
}

// The promotion link shows the hand over the main window while the forms pass reports the
// pointer on it; the next move of the mouse puts back the arrow.
TEST_F(HallFrame, ThePromotionLinkShowsTheHandUntilTheNextMove) {
    OpenMainWindow();
    eo::RoomForm = Strip(0, 0, 1024, 728);
    FormRecord& hall = Forms(eo::RoomForm);
    for (int i = 0; i < 42; ++i) hall.Pictures.Grow();
    for (int i = 0; i < 26; ++i) hall.Labels.Grow();
    const win::HCURSOR arrow = win::LoadCursor(win::IDC_ARROW), hand = win::LoadCursor(win::IDC_HAND);
    win::headless::InjectMouseMove(main_, 500, 400);
    win::PumpMessages();
    ASSERT_EQ(win::headless::CursorIn(main_), arrow);
    Mod_Events::Labels_MouseMove(eo::RoomForm, 24);  // not the link
    EXPECT_EQ(win::headless::CursorIn(main_), arrow);
    Mod_Events::Labels_MouseMove(eo::RoomForm, 25);
    EXPECT_EQ(win::headless::CursorIn(main_), hand);
    Mod_Events::Labels_MouseMove(eo::RoomForm, 26);  // the next frame on the link
    EXPECT_EQ(win::headless::CursorIn(main_), hand);
    win::headless::InjectMouseMove(main_, 520, 400);
    win::PumpMessages();
    EXPECT_EQ(win::headless::CursorIn(main_), arrow);
    EXPECT_EQ(EventHooks().MainPointer(), 0);
    // While the engine draws its own cursor the system's is hidden; off the link it stays so.
    win::SetCursor(0);
    Mod_Events::Labels_MouseMove(eo::RoomForm, 26);
    EXPECT_EQ(win::headless::CursorIn(main_), hand);
    frmMain::Form_MouseMove(0, 0, 520, 400);
    EXPECT_EQ(win::headless::CursorIn(main_), 0);
}

TEST_F(HallFrame, PointsAreScaledIntoDesignPixels) {
    OpenMainWindow();
    win::MoveWindow(main_, 0, 0, 2048, 1456);
    eo::MouseScaleX = eo::MouseScaleY = 1;
    mod_QuillonEx::QuillonExportTable table;
    table.DeviceWidth = [] { return 1024; };
    table.DeviceHeight = [] { return 728; };
    mod_QuillonEx::SetExports(table);
    frmMain::Form_Resize();
    EXPECT_EQ(eo::MouseScaleX, 0.5f);
    EXPECT_TRUE(frmMain::bSizeChanged);
    frmMain::Form_MouseDown(1, 0, 1000, 500);
    EXPECT_EQ(eo::MouseX, 500);
    EXPECT_EQ(eo::MouseY, 250);
    frmMain::Form_MouseUp(1, 0, 1000, 500);
    // Minimised, nothing is recomputed.
    win::ShowWindow(main_, win::SW_MINIMIZE);
    frmMain::bSizeChanged = false;
    eo::MouseScaleX = 3;
    frmMain::Form_Resize();
    EXPECT_EQ(eo::MouseScaleX, 3);
    EXPECT_FALSE(frmMain::bSizeChanged);
}

TEST(HallLobbyHelpers, DigitsOnlyInModeOneAndTheLabelOffsetsByLines) {
    struct Input {
        const char16_t* text;
        int16_t mode;
        bool ok;
    };
    const Input inputs[] = {{u"", 1, true},   {u"123", 1, true}, {u"12a", 1, false}, {u" 12", 1, false},
                            {u"\u4e00", 1, false}, {u"12a", 0, true}, {u" x", 2, true}};
    for (const Input& c : inputs) EXPECT_EQ(mf::JudgeInput(c.text, c.mode), c.ok);
    const int32_t offsets[] = {55, 45, 35, 43, 34, 32, 28, 28};
    for (int32_t lines = 0; lines < 8; ++lines) EXPECT_EQ(mf::LabelLinesOffset(lines), offsets[lines]) << lines;
}

}  // namespace
