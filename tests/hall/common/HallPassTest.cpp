// The hall's UI frame over scripted mouse frames (headless): which window is active, the
// screen-level entry, a held press, a menu key, a click on a transparent pixel, the bring to
// front, picture clicks, the edge release, a window dragged with its controls, two combo
// boxes, and a screen progress bar of value 0.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>

#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FormPass.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/frmMain.h"
#include "tests/hall/common/HallSetFixture.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;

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

}  // namespace
