// The list box: its creators, columns, the view and the selection, rows that move whole (ticks
// and texts with them), indexes out of range, hit codes and hover timing on the test clock, the
// lazy building of row images, check boxes, type-ahead by pinyin initial, arrow keys and the
// release of images of a list nobody draws. Fake glyphs: "我" at 宋体 12 is 12 x 14.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

// Builds lists of known geometry so that rows and mouse positions can be worked out by hand, and
// drives them frame by frame. Hit testing (Poll) and drawing (Draw) are separate here, which lets
// a test advance one without the other.
class ListBoxTest : public ControlsFixture {
protected:
    // A list from bitmaps with a `barWidth`-wide scroll bar, at (Left, Top) = (20, 100).
    void MakeEx(UI_clsListBox& l, int barWidth = 16, int16_t checkBoxType = 0) {
        FIBITMAP* up = SolidBitmap(barWidth, 12, 0xFF808080u);
        FIBITMAP* down = SolidBitmap(barWidth, 12, 0xFF808080u);
        FIBITMAP* thumb = SolidBitmap(barWidth, 20, 0xFF404040u);
        FIBITMAP* slot = SolidBitmap(barWidth, 12, 0xFFC0C0C0u);
        l.CreateEx(up, down, thumb, slot, TextureRef(), 0xFFFFFFFFu, checkBoxType);
        // The test owns the bitmaps and frees them right after CreateEx, so the list has to do
        // without them from then on.
        for (FIBITMAP* b : {up, down, thumb, slot}) FreeImage_Unload(b);
        l.SetLeft(20);
        l.SetTop(100);
    }
    // Top 100, 200 high, rows 20 high: 10 rows fit.
    void MakeTen(UI_clsListBox& l, int rows, int16_t checkBoxType = 0) {
        // With 0 rows this gives an empty list of the same geometry, for tests that add columns
        // first or need their own texts.
        MakeEx(l, 16, checkBoxType);
        l.Setwidth(200);
        l.SetItemHeight(20);
        l.Setheight(200);
        // The digit is i % 10, so row 10 reads "r0" and row 11 "r1" again; these texts do not
        // identify a row in longer lists.
        for (int i = 1; i <= rows; ++i) l.add(u"r" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), 0, u"k", 0xFF000000u);
    }
    // One frame with a hit test and no drawing; the result is the hit code of MouseIn. A press is
    // given in down, the release in click.
    int32_t Poll(UI_clsListBox& l, int x, int y, int16_t click = 0, int16_t down = 0) {
        int32_t code = 0;
        Frame([&](const MouseInput&) { code = l.MouseIn(x, y, click, down, 0); });
        return code;
    }
    // Draws without a hit test, so hover and selection stay as they were.
    void Draw(UI_clsListBox& l) {
        Frame([&](const MouseInput&) { l.Render(); });
    }
    // A ResTable picture of w x h at `key`.
    void PutRes(int key, int w, int h, uint32_t argb) {
        auto& table = UI().ResTable;
        // The table grows only when the key lies past its end, so pictures put in earlier stay
        // where they are.
        if (table.size() <= static_cast<size_t>(key)) table.resize(static_cast<size_t>(key) + 1);
        table[static_cast<size_t>(key)].Texture = Texture(SolidBitmap(w, h, argb));
        table[static_cast<size_t>(key)].width = w;
        table[static_cast<size_t>(key)].height = h;
    }
    // gtest builds a new fixture for each test, so this list starts out fresh every time.
    UI_clsListBox list;
};

TEST_F(ListBoxTest, CreatorsSetTheirDefaults) {
    // The visible rows are whole ones: 48 / 18 gives 2 and 90 / 15 gives 6. Without a background
    // the same 90 px show only 5.
    struct Case {
        const char* name;
        int creator;  // 0 from bitmaps, 1 from a skin with a background, 2 from a skin without
        int32_t width, height;
        int16_t fontSize, itemHeight, visible;
        uint32_t alphaColor;
    } cases[] = {
        {"bitmaps", 0, 48, 48, 10, 18, 2, 0xFF102030u},
        {"skin+background", 1, 150, 90, 9, 15, 6, 0xFFFFFFFFu},
        {"skin, no background", 2, 150, 90, 9, 15, 5, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsListBox l;
        if (c.creator == 0) {
            FIBITMAP* b = SolidBitmap(12, 12, 0xFF808080u);
            // One bitmap serves as all four parts of the bar, so it is freed once.
            l.CreateEx(b, b, b, b, TextureRef(), 0xFF102030u, 0);
            FreeImage_Unload(b);
        } else {
            l.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", c.width, c.height, c.creator == 1 ? u"Panel" : u"",
                             u"", u"", 0);
        }
        EXPECT_EQ(l.width(), c.width);
        EXPECT_EQ(l.height(), c.height);
        EXPECT_EQ(l.fontSize(), c.fontSize);
        EXPECT_EQ(l.FontName(), u"宋体");
        EXPECT_EQ(l.fontcolor(), 0xFF000000u);
        EXPECT_EQ(l.ItemHeight(), c.itemHeight);
        EXPECT_EQ(l.VisibleRowCount(), c.visible);
        EXPECT_EQ(l.AlphaColor(), c.alphaColor);
        // The hover and selection colours come in pairs of the same tone, with alpha 32 for the
        // ends of the band and 255 for its middle.
        EXPECT_EQ(l.MoveColor(), ARGB(32, 255, 200, 64));
        EXPECT_EQ(l.MoveColor1(), ARGB(255, 255, 200, 64));
        EXPECT_EQ(l.SelectColor(), ARGB(32, 255, 150, 128));
        EXPECT_EQ(l.SelectColor1(), ARGB(255, 255, 150, 128));
        EXPECT_EQ(l.ColumnCount(), 1);
        EXPECT_EQ(l.Active(), kTrue);
        EXPECT_EQ(l.ScrollBar().Value(), 0);
        EXPECT_EQ(l.ScrollBar().Top(), 4);
    }
    // A skinned bar sits one pixel further left.
    UI_clsListBox skinned;
    skinned.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 150, 90, u"", u"", u"", 0);
    // The bar is 12 px wide, which puts it at 150 - 12 - 1 = 137.
    EXPECT_EQ(skinned.ScrollBar().Left(), 150 - 12 - 1);
}

TEST_F(ListBoxTest, ColumnsPropertiesAndTheView) {
    MakeEx(list);
    list.Setwidth(300);
    list.SetColumn(1, 100, 0);
    list.SetColumn(2, 60, 0);
    // Column 0 is the row's own text and exists from the start, so two added columns make three.
    EXPECT_EQ(list.ColumnCount(), 3);
    // Both values are what the other columns leave: 300 - 100 - 60 = 140. FirstColumnWidth also
    // takes off the 16 px of the bar, which gives 124.
    EXPECT_EQ(list.FirstColumnWidth(), 124);
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    EXPECT_EQ(list.GetColumnWidth(2), 60);
    EXPECT_EQ(list.GetColumnWidth(5), 0);

    UI_clsListBox l;
    MakeEx(l);
    // Only the low byte counts: 300 - 256 = 44. The same value must show up in the top byte of
    // AlphaColor.
    l.SetTransparency(300);
    EXPECT_EQ(l.AlphaValue(), 44);
    EXPECT_EQ(l.AlphaColor() >> 24, 44u);
    l.Setwidth(20);
    l.Setheight(20);
    // Sizes below 48 are raised to 48 in both directions.
    EXPECT_EQ(l.width(), 48);
    EXPECT_EQ(l.height(), 48);

    UI_clsListBox v;
    MakeTen(v, 20);
    EXPECT_EQ(v.VisibleRowCount(), 10);
    EXPECT_EQ(v.IsShowScrollBar(), kTrue);
    // The largest scroll position is 20 rows less the 10 visible ones.
    EXPECT_EQ(v.ScrollBar().Max(), 10);
    EXPECT_EQ(v.FirstCurCount(), 0);
    // FirstCurCount is the number of rows above the view. Selecting row 13 scrolls until it is the
    // last visible row, 13 - 10 = 3. Row 21 does not exist and changes nothing, while 0 is valid
    // and clears the selection.
    struct Sel { int16_t row, selected, first; } sel[] = {{13, 13, 3}, {21, 13, 3}, {5, 5, 0}, {0, 0, 0}};
    for (const Sel& s : sel) {
        v.Selected(s.row);
        EXPECT_EQ(v.selectitem(), s.selected) << s.row;
        EXPECT_EQ(v.FirstCurCount(), s.first) << s.row;
    }
    for (int16_t bad : {int16_t{-1}, int16_t{21}}) {
        v.SetFirstCurCount(bad);
        EXPECT_EQ(v.FirstCurCount(), 0);
    }
    v.ShowItemNum(0);
    // A row added after the limit was set to 0 must not raise it again.
    v.add(u"late", 0, u"", 0);
    EXPECT_EQ(v.ShownLimit(), 0);
}

TEST_F(ListBoxTest, RowsMoveWholeWithTicksAndTexts) {
    MakeTen(list, 0);
    for (const char16_t* t : {u"A", u"B", u"C"}) list.add(t, 0, std::u16string(u"key") + t, 0xFF000000u);
    // The tick is on B, the row about to be removed. C then moves up to index 2 and must bring its
    // own empty tick rather than inherit B's.
    list.SetCheckBoxValue(2, 1);
    list.Selected(3);
    list.ReMove(2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.list(1), u"A");
    EXPECT_EQ(list.list(2), u"C");
    EXPECT_EQ(list.GetCheckBoxValue(2), 0) << "the removed row's tick went with it";
    // Removing a row drops the selection instead of leaving it on an index that now means another
    // row.
    EXPECT_EQ(list.selectitem(), 0);

    list.SetCheckBoxValue(1, 1);
    // Text, key and tick have to change places together: C comes first without a tick and A second
    // with one.
    list.SwitchItem(1, 2);
    EXPECT_EQ(list.list(1), u"C");
    EXPECT_EQ(list.GetItemKey(1), u"keyC");
    EXPECT_EQ(list.GetCheckBoxValue(1), 0);
    EXPECT_EQ(list.GetCheckBoxValue(2), 1);
    EXPECT_EQ(list.RowTexts()[1], u"C");

    // Sorting by the first character's code: Chinese before ASCII, rows with their texts.
    UI_clsListBox s;
    MakeTen(s, 0);
    // The key equals the text, so a key that did not move with its row would show after sorting.
    for (const char16_t* t : {u"Bob", u"阿姨", u"Ann", u"北京"}) s.add(t, 0, t, 0xFF000000u);
    s.SetCheckBoxValue(3, 1);  // Ann
    s.SetSort(1);
    std::vector<std::u16string> shown;
    for (int16_t r = 1; r <= s.Count(); ++r) shown.push_back(s.list(r));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"阿姨", u"北京", u"Ann", u"Bob"}));
    EXPECT_EQ(s.GetItemKey(3), u"Ann");
    EXPECT_EQ(s.GetCheckBoxValue(3), 1);
    // A list with columns is never sorted.
    UI_clsListBox c;
    MakeTen(c, 0);
    // The second column is what blocks the sort. Without it 阿 would move ahead of "Z", as the
    // Chinese rows did above.
    c.SetColumn(1, 40, 0);
    c.add(u"Z", 0, u"", 0);
    c.add(u"阿", 0, u"", 0);
    c.SetSort(1);
    EXPECT_EQ(c.list(1), u"Z");
}

TEST_F(ListBoxTest, IndexesOutsideTheRowsAreRefused) {
    MakeTen(list, 2);
    // A row gets its cells when it is added. That makes cell (1, 1) an index to refuse, even
    // though column 1 exists.
    list.SetColumn(1, 50, 0);  // rows added before have one cell only
    std::vector<int> errors;
    // The sink collects just the error numbers, so the test can check that refusals are reported
    // and not merely survived.
    platform::sys::SetTrapSink([&](const std::string&, const std::string&, int n, const std::string&) { errors.push_back(n); });
    EXPECT_EQ(list.list(0), u"");
    EXPECT_EQ(list.list(3), u"");
    EXPECT_EQ(list.GetItemKey(0), u"");
    EXPECT_EQ(list.GetCheckBoxValue(0), 0);
    EXPECT_EQ(list.GetItemKey(9), u"");
    EXPECT_EQ(list.GetColumnText(1, 1), u"");
    EXPECT_EQ(list.GetColumnText(-4, 0), u"");
    list.SetColumnText(7, 0, u"x");
    list.SetColumnText(1, 3, u"x");
    list.AddColumnText(1, 1, u"x", 0);
    list.SetColumnIcon(0, 3);
    list.SwitchItem(1, 40);
    list.SetCheckBoxValue(-2, 1);
    list.add(u"big icon", 70000, u"", 0);
    // The row with the oversized icon number is still added and counts as the third; the two rows
    // before it keep their texts.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.list(1), u"r1");
    EXPECT_EQ(list.list(2), u"r2");
    list.add(u"icon past the table", 500, u"", 0);
    Draw(list);  // the icon is refused while drawing, not read
    // Column 0 cannot be defined again, so the count stays at 2.
    list.SetColumn(0, 10, 0);
    EXPECT_EQ(list.ColumnCount(), 2);
    // The sink holds a reference to the local vector and has to be removed before that vector goes
    // out of scope.
    platform::sys::SetTrapSink(nullptr);
    // The comparison is exact: twelve reports, all with number 9. One report more or less fails it
    // too.
    EXPECT_EQ(errors, std::vector<int>(12, 9)) << "each refused index is reported as error 9";
}

TEST_F(ListBoxTest, HitCodesHoverAndSelection) {
    MakeTen(list, 5);  // Left 20, width 200, bar 16: rows area x 20..204
    // The cases run in order on one list, and the selection carries over. Rows are 20 px high from
    // y 100, so y 150 is row 3, and y 210 would be row 6, which a list of five does not have. Code
    // 2 is a press, 3 a release, 99 a click on the bar strip.
    struct Case {
        const char* what;
        int x, y;
        int16_t click, down;
        int32_t code;
        int16_t hover, selected;
    } cases[] = {
        {"row 2", 60, 130, 0, 0, 0, 2, 0},
        {"below the rows", 60, 210, 0, 0, 0, 0, 0},
        {"press below the rows", 60, 210, 0, 1, 2, 0, 0},
        {"release there", 60, 210, 1, 0, 3, 0, 0},
        {"press row 3", 60, 150, 0, 1, 2, 3, 3},
        {"release on row 4", 60, 170, 1, 0, 3, 4, 4},
        {"click the bar strip", 210, 150, 1, 0, 99, 0, 4},
        {"hold on the bar strip", 210, 150, 0, 1, 0, 0, 4},
        {"press outside", 5, 5, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The press outside comes last because it clears the selection that the cases before it
        // built up.
        EXPECT_EQ(Poll(list, c.x, c.y, c.click, c.down), c.code) << c.what;
        EXPECT_EQ(list.HoverRow(), c.hover) << c.what;
        EXPECT_EQ(list.selectitem(), c.selected) << c.what;
    }
    list.Selected(2);
    // With this flag a press outside the list no longer clears the selection.
    list.SetAlwaysSelect(kTrue);
    Poll(list, 5, 5, 0, 1);
    EXPECT_EQ(list.selectitem(), 2);

    // Hover: 0 up to 499 ms on one row, 1 from 500 ms; another row starts the wait again.
    Poll(list, 60, 110);
    clock->Advance(499);
    // At 499 ms the code is still 0; one more millisecond reaches the 500 and changes it to 1.
    EXPECT_EQ(Poll(list, 60, 110), 0);
    clock->Advance(1);
    EXPECT_EQ(Poll(list, 60, 110), 1);
    EXPECT_EQ(Poll(list, 60, 130), 0);
    // The wait for row 2 is counted from the move onto it, not from the first hover, so a full 500
    // ms are needed again.
    clock->Advance(500);
    EXPECT_EQ(Poll(list, 60, 130), 1);
    EXPECT_EQ(list.MoveItem(), 2);
    // Inactive or with the UI flag off: nothing.
    init.SetUIRenderFlag(kFalse);
    // With the flag off, a click that would give 3 on this row gives 0.
    EXPECT_EQ(list.MouseIn(60, 130, 1, 0, 0), 0);
}

TEST_F(ListBoxTest, WheelAndThumbScrollTheView) {
    MakeTen(list, 30);
    Poll(list, 60, 130);
    // The pointer over the list switches the wheel on for its bar, and leaving the list switches
    // it off.
    EXPECT_EQ(list.ScrollBar().MouseWheel(), kTrue);
    // Setting the bar's value does not move the view by itself; the next MouseIn copies it into
    // FirstCurCount.
    list.ScrollBar().SetValue(7);
    Poll(list, 60, 130);
    EXPECT_EQ(list.FirstCurCount(), 7);
    Poll(list, 5, 5);
    EXPECT_EQ(list.ScrollBar().MouseWheel(), kFalse);
}

TEST_F(ListBoxTest, RowImagesAreBuiltAboutThreeAFrame) {
    MakeTen(list, 0);
    // The second column is what defers the row images to Render. A list with one column builds
    // them in add, as shown further down.
    list.SetColumn(1, 50, 0);
    for (int i = 1; i <= 12; ++i) list.add(u"row", 0, u"", 0xFF000000u);
    auto built = [&] {
        std::vector<int> rows;
        for (int16_t r = 1; r <= 12; ++r)
            if (list.RowImage(r).Texture) rows.push_back(r);
        return rows;
    };
    EXPECT_TRUE(built().empty());
    // The first frame builds one row and the later ones three more each: 1, 4, 7, 10. Only 10 rows
    // fit the view, and rows 11 and 12 are still unbuilt at that point.
    const std::vector<std::vector<int>> frames = {
        {1}, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    for (size_t f = 0; f < frames.size(); ++f) {
        Draw(list);
        EXPECT_EQ(built(), frames[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(list.RowImage(1).width, 200 + 50);
    // One column: characters x CharWidth + 50 wide, ItemHeight + 10 high, built by add.
    UI_clsListBox one;
    MakeEx(one);
    one.add(u"阿姨北京", 0, u"", 0xFF000000u);
    EXPECT_EQ(one.CharWidth(), 12);
    // Four characters of 12 px and the margin of 50 give 98.
    EXPECT_EQ(one.RowImage(1).width, 98);
    EXPECT_EQ(one.RowImage(1).height, one.ItemHeight() + 10);

    // Not drawn for 60 s: images go; drawing builds them again.
    clock->Advance(1);
    one.CheckAutoRelease(kFalse);
    // The 60 s run from the first check. At 59999 ms after it the image must still be there,
    // though 60000 ms have passed since the row was added; one more millisecond releases it.
    clock->Advance(59999);
    one.CheckAutoRelease(kFalse);
    EXPECT_TRUE(one.RowImage(1).Texture);
    clock->Advance(1);
    one.CheckAutoRelease(kFalse);
    EXPECT_FALSE(one.RowImage(1).Texture);
    Draw(one);
    EXPECT_TRUE(one.RowImage(1).Texture);
}

TEST_F(ListBoxTest, TypeAheadByInitialAndArrowKeys) {
    MakeTen(list, 0);
    for (const char16_t* t : {u"阿姨", u"北京", u"安全"}) list.add(t, 0, u"", 0xFF000000u);
    list.Selected(2);
    // The rows have the initials A, B, A. From row 2 the first A goes to row 1, a repeated A to
    // the next match in row 3, and the third wraps back to 1. Lower-case codes work alike, and Z,
    // which matches nothing, leaves the selection alone.
    struct Key { int16_t code, selected; } keys[] = {{65, 1}, {65, 3}, {65, 1}, {98, 2}, {97, 1}, {90, 1}};
    for (const Key& k : keys) {
        list.CheckKey(k.code);
        EXPECT_EQ(list.selectitem(), k.selected) << k.code;
    }
    EXPECT_EQ(UI_clsListBox::PinyinInitial(u"中"), u"Z");
    // Only Chinese characters have a pinyin initial; a Latin letter gives an empty text.
    EXPECT_EQ(UI_clsListBox::PinyinInitial(u"A"), u"");

    // The selected row starts with a digit here, and the letter A leaves the selection on it.
    UI_clsListBox digits;
    MakeTen(digits, 0);
    for (const char16_t* t : {u"1号", u"阿"}) digits.add(t, 0, u"", 0);
    digits.Selected(1);
    digits.CheckKey(65);
    EXPECT_EQ(digits.selectitem(), 1);

    UI_clsListBox arrows;
    MakeTen(arrows, 12);
    arrows.CheckKey(40);
    EXPECT_EQ(arrows.selectitem(), 0) << "no selection, no move";
    arrows.Selected(10);
    arrows.CheckKey(40);
    EXPECT_EQ(arrows.selectitem(), 11);
    // Moving down from 10 to 11 passes the end of the view, so the bar goes to 11 - 10 = 1. The
    // view follows with the next MouseIn, even one outside the list.
    EXPECT_EQ(arrows.ScrollBar().Value(), 1);
    Poll(arrows, 5, 5);
    EXPECT_EQ(arrows.FirstCurCount(), 1);
    arrows.Selected(1);
    arrows.CheckKey(38);
    // The up arrow stops at row 1 and does not run on to 0, which would mean no selection.
    EXPECT_EQ(arrows.selectitem(), 1);
}

TEST_F(ListBoxTest, CheckBoxesToggleAndDraw) {
    // Picture 73 is the empty box in blue and 74 the ticked one in green. They are put in before
    // the list is made, because its box width is taken from them.
    PutRes(73, 10, 10, 0xFF0000FFu);
    PutRes(74, 10, 10, 0xFF00FF00u);
    MakeTen(list, 3, 1);
    EXPECT_EQ(list.BoxWidth(), 10);
    // The box band of row 1 runs from y 105 to 115.
    EXPECT_EQ(Poll(list, 150, 104, 1, 0), 3);
    // A click at y 104, one pixel above the band, still counts as a click on the row but must not
    // tick it.
    EXPECT_EQ(list.GetCheckBoxValue(1), 0);
    EXPECT_EQ(Poll(list, 150, 110, 1, 0), 3);
    // Only the height matters for ticking: x 150 is far from the box, and the click still sets the
    // tick.
    EXPECT_EQ(list.GetCheckBoxValue(1), 1);
    // A value other than 1 counts as ticked too, so the next click turns 5 into 0.
    list.SetCheckBoxValue(2, 5);
    Poll(list, 25, 130, 1, 0);
    EXPECT_EQ(list.GetCheckBoxValue(2), 0);
    EXPECT_EQ(list.BoxPiece(), 2);
    Poll(list, 25, 150);
    EXPECT_EQ(list.HoverRow(), 0) << "no hover band over the box column";
    Draw(list);
    Draw(list);  // rows built, boxes drawn from the next frame
    // Without a selection no band is blended over the row, and the pixels below show the plain box
    // colours.
    list.UnSelectItem();
    ClearBackBuffer(0);
    Draw(list);
    // The second point lies 20 px lower, one row height, at the same place inside the box of row
    // 2.
    EXPECT_EQ(Pixel(29, 109), 0x00FF00u) << "row 1 checked";
    EXPECT_EQ(Pixel(29, 129), 0x0000FFu) << "row 2 unchecked";

    UI_clsListBox skinned;
    skinned.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 150, 100, u"Panel", u"Box", u"BoxOn", 2);
    EXPECT_EQ(skinned.BoxWidth(), 10);
    EXPECT_EQ(skinned.CheckBoxName(), u"Box");
}

TEST_F(ListBoxTest, BandsAndBackgroundDraw) {
    MakeTen(list, 3);
    list.Selected(2);
    // The buffer is cleared first so that the pixels come from this one drawing. The middle of the
    // band is at x 114: the rows area is 200 - 16 = 184 px wide, and half of that is 92.
    ClearBackBuffer(0);
    Draw(list);
    // The selection band runs from SelectColor at its ends to SelectColor1 in its middle.
    EXPECT_TRUE(Near(Pixel(20 + 2 + 92, 134), ARGB(255, 255, 150, 128))) << std::hex << Pixel(114, 134);
    // This point is in row 1, outside the selected row, so it shows the white given to CreateEx.
    EXPECT_TRUE(Near(Pixel(60, 114), 0xFFFFFFu)) << "white background";

    // A skin background element is drawn; a name the skin does not hold draws nothing.
    UI_clsListBox panel, none;
    panel.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 100, 80, u"Panel", u"", u"", 0);
    none.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 100, 80, u"Nothing", u"", u"", 0);
    // Moved to x 150, clear of the first list with its width of 100, so that a pixel at x 170 can
    // only come from the second.
    none.SetLeft(150);
    ClearBackBuffer(0);
    Draw(panel);
    Draw(none);
    EXPECT_TRUE(Near(Pixel(1, 1), CellColour(0, 5)));
    // Zero is the colour the buffer was cleared to, so it proves that nothing was painted there.
    EXPECT_EQ(Pixel(170, 40), 0u);
}

}  // namespace
}  // namespace toolkit::test
