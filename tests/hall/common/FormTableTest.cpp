// The forms table: numbering, drawing order, recreation, and where each adder puts its control.
#include <gtest/gtest.h>

#include "client/Mod_Form.h"
#include "tests/TestPaths.h"
#include "tests/toolkit/controls/ControlsFixture.h"

namespace {

using namespace Mod_Form;

// The forms table is global and outlives a test, so it is emptied on both sides of each one. The
// order matters: the base fixture is set up before the table is touched, and the table lets go of
// its controls before the base fixture is torn down.
class FormTable : public toolkit::test::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        InitFormTable();
    }
    void TearDown() override {
        InitFormTable();
        ControlsFixture::TearDown();
    }
    // A window made with number 0 is appended, so FormCount() is its number afterwards. It is
    // moved before the caller adds controls, because the adders work out a control's place from
    // the window's position.
    static int16_t NewWindow(int32_t left, int32_t top) {
        CreateForm(FrameFiles{}, 0);
        Forms(FormCount()).DxForm().SetLeft(left);
        Forms(FormCount()).DxForm().SetTop(top);
        return FormCount();
    }
};

TEST_F(FormTable, NumbersOrderAndRecreation) {
    EXPECT_EQ(FormCount(), 0);
    EXPECT_TRUE(FormOrder().empty());
    // Entry 0 can be reached even when no window exists. An empty array has upper bound 0, since
    // slot 0 is there but unused; an array number outside the known ones gives -1 instead.
    for (int16_t a = kButtons; a <= kSliders; ++a) EXPECT_EQ(Forms(0).ArrayUBound(a), 0) << a;
    EXPECT_EQ(Forms(0).ArrayUBound(17), -1);
    for (int i = 0; i < 3; ++i) CreateForm(FrameFiles{}, 0);
    EXPECT_EQ(FormCount(), 3);
    EXPECT_EQ(FormOrder(), (std::vector<int16_t>{1, 2, 3}));
    for (int w = 1; w <= 3; ++w) {
        EXPECT_EQ(Forms(w).LayoutLeft, 99999);
        EXPECT_EQ(Forms(w).LayoutTop, 99999);
        EXPECT_EQ(Forms(w).DxForm().Active(), toolkit::kTrue);
    }
    // Two buttons give window 2 something to lose when it is recreated below.
    AddButton(2, u"ctl", u"Btn", u"a", 0, 0, toolkit::kTrue, u"", 0, 0, u"", toolkit::kFalse);
    AddButton(2, u"ctl", u"Btn", u"b", 0, 0, toolkit::kTrue, u"", 0, 0, u"", toolkit::kFalse);
    EXPECT_EQ(Forms(2).Buttons.UBound(), 2);
    EXPECT_FALSE(Forms(2).Buttons.Holds(0));  // slot 0 stays empty
    EXPECT_EQ(Forms(2).Buttons(2).caption(), u"b");
    // A marker value: recreation empties the control arrays but leaves the design position alone.
    Forms(2).DesignLeft = 17;
    // A number in use rebuilds that window in place, so the count, the drawing order and the
    // numbers of the other windows do not change.
    CreateForm(FrameFiles{}, 2);
    EXPECT_EQ(FormCount(), 3);
    EXPECT_EQ(FormOrder(), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(Forms(2).Buttons.UBound(), 0);
    EXPECT_EQ(Forms(2).DesignLeft, 17);
    // Number 9 is neither 0 nor an existing window, so it is refused rather than growing the
    // table. Reading one past the last window, or a control that was never added, raises the same
    // error type.
    EXPECT_THROW(CreateForm(FrameFiles{}, 9), platform::sys::VbError);
    EXPECT_THROW(Forms(4), platform::sys::VbError);
    EXPECT_THROW(Forms(1).Buttons(1), platform::sys::VbError);
    InitFormTable();
    EXPECT_EQ(FormCount(), 0);
    EXPECT_TRUE(FormOrder().empty());
    EXPECT_EQ(Menus().UBound(), 0);
}

TEST_F(FormTable, AddersPlaceControlsRelativeToTheWindow) {
    // With the window at (100, 50), the label added at (10, 20) must end at (110, 70); the other
    // controls in this test follow the same sum.
    const int16_t w = NewWindow(100, 50);
    AddLabel(w, u"x", 10, 20, 0xFFFFFFFFu, u"宋体", 12, 80, 16, toolkit::kTrue, 8, toolkit::kFalse, toolkit::kFalse);
    EXPECT_EQ(Forms(w).Labels(1).Left(), 110);
    EXPECT_EQ(Forms(w).Labels(1).Top(), 70);
    EXPECT_EQ(Forms(w).Labels(1).Style(), 8);

    AddButton(w, u"ctl", u"Btn", u"", 1, 2, toolkit::kTrue, u"", 0, 0, u"", toolkit::kFalse);
    // This reference is still read after the second button is added, so the array must not move
    // its controls when it grows.
    const auto& plain = Forms(w).Buttons(1);
    AddButton(w, u"ctl", u"Btn", u"ok", 1, 2, toolkit::kTrue, u"宋体", 16, 0xFF112233u, u"tip", toolkit::kTrue);
    const auto& styled = Forms(w).Buttons(2);
    EXPECT_EQ(plain.Left(), 101);
    EXPECT_TRUE(plain.tooltiptext().empty());
    EXPECT_TRUE(plain.caption().empty());
    EXPECT_NE(plain.fontSize(), 16);
    EXPECT_EQ(styled.tooltiptext(), u"tip");
    EXPECT_EQ(styled.fontSize(), 16);
    EXPECT_EQ(styled.fontcolor(), 0xFF112233u);
    EXPECT_EQ(styled.caption(), u"ok");

    // The control made here goes into Sliders, and ScrollBars stays empty. Code looking for it by
    // number has to use the Sliders array.
    AddScrollBar(w, 5, 6, 70, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
    EXPECT_EQ(Forms(w).Sliders.UBound(), 1);
    EXPECT_EQ(Forms(w).ScrollBars.UBound(), 0);
    EXPECT_EQ(Forms(w).Sliders(1).Left(), 105);
    EXPECT_EQ(Forms(w).Sliders(1).width(), 70);

    // Neither the text colour nor the border is passed in; both values checked below are set
    // without the caller's help.
    AddProgressBar(w, 3, 4, u"ctl", u"Fill");
    EXPECT_EQ(Forms(w).ProgressBars(1).Left(), 103);
    EXPECT_EQ(Forms(w).ProgressBars(1).TextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Forms(w).ProgressBars(1).Border(), toolkit::kFalse);

    AddLouver(w, 2, 3, 50, 20, toolkit::kFalse, 0xFF000000u, u"宋体", 12, toolkit::kTrue, toolkit::kFalse, 0);
    EXPECT_EQ(Forms(w).Louvers(1).Left(), 102);
    EXPECT_EQ(Forms(w).Louvers(1).Top(), 53);

    const toolkit::TextureRef t = Texture(SolidBitmap(8, 8, 0xFF00FF00u));
    // Each list holds three entries. The call passing 5 adds nothing, so the upper bound stays 0;
    // the call passing 3 adds one animation, which starts hidden.
    AddEngineAnimation(w, {t, t, t}, 0, 0, {8, 8, 8}, {8, 8, 8}, 5, 100, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Forms(w).Animations.UBound(), 0);
    AddEngineAnimation(w, {t, t, t}, 4, 4, {8, 8, 8}, {8, 8, 8}, 3, 100, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Forms(w).Animations.UBound(), 1);
    EXPECT_EQ(Forms(w).Animations(1).Visible(), toolkit::kFalse);
}

TEST_F(FormTable, ListsPicturesAndCombosTakeTheirOwnArrays) {
    const int16_t w = NewWindow(100, 50);
    AddListBox(w, 10, 20, 150, 90, u"ctl", u"Up", u"Down", u"Thumb", u"Slot", u"Panel", u"", u"", 0);
    ASSERT_EQ(Forms(w).ListBoxes.UBound(), 1);
    EXPECT_FALSE(Forms(w).ListBoxes.Holds(0));
    EXPECT_EQ(Forms(w).ListBoxes(1).Left(), 110);
    EXPECT_EQ(Forms(w).ListBoxes(1).Top(), 70);
    EXPECT_EQ(Forms(w).ListBoxes(1).width(), 150);
    EXPECT_EQ(Forms(w).ListBoxes(1).BackGroundName(), u"Panel");

    AddComboBox(w, 5, 6, 120, u"ctl", u"Combo", u"Btn", u"Up", u"Down", u"Thumb", u"Slot", u"Panel", toolkit::kFalse);
    ASSERT_EQ(Forms(w).ComboBoxes.UBound(), 1);
    EXPECT_EQ(Forms(w).ComboBoxes(1).Left(), 105);
    EXPECT_EQ(Forms(w).ComboBoxes(1).Top(), 56);
    EXPECT_EQ(Forms(w).ComboBoxes(1).width(), 120);
    EXPECT_EQ(Forms(w).ComboBoxes(1).Visible(), toolkit::kFalse);

    // A file picture and a texture picture: both keep their place relative to the window and
    // their size as the original ones; the texture picture holds the texture it was given.
    const std::string file = std::string(QX_TEST_DATA_DIR) + "/form.png";
    // The place is kept twice: Left is 100 + 7 = 107 on the screen, while OriginalLeft stays 7,
    // relative to the window.
    AddPicture(w, file, 7, 8, 30, 20, toolkit::kTrue, toolkit::kTrue, u"tip", u"goods", 1234);
    const toolkit::TextureRef t = Texture(SolidBitmap(8, 8, 0xFF00FF00u));
    AddPictureFromTexture(w, t, 2, 3, 8, 6, toolkit::kFalse, toolkit::kFalse, u"", u"", 0);
    // The picture still takes slot 3 and its given size when the file can't be found, so the
    // numbers of pictures added after it would not shift.
    AddPicture(w, std::string(QX_TEST_DATA_DIR) + "/missing.png", 0, 0, 4, 4, toolkit::kTrue, toolkit::kFalse, u"",
               u"", 0);
    ASSERT_EQ(Forms(w).Pictures.UBound(), 3);
    const toolkit::UI_clsPicture& p = Forms(w).Pictures(1);
    EXPECT_EQ(p.Left(), 107);
    EXPECT_EQ(p.Top(), 58);
    EXPECT_EQ(p.width(), 30);
    EXPECT_EQ(p.OriginalLeft(), 7);
    EXPECT_EQ(p.OriginalTop(), 8);
    EXPECT_EQ(p.OriginalWidth(), 30);
    EXPECT_EQ(p.OriginalHeight(), 20);
    EXPECT_EQ(p.canmove(), toolkit::kTrue);
    EXPECT_EQ(p.tooltiptext(), u"tip");
    EXPECT_EQ(p.text(), u"goods");
    EXPECT_EQ(p.Goods_ID(), 1234);
    EXPECT_EQ(p.PicturePath(), file);
    EXPECT_TRUE(p.Texture());
    const toolkit::UI_clsPicture& q = Forms(w).Pictures(2);
    EXPECT_EQ(q.Left(), 102);
    EXPECT_EQ(q.OriginalHeight(), 6);
    // Comparing the pointers shows that the picture shares the caller's texture and did not make a
    // copy.
    EXPECT_EQ(q.Texture().get(), t.get());
    EXPECT_EQ(q.canmove(), toolkit::kFalse);  // the texture loader's True is replaced
    EXPECT_EQ(q.Visible(), toolkit::kFalse);
    EXPECT_FALSE(Forms(w).Pictures(3).Texture());  // a missing file: a picture without an image
    EXPECT_EQ(Forms(w).Pictures(3).width(), 4);

    // A tree view and a grouped list: placed, sized, and given the adders' settings.
    AddTreeView(w, 20, 30, 120, 90, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
    ASSERT_EQ(Forms(w).TreeViews.UBound(), 1);
    EXPECT_FALSE(Forms(w).TreeViews.Holds(0));
    const toolkit::UI_clsTreeView& tree = Forms(w).TreeViews(1);
    EXPECT_EQ(tree.Left(), 120);
    EXPECT_EQ(tree.Top(), 80);
    EXPECT_EQ(tree.width(), 120);
    EXPECT_EQ(tree.height(), 90);
    // The row height of 20 and the indent of 10 come from the adder, as no argument carries them;
    // the grouled list's font size 9 and its constant selection below are set the same way.
    EXPECT_EQ(tree.iRow_Height(), 20);
    EXPECT_EQ(tree.iDistance_Shrink(), 10);
    EXPECT_EQ(tree.SkinName(), u"ctl");
    AddListBoxEx(w, 5, 6, 150, 80, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
    ASSERT_EQ(Forms(w).ListBoxExs.UBound(), 1);
    const toolkit::UI_clsListBoxEx& grouped = Forms(w).ListBoxExs(1);
    EXPECT_EQ(grouped.Left(), 105);
    EXPECT_EQ(grouped.Top(), 56);
    EXPECT_EQ(grouped.width(), 150);
    EXPECT_EQ(grouped.height(), 80);
    EXPECT_EQ(grouped.fontSize(), 9);
    EXPECT_EQ(grouped.AlwaysSelect(), toolkit::kTrue);
    EXPECT_EQ(grouped.SkinName(), u"ctl");
    EXPECT_EQ(Forms(w).ListViews.UBound(), 0);  // no adder fills it

    // Recreating the window releases them all.
    CreateForm(FrameFiles{}, w);
    // These are the five arrays filled above. The references taken to their controls must not be
    // used past the recreation.
    for (int16_t a : {kListBoxes, kPictures, kComboBoxes, kTreeViews, kListBoxExs})
        EXPECT_EQ(Forms(w).ArrayUBound(a), 0) << a;
}

TEST_F(FormTable, APositionOutsideTheControlsTypeFailsAfterTheArrayGrew) {
    // A tree view takes 16-bit positions: the window's left plus x past 32767 is error 6, and the
    // control stays made as far as it got, as with any adder that fails midway.
    const int16_t w = NewWindow(32760, 0);
    // A plain try block is used because the error's number is checked as well as its type.
    try {
        AddTreeView(w, 10, 0, 80, 60, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
        ADD_FAILURE() << "no error";
    } catch (const platform::sys::VbError& e) {
        EXPECT_EQ(e.Number(), platform::sys::err::kOverflow);
    }
    // The array grows before the position is set, so the failed tree view keeps slot 1 and the
    // next one lands in slot 2.
    EXPECT_EQ(Forms(w).TreeViews.UBound(), 1);
    // 32760 + 7 = 32767 is the largest position that fits; the x of 10 above gave 32770.
    AddTreeView(w, 7, 0, 80, 60, u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
    EXPECT_EQ(Forms(w).TreeViews(2).Left(), 32767);
    // A grouped list takes 32-bit ones.
    const int16_t far = NewWindow(2147480000, 0);
    // 2147480000 + 10000 passes the 32-bit limit of 2147483647, and again the control made before
    // the failure stays in the array.
    EXPECT_THROW(AddListBoxEx(far, 10000, 0, 80, 60, u"ctl", u"Up", u"Down", u"Thumb", u"Slot"),
                 platform::sys::VbError);
    EXPECT_EQ(Forms(far).ListBoxExs.UBound(), 1);
}

}  // namespace
