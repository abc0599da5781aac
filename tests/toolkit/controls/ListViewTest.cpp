// The list view: the scroll range in 6-px steps, items cut at the view's edges, press and click
// answers with RetValue, the hover tip and its clamping to the screen, labels, and the range
// left by Delete. The skinned scroll bar is 12 px wide.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsListView.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsToolTip.h"

namespace toolkit::test {
namespace {

class ListViewTest : public ControlsFixture {
protected:
    // View at (10, 20), 100 x 100; bar at x 110.
    void Make(UI_clsListView& lv, int32_t content) {
        lv.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 10, 20, 100, 100, nullptr);
        lv.LoadPictureEx(Texture(SolidBitmap(100, content, 0xFF203040u)), 100, content);
    }
    void Add(UI_clsListView& lv, const std::u16string& key, int32_t left, int32_t top, int32_t w, int32_t h) {
        lv.AddItemEx(Texture(SolidBitmap(w, h, 0xFFC0C0C0u)), key, u"tip " + key, left, top, w, h, 0xFFFFFFFFu);
    }
    void Draw(UI_clsListView& lv) {
        Frame([&](const MouseInput&) { lv.Render(); });
    }
    // One press on the bar's down (up) button, then its release: the value moves by
    // ChangePerClick, 6.
    void Step(UI_clsListView& lv, bool down) {
        const int32_t y = down ? 20 + 100 - 6 : 20 + 6;
        lv.MouseIn(116, y, kTrue, kFalse);
        lv.MouseIn(116, y, kFalse, kFalse);
    }
};

TEST_F(ListViewTest, ScrollRangeFollowsTheContentHeight) {
    struct Case {
        int32_t content;
        int16_t max, value;
    } cases[] = {{200, 16, 0}, {111, 1, 1}, {112, 2, 0}, {90, 1, 1}};
    for (const auto& c : cases) {
        UI_clsListView lv;
        Make(lv, c.content);
        EXPECT_EQ(lv.ScrollBar().Max(), c.max) << c.content;
        EXPECT_EQ(lv.ScrollBar().Value(), c.value) << c.content;
    }
    UI_clsListView lv;
    Make(lv, 200);
    Add(lv, u"a", 0, 0, 30, 30);
    Draw(lv);
    lv.ScrollBar().SetValue(10);
    Step(lv, true);
    EXPECT_EQ(lv.ScrollBar().Value(), 16);
    EXPECT_EQ(lv.ScrollOffset(), 96);  // the last 4 px stay out of reach
}

TEST_F(ListViewTest, ItemsAreCutAtTheTopAndTheBottom) {
    UI_clsListView lv;
    Make(lv, 300);
    Add(lv, u"above", 0, 0, 20, 20);     // wholly above at offset 30
    Add(lv, u"top", 0, 20, 20, 30);      // 10 rows above the view
    Add(lv, u"inside", 30, 60, 20, 20);
    Add(lv, u"bottom", 0, 120, 20, 20);  // 10 rows below the view
    lv.ScrollBar().SetValue(11);
    Step(lv, false);  // value 5: offset 30
    ASSERT_EQ(lv.ScrollOffset(), 30);
    struct Want {
        int idx, srcY, srcHeight, drawTop;
    } wants[] = {{2, 10, 20, 20}, {3, 0, 20, 50}, {4, 0, 10, 110}};
    EXPECT_EQ(lv.FirstVisible(), 2);
    EXPECT_EQ(lv.LastVisible(), 4);
    for (const auto& w : wants) {
        const auto& it = lv.Items()[static_cast<size_t>(w.idx)];
        EXPECT_EQ(it.srcY, w.srcY) << w.idx;
        EXPECT_EQ(it.srcHeight, w.srcHeight) << w.idx;
        EXPECT_EQ(it.drawTop, w.drawTop) << w.idx;
    }
}

TEST_F(ListViewTest, PressClickHoverAndTheTip) {
    UI_clsListView lv;
    Make(lv, 100);
    Add(lv, u"a", 10, 10, 30, 30);
    Add(lv, u"b", 20, 20, 30, 30);  // overlaps a: a press on the overlap reports a
    Add(lv, u"edge", 75, 50, 20, 20);
    // An item without a picture is neither drawn nor hit, though it was given a place and a size.
    lv.AddItemEx(TextureRef(), u"bare", u"tip bare", 60, 60, 20, 20, 0xFFFFFFFFu);
    Draw(lv);
    struct Step {
        int32_t x, y;
        bool down, click;
        int32_t answer;
        std::u16string ret;
        bool tip;
    } steps[] = {
        {35, 45, true, false, 2, u"a", false},
        {35, 45, false, true, 3, u"a", false},
        {55, 65, false, false, 1, u"a", true},       // hover over b only: RetValue stays
        {20, 30, false, false, 0, u"a", false},      // the item's edge line is no hit
        {90, 80, false, false, 1, u"a", true},
        {500, 10, false, false, 0, u"", false},      // outside empties RetValue
        {55, 65, true, false, 2, u"b", false},
        {80, 90, false, false, 0, u"b", false},      // the item without a picture
        {80, 90, false, true, 0, u"b", false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(lv.MouseIn(s.x, s.y, s.down ? kTrue : kFalse, s.click ? kTrue : kFalse), s.answer) << s.x;
        EXPECT_EQ(lv.RetValue(), s.ret) << s.x;
        EXPECT_EQ(lv.Tip().Visible() != 0, s.tip) << s.x;
    }
    lv.MouseIn(55, 65, kFalse, kFalse);
    EXPECT_EQ(lv.Tip().Left(), 10 + 20 + 30);
    EXPECT_EQ(lv.Tip().Top(), 40);
    EXPECT_EQ(lv.Tip().text(), u"tip b");
}

TEST_F(ListViewTest, TipIsClampedToTheScreen) {
    RegisterFont("新宋体", 9);  // the tip's font
    UI_clsListView lv;
    lv.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 900, -40, 120, 900, nullptr);
    lv.LoadPictureEx(Texture(SolidBitmap(10, 10, 0xFF000000u)), 120, 900);
    Add(lv, u"r", 60, 0, 50, 50);    // right edge 1010: the tip goes left of it
    Add(lv, u"d", 0, 860, 40, 40);   // bottom of the screen
    lv.SetItemToolTipText(u"r", u"a tip text long enough to pass the right edge of the screen");
    Draw(lv);
    lv.MouseIn(980, -20, kFalse, kFalse);
    ASSERT_GT(lv.Tip().width(), 14);
    EXPECT_EQ(lv.Tip().Top(), 0);
    EXPECT_EQ(lv.Tip().Left(), 1010 - lv.Tip().width() - 30);
    lv.MouseIn(920, 840, kFalse, kFalse);
    EXPECT_EQ(lv.Tip().Top(), 768 - lv.Tip().height());
}

TEST_F(ListViewTest, LabelsClearAndDelete) {
    UI_clsListView lv;
    Make(lv, 100);
    Add(lv, u"a", 10, 10, 40, 40);
    lv.SetItemText(u"a", u"12", 0, 0, 10, 0xFFFF0000u);
    const auto& label = lv.Labels()[1];
    EXPECT_EQ(label.left, 10 + 40 - label.width - 1);
    EXPECT_EQ(label.top, 10 + 40 - label.height - 2);
    lv.SetItemText(u"a", u"12", 5, 0, 10, 0xFFFF0000u);
    EXPECT_EQ(lv.Labels()[1].left, 5);
    EXPECT_EQ(lv.Labels()[1].top, 0);
    lv.SetItemState(u"a", 7);
    EXPECT_EQ(lv.GetItemState(u"a"), 7);
    EXPECT_EQ(lv.GetItemState(u"missing"), 0);
    Draw(lv);
    lv.Clear();
    EXPECT_FALSE(lv.Labels()[1].picture.Texture);
    EXPECT_EQ(lv.Items()[1].tooltiptext, u"");
    EXPECT_EQ(lv.MouseIn(25, 35, kTrue, kFalse), 2);  // items still report presses
    lv.Delete();
    Draw(lv);  // the range of the removed items is not walked
    EXPECT_EQ(lv.MouseIn(25, 35, kTrue, kFalse), 0);
}

}  // namespace
}  // namespace toolkit::test
