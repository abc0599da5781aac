// The tree: adding and refusing nodes, removal by index text and by key with whole sub-trees,
// depth-first order after a refresh, the window of rows and the scroll bar, cut rows and their
// tip, the mouse answers and open/close by click and by key. Fake glyphs: 宋体 10 draws a
// single-byte character 5 px wide and 12 px high; the skinned scroll bar is 12 px wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/controls/UI_clsTreeView.h"

namespace toolkit::test {
namespace {

class TreeViewTest : public ControlsFixture {
protected:
    void Make(int16_t width = 112, int16_t height = 100, float row = 20) {
        tree.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
        tree.SetLeft(10);
        tree.SetTop(20);
        tree.Setwidth(width);
        tree.Setheight(height);
        tree.SetiRow_Height(row);
        tree.SetiDistance_Shrink(10);
    }
    void Add(const std::u16string& parent, const std::u16string& key, std::u16string text, int16_t icon = -1) {
        tree.Add_Node(parent, key, text, icon, 0);
    }
    void Draw() {
        Frame([&](const MouseInput&) { tree.Render(); });
    }
    std::vector<std::u16string> Keys() {
        std::vector<std::u16string> keys;
        for (int16_t i = 1; i <= tree.CountNode(); ++i) keys.push_back(tree.KeyNodeSelf(i));
        return keys;
    }
    // Texts of the rows that have a place in the window, top to bottom.
    std::vector<std::u16string> WindowRows() {
        std::vector<std::u16string> rows;
        for (int16_t i = 1; i <= tree.CountNode(); ++i)
            if (tree.Node(i).TextRect.top != 0) rows.push_back(tree.TextNode(i));
        return rows;
    }
    int16_t Poll(float x, float y, bool click = false, bool down = false) {
        moved = 99;
        return static_cast<int16_t>(tree.MouseIn(x, y, down ? kTrue : kFalse, click ? kTrue : kFalse, moved));
    }
    UI_clsTreeView tree;
    int16_t moved = 0;
};

TEST_F(TreeViewTest, AddRefusesDuplicatesEmptyKeysAndEmptyTexts) {
    Make();
    struct Case {
        std::u16string parent, key, text;
        int16_t countAfter;
    } cases[] = {
        {u"", u"", u"first", 1},        // the first node of an empty tree may have an empty key
        {u"", u"", u"second", 1},       // a second empty key is refused
        {u"", u"a", u"\r\n\r\n", 1},    // only line breaks: nothing to show
        {u"", u"a", u"x\r\ny", 2},      // joined without a gap
        {u"", u"a", u"again", 2},       // duplicate key
        {u"zz", u"b", u"orphan", 3},    // a parent key that names no node gives a root
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        tree.Add_Node(c.parent, c.key, text, -1, 0);
        EXPECT_EQ(tree.CountNode(), c.countAfter) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(tree.TextNode(2), u"xy");
    EXPECT_EQ(tree.KeyNodeParent(3), u"");
    EXPECT_EQ(tree.IndexParentNode(3), -1);
    EXPECT_EQ(tree.TextNode(-1), u"");
    EXPECT_EQ(tree.TextNode(40), u"");  // past the count: read as none
}

TEST_F(TreeViewTest, FirstChildLeavesParentClosedAndRefreshSortsDepthFirst) {
    Make();
    Add(u"", u"r1", u"r1");
    Add(u"", u"r2", u"r2");
    Add(u"r1", u"c1", u"c1");
    Add(u"r2", u"d1", u"d1");
    Add(u"c1", u"g1", u"g1");
    Add(u"r1", u"c2", u"c2");
    EXPECT_EQ(tree.Node(1).State, UI_clsTreeView::kClosed);
    EXPECT_EQ(tree.NumChildNode(u"r1"), 2);
    EXPECT_EQ(tree.NumChildNode(u""), 0);
    tree.Set_SelectNodeIndex(3);
    Draw();
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"r1", u"c1", u"g1", u"c2", u"r2", u"d1"}));
    EXPECT_EQ(tree.Get_SelectNodeIndex(), 3);  // a plain index: not moved with its node
    EXPECT_EQ(WindowRows(), (std::vector<std::u16string>{u"r1", u"r2"}));
    tree.Node_OpenClose(u"g1", kTrue);  // opens the ancestors too
    EXPECT_EQ(WindowRows(), (std::vector<std::u16string>{u"r1", u"c1", u"g1", u"c2", u"r2"}));
}

TEST_F(TreeViewTest, RemoveByIndexTextRoundsHalvesToEvenAndTakesTheSubTree) {
    struct Case {
        std::u16string parameter;
        uint8_t flag;
        std::vector<std::u16string> left;
    } cases[] = {
        {u"2.5", 1, {u"a", u"c", u"d", u"e"}},        // index 2 (b) and its child c? no: c is a root
        {u"3.5", 1, {u"a", u"b", u"c", u"e"}},        // index 4
        {u"0", 1, {u"a", u"b", u"c", u"d", u"e"}},    // nothing, but the rows are refreshed
        {u"9", 1, {u"a", u"b", u"c", u"d", u"e"}},    // past the count
        {u"a", 2, {u"c", u"d", u"e"}},                // by key, with the child b
        {u"nope", 2, {u"a", u"b", u"c", u"d", u"e"}},
    };
    for (const auto& c : cases) {
        UI_clsTreeView t;
        t.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
        for (auto [p, k] : std::vector<std::pair<std::u16string, std::u16string>>{
                 {u"", u"a"}, {u"a", u"b"}, {u"", u"c"}, {u"", u"d"}, {u"", u"e"}}) {
            std::u16string text = k;
            t.Add_Node(p, k, text, -1, 0);
        }
        t.Set_SelectNodeIndex(5);
        t.Remove_Node(c.parameter, c.flag);
        std::vector<std::u16string> keys;
        for (int16_t i = 1; i <= t.CountNode(); ++i) keys.push_back(t.KeyNodeSelf(i));
        EXPECT_EQ(keys, c.left) << std::string(c.parameter.begin(), c.parameter.end());
        EXPECT_LE(t.Get_SelectNodeIndex(), t.CountNode());
    }
}

TEST_F(TreeViewTest, TenRootsScrollInAWindowOfFiveRows) {
    Make();
    for (int i = 1; i <= 10; ++i) Add(u"", u"k" + std::u16string(1, u'0' + i % 10), u"row" + std::u16string(1, u'0' + i % 10));
    Draw();
    EXPECT_EQ(tree.Get_ScreenRow(), 5);
    EXPECT_EQ(tree.ScrollBar().Max(), 6);
    EXPECT_EQ(tree.ScrollBar().Visible(), kTrue);
    const float barX = static_cast<float>(tree.ScrollBar().Left() + 6);
    const float downY = static_cast<float>(tree.Top() + 100 - 6);
    struct Case {
        int16_t from;  // value before one press on the down button
        std::u16string firstRow, lastRow;
    } cases[] = {{-1, u"row1", u"row5"}, {0, u"row1", u"row5"}, {5, u"row6", u"row0"}};
    for (const auto& c : cases) {
        if (c.from >= 0) {
            tree.ScrollBar().SetValue(c.from);
            Poll(barX, downY, false, true);
            Poll(barX, downY);
        }
        const auto rows = WindowRows();
        ASSERT_EQ(rows.size(), 5u) << c.from;
        EXPECT_EQ(rows.front(), c.firstRow) << c.from;
        EXPECT_EQ(rows.back(), c.lastRow) << c.from;
    }
}

TEST_F(TreeViewTest, CutRowShowsWholeTextInTheTip) {
    Make(72);  // 60 px of rows
    Add(u"", u"a", u"short");
    Add(u"", u"b", u"a text much longer than sixty");
    Draw();
    const UI_TreeNode& cut = tree.Node(2);
    EXPECT_EQ(cut.Cut, 1);
    EXPECT_EQ(cut.ShowText, u"a text much ");  // 12 characters of 5 px end at 70 = left + 60
    EXPECT_EQ(tree.Node(1).Cut, 0);
    struct Step {
        float x, y;
        bool tip;
    } steps[] = {
        {20, 45, true},    // over the cut row
        {20, 25, false},   // a row that fits hides it
        {20, 45, true},
        {300, 45, true},   // leaving the tree leaves the tip as it was
        {20, 90, false},   // empty space inside hides it
    };
    for (const auto& s : steps) {
        Poll(s.x, s.y);
        EXPECT_EQ(tree.Tip().Visible() != 0, s.tip) << s.x << "," << s.y;
    }
    Poll(20, 45);
    EXPECT_EQ(tree.Tip().text(), u"a text much longer than sixty");
    EXPECT_EQ(tree.Tip().Left(), 10);
    EXPECT_EQ(tree.Tip().Top(), 40);
}

TEST_F(TreeViewTest, MouseAnswersSelectsOpensAndCloses) {
    Make();
    Add(u"", u"p", u"parent");
    Add(u"p", u"c", u"child");
    Add(u"", u"leaf", u"leaf");
    Draw();
    // Rows: parent at y 20 (mark 10..26, text from 26), leaf at y 40.
    struct Step {
        float x, y;
        bool click;
        int16_t answer, moved, selected;
        std::vector<std::u16string> rows;
    } steps[] = {
        {30, 45, true, 3, 3, 3, {u"parent", u"leaf"}},            // a leaf: selected, no change
        {30, 90, true, 1, -1, 0, {u"parent", u"leaf"}},           // empty space inside clears
        {300, 25, true, 0, 0, 0, {u"parent", u"leaf"}},           // outside: 0 and no hover
        {12, 25, true, 1, -1, 0, {u"parent", u"child", u"leaf"}}, // the mark opens
        {12, 25, true, 1, -1, 0, {u"parent", u"leaf"}},           // and closes
        {40, 25, true, 3, 1, 1, {u"parent", u"child", u"leaf"}},  // the text selects and opens
        {40, 25, false, 1, 1, 1, {u"parent", u"child", u"leaf"}}, // hover only
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Poll(s.x, s.y, s.click), s.answer) << s.x << "," << s.y;
        EXPECT_EQ(moved, s.moved) << s.x << "," << s.y;
        EXPECT_EQ(tree.Get_SelectNodeIndex(), s.selected) << s.x << "," << s.y;
        EXPECT_EQ(WindowRows(), s.rows) << s.x << "," << s.y;
    }
    tree.SetVisible(kFalse);
    EXPECT_EQ(Poll(40, 25, true), 0);
    EXPECT_EQ(moved, 99);  // a hidden tree leaves MoveNode alone
}

TEST_F(TreeViewTest, RefusesRowHeightBelowOneAndDrawsNoSelectionPastTheNodes) {
    Make();
    Add(u"", u"a", u"a");
    Draw();
    tree.SetiRow_Height(0.4f);
    EXPECT_EQ(tree.iRow_Height(), 20);
    tree.Set_SelectNodeIndex(7);
    Draw();  // must not read past the nodes
    ClearBackBuffer(0);
    tree.Set_SelectNodeIndex(1);
    Draw();
    EXPECT_NE(Pixel(60, 25), 0u);  // the selection band
}

TEST_F(TreeViewTest, MovingTheTreeShiftsRowsWithoutMeasuring) {
    Make();
    Add(u"", u"a", u"alpha");
    Draw();
    const int before = Glyphs().sizeCalls;
    tree.SetLeft(30);
    tree.SetTop(50);
    EXPECT_EQ(Glyphs().sizeCalls, before);
    EXPECT_EQ(tree.Node(1).TextRect.left, 30);
    EXPECT_EQ(tree.Node(1).TextRect.top, 50);
    EXPECT_EQ(tree.ScrollBar().Left(), 30 + 100);
}

}  // namespace
}  // namespace toolkit::test
