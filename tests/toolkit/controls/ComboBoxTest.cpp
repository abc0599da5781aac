// The combo box: opening and closing by clicks and presses, choosing a row, clicks on the list's
// scroll bar, the layout of its parts, choosing by index, removing the shown row, the border of
// a combo not made from a skin, the hover frame of a skinned one, and refused source sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsComboBox.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsScrollBar.h"

namespace toolkit::test {
namespace {

// MakeEx and MakeSkinned put a combo at the same place, (30, 20), so a test that shows both has to
// move one aside. Poll and Draw are separate passes: hover and open state set by a Poll stays as
// it is for the Draw calls after it.
class ComboBoxTest : public ControlsFixture {
protected:
    // A 100 x 20 frame at (30, 20) with a 16 x 16 button; the list below at (30, 40), 98 wide,
    // 140 high, rows 15 high.
    void MakeEx(UI_clsComboBox& c) {
        // These two bitmaps stay owned by this method and are freed after CreateEx, while the ones
        // handed to Texture() are freed there and must not be unloaded again.
        FIBITMAP* bar = SolidBitmap(12, 12, 0xFF808080u);
        FIBITMAP* thumb = SolidBitmap(12, 20, 0xFF404040u);
        c.CreateEx(Texture(SolidBitmap(100, 20, 0xFF2080C0u)), Texture(SolidBitmap(16, 16, 0xFFC08020u)), bar, bar, thumb,
                   bar);
        FreeImage_Unload(bar);
        FreeImage_Unload(thumb);
        c.SetLeft(30);
        c.SetTop(20);
    }
    void MakeSkinned(UI_clsComboBox& c) {
        c.CreateFromSkin(u"ctl", u"Combo", u"Btn", u"Up", u"Down", u"Thumb", u"Slot", u"Panel", 120);
        c.SetLeft(30);
        c.SetTop(20);
    }
    // The position and flags come from the arguments and the frame's own mouse input is ignored,
    // so a step needs no mouse moves. The press flag comes before the click flag: 1, 0 is a press
    // and 0, 1 is a click.
    int32_t Poll(UI_clsComboBox& c, int x, int y, int16_t down, int16_t click) {
        int32_t code = 0;
        Frame([&](const MouseInput&) { code = c.MouseIn(x, y, down, click); });
        return code;
    }
    void Draw(UI_clsComboBox& c) {
        Frame([&](const MouseInput&) { c.Render(); });
    }
    UI_clsComboBox combo;
};

TEST_F(ComboBoxTest, CreatedPartsAreLaidOut) {
    MakeEx(combo);
    EXPECT_EQ(combo.width(), 100);
    EXPECT_EQ(combo.ClosedHeight(), 20);
    EXPECT_EQ(combo.TextColor(), ARGB(255, 0, 0, 0));
    UI_clsListBox& list = combo.InnerList();
    EXPECT_EQ(list.Left(), 30);
    EXPECT_EQ(list.Top(), 40);
    EXPECT_EQ(list.width(), 98);
    EXPECT_EQ(list.height(), 140);
    EXPECT_EQ(list.ItemHeight(), 15);
    EXPECT_EQ(list.Visible(), kFalse);
    // The button ends 5 short of the frame's right edge, at 109, and its top of 22 is 20 + (20 -
    // 16) / 2, the middle of the frame's height.
    EXPECT_EQ(combo.DownButton().Left(), 30 + 100 - 16 - 5);
    EXPECT_EQ(combo.DownButton().Top(), 22);
    EXPECT_EQ(combo.CaptionLabel().Left(), 34);
    // The four strips are 2 thick and begin 1 pixel outside the list, which spans x 30 to 128 and
    // y 40 to 180. The top strip is 98 + 4 = 102 wide, from 29 to 131, which takes it over the
    // right strip at 129. The side strips run from 39 to 181 and the bottom one starts at 180.
    // Corner 0 of a quad is its top left and corner 3 its bottom right.
    struct Quad { int i; float x, y, w, h; } quads[] = {
        {0, 29, 39, 2, 142}, {1, 29, 39, 102, 2}, {2, 129, 39, 2, 142}, {3, 29, 180, 102, 2}};
    for (const Quad& q : quads) {
        const TLVertex* v = combo.ListBorder(q.i).Quad;
        EXPECT_FLOAT_EQ(v[0].x, q.x) << q.i;
        EXPECT_FLOAT_EQ(v[0].y, q.y) << q.i;
        EXPECT_FLOAT_EQ(v[3].x - v[0].x, q.w) << q.i;
        EXPECT_FLOAT_EQ(v[3].y - v[0].y, q.h) << q.i;
        EXPECT_EQ(v[0].diffuse, ARGB(255, 184, 213, 249));
    }
    // The same Left runs no layout; a new one moves every part.
    combo.SetLeft(30);
    combo.SetLeft(50);
    EXPECT_EQ(list.Left(), 50);
    EXPECT_EQ(combo.CaptionLabel().Left(), 54);
    EXPECT_FLOAT_EQ(combo.ListBorder(0).Quad[0].x, 49);

    UI_clsComboBox skinned;
    MakeSkinned(skinned);
    EXPECT_EQ(skinned.width(), 120);
    EXPECT_EQ(skinned.ClosedHeight(), 8);
    EXPECT_EQ(skinned.InnerList().AlwaysSelect(), kTrue);
    // As with the other kind of combo, the list is 2 narrower than the combo: 118 of 120 here, 98
    // of 100 above.
    EXPECT_EQ(skinned.InnerList().width(), 118);
    EXPECT_EQ(skinned.ListBoxBGName(), u"Panel");
    EXPECT_EQ(skinned.DownButtonName(), u"Btn");
    EXPECT_EQ(skinned.TextColor(), 0u);
}

// One combo goes through all the steps, so a row starts from the state the row before left, and
// adding or moving a row changes what the later ones mean. The codes are 0 outside, 1 hover, 2
// press and 3 click. With the list top at 40 and rows 15 high, y 60 falls in row 2 (55 to 70),
// while y 150 and 170 lie below the third row, which ends at 85.
TEST_F(ComboBoxTest, ClicksOpenChooseAndClose) {
    MakeEx(combo);
    for (const char16_t* t : {u"one", u"two", u"three"}) combo.AddItem(t, std::u16string(u"k-") + t);
    struct Step {
        const char* what;
        int x, y;
        int16_t down, click;
        int32_t code;
        bool open;
        const char16_t* text;
    } steps[] = {
        {"hover the closed part", 40, 25, 0, 0, 1, false, u""},
        {"below the closed list", 40, 60, 0, 0, 0, false, u""},
        {"click opens", 40, 25, 0, 1, 3, true, u""},
        {"press row 2", 40, 60, 1, 0, 2, true, u""},
        {"click row 2 chooses it", 40, 60, 0, 1, 3, false, u"two"},
        {"open again", 40, 25, 0, 1, 3, true, u"two"},
        {"click the closed part closes", 40, 25, 0, 1, 3, false, u"two"},
        {"open once more", 40, 25, 0, 1, 3, true, u"two"},
        {"click under the rows leaves the text", 40, 170, 0, 1, 3, false, u"two"},
        {"open", 40, 25, 0, 1, 3, true, u"two"},
        {"a press inside the list area does not close", 60, 150, 1, 0, 2, true, u"two"},
        {"a press outside closes", 300, 200, 1, 0, 0, false, u"two"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Poll(combo, s.x, s.y, s.down, s.click), s.code) << s.what;
        EXPECT_EQ(combo.IsOpen(), s.open) << s.what;
        // The open height is the closed part, the list and 2 more: 20 + 140 + 2 = 162.
        EXPECT_EQ(combo.height(), s.open ? 162.0f : 20.0f) << s.what;
        EXPECT_EQ(combo.text(), s.text) << s.what;
        EXPECT_EQ(combo.CaptionLabel().caption(), s.text) << s.what;
    }
    // The shown text and the list's index are separate: the text is still "two" from the earlier
    // choice, though no row is selected any more.
    EXPECT_EQ(combo.listindex(), 0) << "the press under the rows chose nothing";
    EXPECT_EQ(combo.IsHover(), kFalse);
}

TEST_F(ComboBoxTest, AClickOnTheListsScrollBarKeepsItOpen) {
    MakeEx(combo);
    // Twelve rows of 15 need 180, more than the list's 140, so the scroll bar shows; the three
    // rows of the other tests need only 45.
    for (int i = 0; i < 12; ++i) combo.AddItem(u"row" + std::u16string(1, static_cast<char16_t>(u'a' + i)), u"");
    UI_clsListBox& list = combo.InnerList();
    ASSERT_EQ(list.IsShowScrollBar(), kTrue);
    Poll(combo, 40, 25, 0, 1);
    ASSERT_TRUE(combo.IsOpen());
    const int barX = list.Left() + list.width() - 4;  // on the bar strip, over its slot
    // The press and the click give the same codes as on a row, 2 and 3, but a click on the bar
    // must not count as a choice, or the list would close while the user scrolls.
    EXPECT_EQ(Poll(combo, barX, 120, 1, 0), 2);
    EXPECT_EQ(Poll(combo, barX, 120, 0, 1), 3);
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_GT(list.ScrollBar().Value(), 0) << "the slot click moved the bar";
}

TEST_F(ComboBoxTest, ChoosingByIndexAndRemovingRows) {
    MakeEx(combo);
    for (const char16_t* t : {u"one", u"two", u"three"}) combo.AddItem(t, std::u16string(u"k-") + t);
    // Rows count from 1, so index 2 is "two" and 0 means that none is chosen.
    combo.Setlistindex(2);
    EXPECT_EQ(combo.listindex(), 2);
    EXPECT_EQ(combo.text(), u"two");
    EXPECT_EQ(combo.ListIndexKey(), u"k-two");
    // An index past the three rows empties the text and the caption, but the list's index stays at
    // 2.
    combo.Setlistindex(5);
    EXPECT_EQ(combo.text(), u"");
    EXPECT_EQ(combo.CaptionLabel().caption(), u"");
    EXPECT_EQ(combo.listindex(), 2);
    // The same index again after the mouse chose another row is taken again.
    combo.Setlistindex(2);
    // This changes the list's row without going through the combo's own setter, so a setter that
    // only compared the index with its last value of 2 would wrongly do nothing in the next call.
    combo.InnerList().Selected(3);
    combo.Settext(u"three");
    combo.Setlistindex(2);
    EXPECT_EQ(combo.text(), u"two");
    // Row 3 is not the one shown, so the text stays. Removing row 2, the shown one, empties it.
    combo.RemoveItem(3);
    EXPECT_EQ(combo.text(), u"two");
    combo.RemoveItem(2);
    EXPECT_EQ(combo.text(), u"");
    EXPECT_EQ(combo.ListCount(), 1);
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(combo.ListIndexKey(), u"");
}

TEST_F(ComboBoxTest, BorderOnlyAroundTheListOfAComboWithoutSkin) {
    MakeEx(combo);
    combo.AddItem(u"one", u"");
    UI_clsComboBox skinned;
    MakeSkinned(skinned);
    // Moved to x 180, the skinned combo is clear of the first one, whose border ends at 131, so
    // the pixels of the two cannot mix.
    skinned.SetLeft(180);
    skinned.AddItem(u"one", u"");
    Poll(combo, 40, 25, 0, 1);
    // The skinned combo is only 8 high when closed, y 20 to 28, so the click has to be at 22 and
    // not at 25 + 5 or lower.
    Poll(skinned, 190, 22, 0, 1);
    ASSERT_TRUE(combo.IsOpen());
    ASSERT_TRUE(skinned.IsOpen());
    ClearBackBuffer(0);
    Draw(combo);
    Draw(skinned);
    // 0xB8D5F9 is the border colour (184, 213, 249) as a pixel without alpha. Column 29 is the
    // left strip and row 181 is the second row of the bottom one.
    EXPECT_EQ(Pixel(29, 100), 0xB8D5F9u);
    EXPECT_EQ(Pixel(80, 181), 0xB8D5F9u) << "bottom";
    EXPECT_EQ(Pixel(31, 25), 0x2080C0u) << "the frame";
    const int L = skinned.InnerList().Left(), T = skinned.InnerList().Top();
    EXPECT_NE(Pixel(L - 1, T + 40), 0xB8D5F9u);
    // The skinned frame shows its hover pieces while the pointer is over the closed part.
    EXPECT_TRUE(Near(Pixel(181, 21), CellColour(3, 6)));
    // The last poll left the pointer over the closed part. Only a new poll outside ends the hover
    // look, since drawing alone reads no mouse position.
    Poll(skinned, 400, 10, 0, 0);
    Draw(skinned);
    EXPECT_TRUE(Near(Pixel(181, 21), CellColour(3, 5)));
    // With the UI flag off nothing answers and the open list is not drawn.
    Poll(combo, 40, 25, 0, 1);
    Poll(combo, 40, 25, 0, 1);
    ASSERT_TRUE(combo.IsOpen());
    init.SetUIRenderFlag(kFalse);
    EXPECT_EQ(combo.MouseIn(40, 25, 0, 1), 0);
    EXPECT_TRUE(combo.IsOpen());
}

TEST_F(ComboBoxTest, SourceSizeZeroIsRefused) {
    MakeEx(combo);
    std::vector<int> errors;
    // The sink collects only the error numbers. It refers to the local vector, so it has to be
    // taken off before the test returns.
    platform::sys::SetTrapSink([&](const std::string&, const std::string&, int n, const std::string&) { errors.push_back(n); });
    combo.SetWidthHeight(0, 20, 16, 16);
    combo.SetOriginalHeight(0);
    EXPECT_FLOAT_EQ(combo.FrameScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(combo.OriginalHeight(), 20.0f);
    // The scale is the combo's size over the source size, 100 / 50 and 20 / 10. A source size of 0
    // would divide by zero, so the two calls above are refused and leave the old values. This
    // valid call adds no error, which keeps the count at 2.
    combo.SetWidthHeight(50, 10, 16, 16);
    EXPECT_FLOAT_EQ(combo.FrameScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(combo.FrameScaleY(), 2.0f);
    platform::sys::SetTrapSink(nullptr);
    EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
}  // namespace toolkit::test
