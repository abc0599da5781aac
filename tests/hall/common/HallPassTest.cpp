// The hall's UI frame over scripted mouse frames (headless): which window is active, the
// screen-level entry, a held press, a menu key, a click on a transparent pixel, the bring to
// front, picture clicks, the edge release, a window dragged with its controls, two combo
// boxes, a grouped list, and a screen progress bar of value 0.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>

#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FormPass.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/frmMain.h"
#include "platform/window/Backend.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "tests/hall/common/HallSetFixture.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;
namespace win = platform::window;

class HallPass : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        eo::MouseScaleX = eo::MouseScaleY = 1;
        eo::SetUiToolkit(&init);
    }
    void TearDown() override {
        eo::SetUiToolkit(nullptr);
        HallSetFixture::TearDown();
    }
    // A visible window of the test skin at (x, y), w x h, that can be dragged.
    static int16_t NewWindow(int x, int y, int w, int h, bool skinned = true) {
        CreateForm(FrameFiles{}, 0);
        tk::UI_clsForm& form = Forms(FormCount()).DxForm();
        if (skinned) form.CreateFromSkin(u"ctl", u"Frame", w, h);
        form.SetLeft(x);
        form.SetTop(y);
        form.SetVisible(tk::kTrue);
        form.Setcanmove(tk::kTrue);
        return FormCount();
    }
    // One UI frame with the pointer at (x, y).
    static void FrameAt(int32_t x, int32_t y) {
        eo::MouseX = x;
        eo::MouseY = y;
        eo::UIRender();
    }
    static void Press(int32_t x, int32_t y) { frmMain::Form_MouseDown(1, 0, static_cast<float>(x), static_cast<float>(y)); }
    static void Release(int32_t x, int32_t y) {
        frmMain::Form_MouseUp(1, 0, static_cast<float>(x), static_cast<float>(y));
        frmMain::Form_Click();
    }
    static bool Active(int16_t w) { return Forms(w).DxForm().Active() != 0; }
    static std::vector<std::u16string> Events(const std::u16string& prefix) {
        std::vector<std::u16string> out;
        for (const auto& e : Mod_Events::Recorded())
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

TEST(HallSelectionKey, KeysAreReadIntoWindowIndexAndKind) {
    struct Case {
        const char16_t* key;
        int16_t window, index;
        const char16_t* kind;
    };
    // Unchanged values start at 7, 8, "x".
    const Case cases[] = {{u"Form3", 3, 8, u"x"},          {u"2_Picture14", 2, 14, u"Picture"},
                          {u"11_Button1", 11, 1, u"Button"}, {u"Menu1", 7, 8, u"x"},
                          {u"", 7, 8, u"x"},                 {u"12_Button", 12, 8, u"x"},
                          {u"Form99999", 7, 8, u"x"},        {u"1_Label70000", 1, 8, u"Label"}};
    for (const Case& c : cases) {
        int16_t window = 7, index = 8;
        std::u16string kind = u"x";
        Mod_Function::GetFormIndex(c.key, window, index, kind);
        EXPECT_EQ(window, c.window) << platform::text::ToUtf8(c.key);
        EXPECT_EQ(index, c.index) << platform::text::ToUtf8(c.key);
        EXPECT_EQ(kind, c.kind) << platform::text::ToUtf8(c.key);
    }
}

TEST_F(HallPass, OnlyTheTopmostWindowUnderThePointerIsActiveEdgesIncluded) {
    const int16_t low = NewWindow(10, 10, 100, 80), high = NewWindow(60, 40, 100, 80);
    FrameAt(160, 120);  // the right and bottom edge of the upper window
    EXPECT_EQ(eo::ActiveForm, high);
    EXPECT_TRUE(Active(high));
    FrameAt(161, 120);
    EXPECT_EQ(eo::ActiveForm, 0);
    FrameAt(80, 60);  // both windows: the upper one only
    EXPECT_EQ(eo::ActiveForm, high);
    EXPECT_FALSE(Active(low));
    FrameAt(20, 20);
    EXPECT_EQ(eo::ActiveForm, low);
    EXPECT_TRUE(Active(low));
    EXPECT_FALSE(Active(high));
    EXPECT_FALSE(Active(0));
    // Over no window the screen-level entry is active.
    FrameAt(300, 200);
    EXPECT_EQ(eo::ActiveForm, 0);
    EXPECT_TRUE(Active(0));
    EXPECT_FALSE(Active(low));
}

TEST_F(HallPass, AHeldPressKeepsItsWindowAndAMenuKeyFreezes) {
    const int16_t a = NewWindow(10, 10, 100, 80), b = NewWindow(200, 10, 100, 80);
    Forms(a).DxForm().Setcanmove(tk::kFalse);
    Press(20, 20);
    EXPECT_EQ(eo::SelectedControlKey, u"Form1");
    EXPECT_EQ(eo::PressForm, a);
    FrameAt(300, 200);  // dragged off every window, still held
    EXPECT_EQ(eo::ActiveForm, a);
    EXPECT_TRUE(Active(a));
    FrameAt(250, 20);  // over the other window
    EXPECT_EQ(eo::ActiveForm, a);
    Release(250, 20);
    EXPECT_EQ(eo::PressForm, -1);
    FrameAt(250, 20);
    EXPECT_EQ(eo::ActiveForm, b);

    eo::SelectedControlKey = u"Menu1";
    FrameAt(20, 20);
    EXPECT_TRUE(Active(b));
    EXPECT_FALSE(Active(a));
}

TEST_F(HallPass, AClickOnATransparentPixelFallsThroughToTheWindowBelow) {
    const int16_t below = NewWindow(10, 10, 100, 80);
    const int16_t above = NewWindow(10, 10, 100, 80, false);
    // The upper window is a picture whose left half is fully transparent.
    FIBITMAP* picture = SolidBitmap(100, 80, 0xFF2080C0u);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 50; ++x) SetBitmapPixel(picture, x, y, 0x00000000u);
    const auto file = std::filesystem::path(::testing::TempDir()) / "qx_hall_pass_window.png";
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture, file.string().c_str(), 0));
    FreeImage_Unload(picture);
    Forms(above).DxForm().SetPicture(file.string());
    Forms(above).DxForm().SetLeft(10);
    Forms(above).DxForm().SetTop(10);
    FrameAt(30, 30);
    EXPECT_EQ(eo::ActiveForm, above);  // hovering tests the rectangle only
    eo::MouseClicked = true;
    FrameAt(30, 30);
    EXPECT_EQ(eo::ActiveForm, below);
    EXPECT_TRUE(Active(below));
    EXPECT_FALSE(Active(above));
    eo::MouseClicked = true;
    FrameAt(90, 30);  // an opaque pixel
    EXPECT_EQ(eo::ActiveForm, above);
    std::filesystem::remove(file);
}

TEST_F(HallPass, APressOnTheHallDoesNotRaiseItButItsPictureClickFires) {
    eo::RoomForm = NewWindow(0, 0, 300, 220);
    AddPicture(eo::RoomForm, "/none.png", 20, 20, 30, 30, tk::kTrue, tk::kFalse, u"", u"", 0);
    const int16_t other = NewWindow(200, 150, 100, 80);
    Press(30, 30);
    EXPECT_EQ(eo::SelectedControlKey, u"1_Picture1");
    FrameAt(30, 30);
    EXPECT_EQ(FormOrder().back(), other);  // the hall stays at the bottom
    EXPECT_TRUE(Events(u"PictureClick").empty());  // nothing while held
    Release(30, 30);
    FrameAt(30, 30);
    EXPECT_EQ(Events(u"PictureClick"), (std::vector<std::u16string>{u"PictureClick:1,1,30,30"}));
    EXPECT_EQ(FormOrder().back(), other);
    // A press on the other window's background brings it forward and gives it window events.
    Mod_Events::ClearRecorded();
    eo::MouseClicked = false;
    Press(210, 160);
    FrameAt(210, 160);
    EXPECT_EQ(Events(u"FormMouseDown"), (std::vector<std::u16string>{u"FormMouseDown:2,210,160"}));
}

TEST_F(HallPass, APictureDraggedToTheEdgeEndsAsAClick) {
    const int16_t w = NewWindow(0, 0, 200, 150);
    AddPicture(w, "/none.png", 10, 10, 40, 40, tk::kTrue, tk::kFalse, u"", u"", 0);
    Press(20, 20);
    ASSERT_EQ(eo::SelectedControlKey, u"1_Picture1");
    FrameAt(20, 20);
    FrameAt(0, 30);  // the pointer leaves the client area on the left
    EXPECT_FALSE(eo::MouseIsDown);
    EXPECT_EQ(eo::MouseX, 1);
    EXPECT_EQ(Events(u"PictureClick"), (std::vector<std::u16string>{u"PictureClick:1,1,1,30"}));
    EXPECT_FALSE(eo::MouseClicked);  // cleared at the end of the frame
}

TEST_F(HallPass, ADraggedWindowsControlsFollowIt) {
    const int16_t w = NewWindow(20, 20, 160, 120);
    AddButton(w, u"ctl", u"Btn", u"确定", 30, 80, tk::kTrue, u"", 0, 0, u"", tk::kFalse);
    AddLabel(w, u"标签", 10, 10, 0xFFFFFFFFu, u"宋体", 12, 80, 16, tk::kTrue, 0, tk::kFalse, tk::kFalse);
    FrameAt(300, 200);
    const float buttonLeft = Forms(w).Buttons(1).Left(), labelTop = Forms(w).Labels(1).Top();
    Press(100, 70);
    ASSERT_EQ(eo::SelectedControlKey, u"Form1");
    FrameAt(100, 70);
    FrameAt(130, 90);  // dragged 30 right, 20 down
    EXPECT_EQ(Forms(w).DxForm().Left(), 50);
    EXPECT_EQ(Forms(w).DxForm().Top(), 40);
    EXPECT_EQ(Forms(w).Buttons(1).Left(), buttonLeft + 30);
    EXPECT_EQ(Forms(w).Labels(1).Top(), labelTop + 20);
    EXPECT_EQ(Forms(w).LayoutLeft, 50);
    // Hidden, moved and shown again: the controls follow on its first frame.
    Release(130, 90);
    Forms(w).DxForm().SetVisible(tk::kFalse);
    FrameAt(300, 200);
    Forms(w).DxForm().SetLeft(0);
    Forms(w).DxForm().SetVisible(tk::kTrue);
    FrameAt(300, 200);
    EXPECT_EQ(Forms(w).Buttons(1).Left(), buttonLeft - 20);
}

TEST_F(HallPass, OfTwoComboBoxesTheLastIsPolledFirst) {
    const int16_t w = NewWindow(10, 10, 200, 150);
    for (int i = 0; i < 2; ++i)
        AddComboBox(w, 20, 20, 100, u"ctl", u"Combo", u"Btn", u"Up", u"Down", u"Thumb", u"Slot", u"Panel", tk::kTrue);
    FrameAt(40, 34);
    eo::MouseClicked = true;
    FrameAt(40, 34);
    EXPECT_TRUE(Forms(w).ComboBoxes(2).IsOpen());
    EXPECT_FALSE(Forms(w).ComboBoxes(1).IsOpen());
}

TEST_F(HallPass, AScreenProgressBarOfValueZeroIsNotDrawn) {
    AddProgressBar(0, 100, 200, u"ctl", u"Fill");
    tk::UI_clsProgressBar& bar = Forms(0).ProgressBars(1);
    bar.SetVisible(tk::kTrue);
    bar.SetValue(0);
    ClearBackBuffer(0xFF000000u);
    FrameAt(10, 10);
    EXPECT_EQ(Pixel(102, 204), 0x000000u);
    bar.SetValue(100);
    FrameAt(10, 10);
    EXPECT_NE(Pixel(102, 204), 0x000000u);
}

// A grouped list made by the form table's adder (as the form builder makes one from a UI
// description) is drawn and answers the mouse in its window: a press on it selects the list,
// not the window's background, and the click on a group's mark closes the group.
TEST_F(HallPass, AGroupedListIsDrawnAndPolledInItsWindow) {
    const int16_t w = NewWindow(0, 0, 300, 220);
    AddListBoxEx(w, 10, 10, 224, 180, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
    tk::UI_clsListBoxEx& list = Forms(w).ListBoxExs(1);
    list.SetStyle(3);
    list.AddItem(u"Group", u"", u"g1");
    list.AddItem(u"child", u"g1", u"c1");
    list.SetVisible(tk::kFalse);
    ClearBackBuffer(0xFF000000u);
    FrameAt(290, 210);
    const uint32_t without = Pixel(40, 16);
    list.SetVisible(tk::kTrue);
    FrameAt(290, 210);
    EXPECT_NE(Pixel(40, 16), without);  // the group's line is drawn
    EXPECT_EQ(list.MoveItem(), 0);
    FrameAt(80, 31);
    EXPECT_NE(list.MoveItem(), 0);  // the child line hovered

    Press(16, 16);  // the group's mark
    EXPECT_EQ(eo::SelectedControlKey, u"1_ListBoxEx1");
    FrameAt(16, 16);
    Release(16, 16);
    FrameAt(16, 16);
    EXPECT_EQ(list.ListItemTextEx(u"g1"), u"＋ Group");
    EXPECT_EQ(Forms(w).DxForm().Left(), 0);  // the window was not dragged
    // Moved with its window.
    Forms(w).DxForm().SetLeft(50);
    FrameAt(290, 210);
    EXPECT_EQ(list.Left(), 60);
}

// The main window's own messages (the display's input as the headless backend translates it)
// through its window procedure into the hall's handlers and the next UI frame.
class HallMainWindow : public HallPass {
protected:
    void SetUp() override {
        HallPass::SetUp();
        win::SelectBackend(win::BackendKind::Headless);
        frmMain::ResetMainWindowInput();
        win::CreateParams p;
        p.title = u" Wendrel";
        p.width = 1024;
        p.height = 728;
        p.proc = frmMain::MainWindowProc;
        main_ = win::CreateWindow(p);
        ASSERT_NE(main_, 0);
        Mod_Game::MainWindow = main_;
        Mod_Game::ShuttingDown = false;
    }
    void TearDown() override {
        Mod_Game::ShuttingDown = true;
        if (win::IsWindow(main_)) win::DestroyWindow(main_);
        Mod_Game::MainWindow = 0;
        Mod_Game::ShuttingDown = false;
        Mod_Room::ClientState = 0;
        frmMain::ResetMainWindowInput();
        HallPass::TearDown();
    }
    void Button(bool down, int x, int y, win::headless::Modifiers mods = {}, uint32_t time = win::headless::kNextTime) {
        win::headless::InjectMouseButton(main_, win::headless::Button::Left, down, x, y, mods, time);
        win::PumpMessages();
    }
    void ClickAt(int x, int y, uint32_t time = win::headless::kNextTime) {
        Button(true, x, y, {}, time);
        Button(false, x, y, {}, time == win::headless::kNextTime ? time : time + 1);
    }
    win::HWND main_ = 0;
};

TEST_F(HallMainWindow, AClickOnTheWindowReachesThePictureUnderIt) {
    eo::RoomForm = NewWindow(0, 0, 300, 220);
    AddPicture(eo::RoomForm, "/none.png", 20, 20, 30, 30, tk::kTrue, tk::kFalse, u"", u"", 0);
    win::headless::InjectMouseMove(main_, 30, 30);
    win::PumpMessages();
    EXPECT_EQ(eo::MouseX, 30);
    Button(true, 30, 30);
    EXPECT_TRUE(eo::MouseIsDown);
    EXPECT_EQ(eo::SelectedControlKey, u"1_Picture1");
    FrameAt(30, 30);
    EXPECT_TRUE(Events(u"PictureClick").empty());
    Button(false, 30, 30);
    EXPECT_FALSE(eo::MouseIsDown);
    EXPECT_TRUE(eo::MouseClicked);
    FrameAt(30, 30);
    EXPECT_EQ(Events(u"PictureClick"), (std::vector<std::u16string>{u"PictureClick:1,1,30,30"}));
}

TEST_F(HallMainWindow, ModifiersDoubleClicksAndScaledPointsReachTheHandlers) {
    NewWindow(0, 0, 300, 220);
    // The modifier state sums Shift 1, Ctrl 2 and Alt 4 (Alt goes down as a key before the
    // press, as the display sends it); only Shift alone or Ctrl alone is no press of the passes.
    struct ModCase {
        win::headless::Modifiers mods;
        int16_t shift;
    };
    for (const ModCase& c : {ModCase{{true, false, false}, 1}, ModCase{{false, true, false}, 2},
                             ModCase{{true, true, false}, 3}, ModCase{{false, false, true}, 4},
                             ModCase{{true, false, true}, 5}, ModCase{{true, true, true}, 7}}) {
        SCOPED_TRACE(c.shift);
        if (c.mods.alt) win::headless::InjectKey(main_, win::VK_MENU, true, c.mods);
        Button(true, 40, 40, c.mods);
        EXPECT_EQ(eo::MouseShift, c.shift);
        EXPECT_EQ(eo::MouseIsDown, c.shift != 1 && c.shift != 2);
        Button(false, 40, 40, c.mods);
        EXPECT_EQ(eo::MouseShift, c.shift);
        if (c.mods.alt) win::headless::InjectKey(main_, win::VK_MENU, false);
        win::PumpMessages();
        FrameAt(40, 40);
    }
    // Alt let go while another window had the focus is not held any more.
    win::headless::InjectActivate(main_, true);
    win::headless::InjectKey(main_, win::VK_MENU, true, {false, false, true});
    win::headless::InjectActivate(main_, false);
    win::headless::InjectActivate(main_, true);
    Button(true, 40, 40);
    EXPECT_EQ(eo::MouseShift, 0);
    Button(false, 40, 40);
    FrameAt(40, 40);
    // Two clicks close together: the second press is a double click and its release no click.
    ClickAt(50, 50, 100000);
    EXPECT_TRUE(eo::MouseClicked);
    FrameAt(50, 50);
    Button(true, 50, 50, {}, 100100);
    EXPECT_TRUE(eo::MouseDblClicked);
    EXPECT_TRUE(eo::MouseIsDown);
    Button(false, 50, 50, {}, 100150);
    EXPECT_FALSE(eo::MouseClicked);
    FrameAt(50, 50);
    // The pointer is scaled into UI pixels.
    eo::MouseScaleX = 2;
    eo::MouseScaleY = 0.5f;
    win::headless::InjectMouseMove(main_, 100, 100);
    win::PumpMessages();
    EXPECT_EQ(eo::MouseX, 200);
    EXPECT_EQ(eo::MouseY, 50);
}

TEST_F(HallMainWindow, KeysGoToTheFocusedTextBoxAndCloseShowsTheExitPrompt) {
    const int16_t w = NewWindow(0, 0, 300, 220);
    AddTextBoxFromSkin(w, 10, 10, 120, 24, u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 0xFF000000u, 1, 0);
    tk::UI_clsTextBox& box = Forms(w).TextBoxes(1);
    box.setFocus(tk::kTrue);
    // Without a focused box recorded by the forms pass, typing goes nowhere.
    win::headless::InjectText(main_, u"x");
    win::PumpMessages();
    EXPECT_EQ(box.text(), u"");
    eo::FocusFormIndex = w;
    eo::FocusTextBoxIndex = 1;
    win::headless::InjectText(main_, u"ab牌");
    win::headless::InjectKey(main_, win::VK_BACK, true);
    win::headless::InjectKey(main_, win::VK_BACK, false);
    win::PumpMessages();
    EXPECT_EQ(box.text(), u"ab");

    // The close request: kept open; in the hall the exit prompt comes up once.
    eo::ExitQueryForm = NewWindow(300, 200, 200, 120);
    Forms(eo::ExitQueryForm).DxForm().SetVisible(tk::kFalse);
    win::headless::InjectClose(main_);
    win::PumpMessages();
    EXPECT_TRUE(win::IsWindow(main_));
    EXPECT_EQ(Forms(eo::ExitQueryForm).DxForm().Visible(), 0);  // not in the hall
    Mod_Room::ClientState = 2;
    win::headless::InjectClose(main_);
    win::PumpMessages();
    EXPECT_TRUE(win::IsWindow(main_));
    EXPECT_NE(Forms(eo::ExitQueryForm).DxForm().Visible(), 0);
    EXPECT_EQ(Forms(eo::ExitQueryForm).DxForm().Tag(), u"ExitRoom");
    EXPECT_EQ(eo::SelectedControlKey, u"Form" + platform::text::FromUtf8(std::to_string(eo::ExitQueryForm)));
    // While the program shuts down the window closes.
    Mod_Game::ShuttingDown = true;
    win::headless::InjectClose(main_);
    win::PumpMessages();
    EXPECT_FALSE(win::IsWindow(main_));
}

}  // namespace
