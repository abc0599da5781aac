// Moving a window with its controls: every kind of control shifted by the distance the window
// really moved, the sliders left in place, nothing for window 0 or the present place, and the
// overflow of a 16-bit control reaching the caller.
#include <gtest/gtest.h>

#include "client/clsInterFace.h"
#include "tests/hall/common/HallSetFixture.h"
#include "toolkit/core/UI_SharedState.h"

namespace {

using namespace Mod_Form;
namespace tk = toolkit;

// Fixture whose Window() gives the tests one known starting layout, so that a control's expected
// place is its start plus the distance moved. The UI offset is shared state outside the fixture
// and has to be zero again when a test ends.
class InterFaceMove : public hall_test::HallSetFixture {
protected:
    // Covers a ControlMove that throws before the test body can clear its offset; otherwise later
    // tests would start with a shifted window position.
    void TearDown() override {
        tk::UI().UIOffsetX = tk::UI().UIOffsetY = 0;
        HallSetFixture::TearDown();
    }
    // A window at (100, 40) with one control of several kinds and a slider.
    static int16_t Window() {
        // The new form takes the highest index, so the count read right after creation is its
        // window number.
        CreateForm(FrameFiles{}, 0);
        const int16_t w = FormCount();
        FormRecord& f = Forms(w);
        f.DxForm().SetLeft(100);
        f.DxForm().SetTop(40);
        // A marker no test moves to: if it is still there afterwards, the move never wrote the
        // layout position.
        f.LayoutLeft = 99999;
        // Grow() hands back the element it appended, and that first element is then reached with
        // index 1. The fractions here and on the label show that these positions are not cut to
        // whole numbers.
        f.Buttons.Grow().SetLeft(100.5f);
        f.Buttons(1).SetTop(40);
        f.Labels.Grow().SetLeft(110.25f);
        f.Labels(1).SetTop(50);
        f.ListBoxes.Grow().SetLeft(120);
        f.ListBoxes(1).SetTop(60);
        f.Louvers.Grow().SetLeft(130);
        f.Louvers(1).SetTop(70);
        f.CmdFormats.Grow().SetLeft(140);
        f.CmdFormats(1).SetTop(80);
        f.Animations.Grow().SetLeft(150);
        f.Animations(1).SetTop(90);
        f.Sliders.Grow().SetLeft(160);
        f.Sliders(1).SetTop(100);
        return w;
    }
};

TEST_F(InterFaceMove, ControlsFollowTheWindowAndSlidersStay) {
    struct Case {
        const char* name;
        float offsetX;
        int32_t alignment;
        double left, top;
        int32_t expectLeft, expectTop;  // the window read back
    };
    // Offset 20 with alignment 0 adds it; alignment 4 adds half of it.
    const Case cases[] = {
        {"plain", 0, 0, 300, 140, 300, 140},
        {"offset added", 20, 0, 300, 140, 320, 140},
        {"half offset", 20, 4, 300, 140, 310, 140},
        {"fraction rounds", 0, 0, 299.5, 140.5, 300, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty form table, so the distances are counted from (100, 40)
        // and not from where the previous case left its window.
        InitFormTable();
        const int16_t w = Window();
        FormRecord& f = Forms(w);
        f.DxForm().SetAlignment(c.alignment);
        // Set only after Window() has placed everything, and cleared before the results are read,
        // so that the offset acts on the move alone.
        tk::UI().UIOffsetX = c.offsetX;
        InterFace().ControlMove(w, c.left, c.top);
        tk::UI().UIOffsetX = 0;
        ASSERT_EQ(f.DxForm().Left(), c.expectLeft);
        ASSERT_EQ(f.DxForm().Top(), c.expectTop);
        EXPECT_EQ(f.LayoutLeft, c.expectLeft);
        EXPECT_EQ(f.LayoutTop, c.expectTop);
        // The distance comes from the position read back, not from the one requested. In the
        // rounding case 299.5 becomes 300 and 140.5 becomes 140 (halves go to the even number), so
        // dx is 200 and the button ends at 300.5, not at 300.
        const int32_t dx = c.expectLeft - 100, dy = c.expectTop - 40;
        EXPECT_FLOAT_EQ(f.Buttons(1).Left(), 100.5f + dx);
        EXPECT_FLOAT_EQ(f.Buttons(1).Top(), 40.0f + dy);
        EXPECT_FLOAT_EQ(f.Labels(1).Left(), 110.25f + dx);
        EXPECT_EQ(f.ListBoxes(1).Left(), 120 + dx);
        EXPECT_EQ(f.ListBoxes(1).Top(), 60 + dy);
        EXPECT_EQ(f.Louvers(1).Left(), 130 + dx);
        EXPECT_EQ(f.CmdFormats(1).Left(), 140 + dx);
        EXPECT_EQ(f.CmdFormats(1).Top(), 80 + dy);
        EXPECT_FLOAT_EQ(f.Animations(1).Top(), 90.0f + dy);
        EXPECT_EQ(f.Sliders(1).Left(), 160);
        EXPECT_EQ(f.Sliders(1).Top(), 100);
    }
}

TEST_F(InterFaceMove, WindowZeroOrThePresentPlaceChangesNothing) {
    const int16_t w = Window();
    FormRecord& f = Forms(w);
    // The first pair asks for a real move but names window 0; the second names the real window but
    // its present place.
    for (auto [window, left, top] : {std::tuple{0.0, 300.0, 140.0}, std::tuple{double(w), 100.0, 40.0}}) {
        InterFace().ControlMove(window, left, top);
        EXPECT_EQ(f.DxForm().Left(), 100);
        EXPECT_EQ(f.LayoutLeft, 99999);
        EXPECT_FLOAT_EQ(f.Buttons(1).Left(), 100.5f);
    }
}

TEST_F(InterFaceMove, AWindowWithoutControlsMovesAlone) {
    CreateForm(FrameFiles{}, 0);
    const int16_t w = FormCount();
    InterFace().ControlMove(w, 12, 34);
    EXPECT_EQ(Forms(w).DxForm().Left(), 12);
    EXPECT_EQ(Forms(w).LayoutTop, 34);
}

TEST_F(InterFaceMove, ErrorsReachTheCaller) {
    struct Case {
        const char* name;
        double window, left, top;
        int number;
    };
    const int16_t w = Window();
    // Moving the window from 100 to 1100 shifts this control by 1000, and 32000 + 1000 = 33000 is
    // above the 16-bit limit of 32767.
    Forms(w).CmdFormats(1).SetLeft(32000);
    const Case cases[] = {
        {"no such window", double(w + 5), 1, 1, platform::sys::err::kSubscript},
        {"command panel past 16 bits", double(w), 1100, 40, platform::sys::err::kOverflow},
        {"window number past 16 bits", 40000, 1, 1, platform::sys::err::kOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reaching the line after this call means that nothing was thrown, which is itself a
            // failure.
            InterFace().ControlMove(c.window, c.left, c.top);
            ADD_FAILURE() << "no error";
        } catch (const platform::sys::VbError& e) {
            EXPECT_EQ(e.Number(), c.number);
        }
    }
}

}  // namespace
