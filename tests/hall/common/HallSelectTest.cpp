// What a press hits (headless): the order of the control kinds, inclusive edges, hidden
// windows and controls, controls outside their window, a window's own area and the press it
// records, pop-up menus, the modal message box, the bottom window; and how the keys read back.
#include <gtest/gtest.h>

#include "hall/Mod_FunctionSelect.h"
#include "hall/frmMain.h"
#include "platform/text/TextCodec.h"
#include "tests/hall/common/HallSetFixture.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;

// Lays out windows and controls by hand at known screen positions and checks what a point or a
// press hits there. Windows count from 1 in a table emptied for each case, so the expected keys
// can be written out as "1_Button3" or "Form2". Some cases ask TheSelect, SelectMenu or
// IsSelectMsgBox directly; others go through frmMain's mouse handlers and read the outcome from
// the shared state in Mod_EngineOper. GetFormIndex, tested without the fixture, takes such keys
// apart again.
class HallSelect : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        // With both scales at 1, a press at x 100 is recorded as MouseX 100, so the cases can use
        // plain screen coordinates.
        eo::MouseScaleX = eo::MouseScaleY = 1;
        // Cleared before and after a case, because a window number left here would point into a
        // table that has since been rebuilt.
        Mod_Function::MsgBoxForm = 0;
    }
    void TearDown() override {
        Mod_Function::MsgBoxForm = 0;
        HallSetFixture::TearDown();
    }
    // The new window is the last in the table, so its number is FormCount() straight after
    // CreateForm. The first window of a case is therefore 1, and a later one lies above the
    // earlier ones.
    static int16_t NewWindow(int x, int y, int w, int h) {
        CreateForm(FrameFiles{}, 0);
        tk::UI_clsForm& form = Forms(FormCount()).DxForm();
        form.CreateFromSkin(u"ctl", u"Frame", w, h);
        form.SetLeft(x);
        form.SetTop(y);
        form.SetVisible(tk::kTrue);
        return FormCount();
    }
    // Positions are screen coordinates, not offsets from the window. The casts take their type
    // from the matching getter, so one helper serves control classes whose properties differ in
    // type.
    template <class C>
    static C& Place(C& c, int l, int t, int w, int h, bool shown = true) {
        c.SetLeft(static_cast<decltype(c.Left())>(l));
        c.SetTop(static_cast<decltype(c.Top())>(t));
        c.Setwidth(static_cast<decltype(c.width())>(w));
        c.Setheight(static_cast<decltype(c.height())>(h));
        c.SetVisible(shown ? tk::kTrue : tk::kFalse);
        return c;
    }
    static std::string Select(int x, int y) {
        return platform::text::ToUtf8(Mod_Function::TheSelect(static_cast<float>(x), static_cast<float>(y)));
    }
};

// The kind is written only when digits follow it: "5_Button" leaves "x", but "9_Label40000" gives
// "Label" although its index is refused. 40000 does not fit an int16_t (at most 32767), so that
// number's output stays as it was while the other parts are still read.
TEST(HallSelectionKey, KeysSplitIntoWindowKindAndIndexLeavingUnfilledOutputs) {
    struct Case {
        const char16_t* key;
        int16_t window, index;
        const char16_t* kind;
    };
    // Unfilled outputs keep 7, 8, "x".
    const Case cases[] = {
        {u"3_Button12", 3, 12, u"Button"}, {u"Form7", 7, 8, u"x"},         {u"Menu2", 7, 8, u"x"},
        {u"", 7, 8, u"x"},                 {u"5_", 5, 8, u"x"},             {u"5_Button", 5, 8, u"x"},
        {u"12_Picture3", 12, 3, u"Picture"}, {u"Form", 0, 8, u"x"},         {u"Form40000", 7, 8, u"x"},
        {u"9_Label40000", 9, 8, u"Label"}, {u"40000_Text2", 7, 2, u"Text"}, {u"x", 7, 8, u"x"},
    };
    for (const Case& c : cases) {
        // Set again for each key, so that a value parsed from the key before cannot pass for this
        // one's result.
        int16_t window = 7, index = 8;
        std::u16string kind = u"x";
        Mod_Function::GetFormIndex(c.key, window, index, kind);
        const std::string k = platform::text::ToUtf8(c.key);
        EXPECT_EQ(window, c.window) << k;
        EXPECT_EQ(index, c.index) << k;
        EXPECT_EQ(kind, c.kind) << k;
    }
}

TEST_F(HallSelect, ControlsAreFoundByKindOrderThenIndexWithBothEdgesInside) {
    // The window covers x 100 to 400 and y 100 to 300, edges included. That is why 401,150 hits
    // nothing.
    const int16_t w = NewWindow(100, 100, 300, 200);
    FormRecord& f = Forms(w);
    // Covers 110 to 150 by 110 to 130: the corner 150,130 still belongs to it, while 151,130 falls
    // through to the window.
    Place(f.ComboBoxes.Grow(), 110, 110, 40, 20);
    Place(f.Buttons.Grow(), 110, 110, 40, 20);           // under the combo box
    // A hidden control is passed over but keeps its index, so the visible button in the same place
    // answers as number 3.
    Place(f.Buttons.Grow(), 200, 110, 40, 20, false);    // hidden
    Place(f.Buttons.Grow(), 200, 110, 40, 20);           // found in its place
    Place(f.Pictures.Grow(), 250, 150, 30, 30);
    Place(f.Labels.Grow(), 250, 150, 30, 30);           // under the picture
    Place(f.Labels.Grow(), 150, 250, 20, 10);
    Place(f.Labels.Grow(), 150, 250, 20, 10);           // the lower index wins
    // It lies wholly to the right of the window's edge at 400 and is still found, so a control's
    // hit area is not clipped to its window.
    Place(f.ListBoxes.Grow(), 500, 100, 50, 50);        // outside its window
    Place(f.Animations.Grow(), 110, 200, 16, 16);
    struct Case {
        int x, y;
        const char* key;
    };
    const Case cases[] = {
        {120, 115, "1_ComboBox1"}, {150, 130, "1_ComboBox1"},  // right and bottom edge
        {151, 130, "Form1"},       {210, 120, "1_Button3"},   {240, 130, "1_Button3"},
        {260, 160, "1_Picture1"},  {280, 180, "1_Picture1"},  {160, 255, "1_Label2"},
        {520, 120, "1_ListBox1"},  {550, 150, "1_ListBox1"},  {551, 150, ""},
        {126, 216, "1_Animation1"}, {300, 250, "Form1"},      {401, 150, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Select(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F(HallSelect, HiddenWindowsAreSkippedAndTheTopmostAnswers) {
    const int16_t low = NewWindow(0, 0, 200, 200), high = NewWindow(100, 100, 200, 200);
    Place(Forms(low).Buttons.Grow(), 150, 150, 20, 20);
    Place(Forms(high).Buttons.Grow(), 250, 250, 20, 20);
    // The upper window has no control at this point, yet its own area answers before the controls
    // of the window below are looked at.
    EXPECT_EQ(Select(160, 160), "Form2");  // the upper window covers the lower one's button
    EXPECT_EQ(Select(20, 20), "Form1");
    EXPECT_EQ(Select(260, 260), "2_Button1");
    Forms(high).DxForm().SetVisible(tk::kFalse);
    EXPECT_EQ(Select(160, 160), "1_Button1");
    // Hiding a window takes its controls with it, and 260,260 is outside the lower window, which
    // ends at 200.
    EXPECT_EQ(Select(260, 260), "");
    Forms(low).DxForm().SetVisible(tk::kFalse);
    EXPECT_EQ(Select(20, 20), "");
}

TEST_F(HallSelect, APressSetsThePressedWindowOnlyForAWindowsOwnArea) {
    const int16_t w = NewWindow(10, 10, 200, 150);
    Place(Forms(w).Buttons.Grow(), 20, 20, 40, 20);
    struct Case {
        int x, y;
        const char* key;
        int16_t pressForm;
    };
    // The window's own area comes between the two others, so the last row also shows that a press
    // on nothing sets PressForm back to -1.
    const Case cases[] = {{30, 30, "1_Button1", -1}, {100, 100, "Form1", w}, {300, 300, "", -1}};
    for (const Case& c : cases) {
        frmMain::Form_MouseDown(1, 0, static_cast<float>(c.x), static_cast<float>(c.y));
        EXPECT_EQ(platform::text::ToUtf8(eo::SelectedControlKey), c.key) << c.x;
        EXPECT_EQ(eo::PressForm, c.pressForm) << c.x;
        // The button counts as down even when the press hit nothing.
        EXPECT_TRUE(eo::MouseIsDown);
        frmMain::Form_MouseUp(1, 0, static_cast<float>(c.x), static_cast<float>(c.y));
        frmMain::Form_Click();
    }
}

TEST_F(HallSelect, AnOpenMenuTakesThePressAndAnyOtherPressClosesEveryMenu) {
    NewWindow(0, 0, 400, 300);
    // Hidden, but still menu 1, which makes the visible one "Menu2".
    tk::UI_clsMenu& hidden = Place(Menus().Grow(), 10, 10, 100, 100, false);
    tk::UI_clsMenu& shown = Place(Menus().Grow(), 50, 50, 100, 100);
    EXPECT_EQ(Mod_Function::SelectMenu(60, 60), u"Menu2");
    EXPECT_EQ(Mod_Function::SelectMenu(20, 20), u"");  // only the hidden menu is there
    // The corner at 50 + 100 belongs to the menu, as edges do for controls.
    EXPECT_EQ(Mod_Function::SelectMenu(150, 150), u"Menu2");
    frmMain::Form_MouseDown(1, 0, 60, 60);
    EXPECT_EQ(eo::SelectedControlKey, u"Menu2");
    EXPECT_TRUE(shown.Visible());
    frmMain::Form_MouseUp(1, 0, 60, 60);
    frmMain::Form_MouseDown(1, 0, 200, 200);
    EXPECT_EQ(eo::SelectedControlKey, u"Form1");
    EXPECT_FALSE(shown.Visible());
    EXPECT_FALSE(hidden.Visible());
}

TEST_F(HallSelect, ShiftOrCtrlAlonePressesNothing) {
    NewWindow(0, 0, 400, 300);
    struct Case {
        int16_t shift;
        bool pressed;
    };
    // Only the exact values 1 and 2 are ignored; 3, both bits together, presses like 0 or 4.
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}, Case{0, true}}) {
        // These start values are ones a press would replace, so finding them unchanged proves that
        // an ignored press did not touch them.
        eo::SelectedControlKey = u"before";
        eo::PressForm = 5;
        eo::FocusFormIndex = eo::FocusTextBoxIndex = 3;
        frmMain::Form_MouseDown(1, c.shift, 100, 50);
        EXPECT_EQ(eo::MouseIsDown, c.pressed) << c.shift;
        EXPECT_EQ(eo::SelectedControlKey, c.pressed ? u"Form1" : u"before") << c.shift;
        EXPECT_EQ(eo::PressForm, c.pressed ? 1 : 5) << c.shift;
        // The focus is dropped and the mouse position stored even for a press that is otherwise
        // ignored.
        EXPECT_EQ(eo::FocusFormIndex, 0);
        EXPECT_EQ(eo::MouseX, 100);
        frmMain::Form_MouseUp(1, 0, 100, 50);
    }
}

TEST_F(HallSelect, TheMessageBoxAndTheBottomWindow) {
    const int16_t hall = NewWindow(0, 0, 400, 300), box = NewWindow(100, 100, 50, 40);
    // No message box is set yet, so even 120,120, inside the second window, does not count.
    for (int x : {0, 100, 120, 500}) EXPECT_FALSE(Mod_Function::IsSelectMsgBox(x, 120)) << x;
    Mod_Function::MsgBoxForm = box;
    Forms(box).DxForm().SetVisible(tk::kFalse);  // not looked at
    EXPECT_TRUE(Mod_Function::IsSelectMsgBox(100, 100));
    EXPECT_TRUE(Mod_Function::IsSelectMsgBox(150, 140));
    // The box covers 100 to 150 by 100 to 140, so x 151 is the first column outside.
    EXPECT_FALSE(Mod_Function::IsSelectMsgBox(151, 140));
    eo::RoomForm = hall;
    // The bottom window is the one whose number is in RoomForm; 0 does not count as one.
    EXPECT_TRUE(Mod_Function::IsFormBottom(hall));
    EXPECT_FALSE(Mod_Function::IsFormBottom(box));
    EXPECT_FALSE(Mod_Function::IsFormBottom(0));
}

}  // namespace
