// The grouped list: the markup reader's runs, group toggles and the order of child lines, data
// links, hiding and the line counter, the UI log lines, line pitch, indents and the rim start,
// the mouse result texts, toggle clicks, clips and the wheel, and ranges left by Clear. Fake
// glyphs: 宋体 10 draws a single-byte character 5 px wide ("i", "l" 2 px), a double-byte one
// 10 px, 12 px high; the skinned scroll bar is 12 px wide.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

// The four properties of a run that the markup cases check. The defaulted comparison lets
// EXPECT_EQ compare whole vectors, so a surplus, missing or misplaced run fails as well as a wrong
// field.
struct RunView {
    std::u16string text;
    uint32_t colour;
    std::u16string link;
    int16_t state;
    bool operator==(const RunView&) const = default;
};

// Turns UTF-16 into UTF-8 so that failure messages print readable text.
std::string Narrow(const std::u16string& s) { return platform::text::ToUtf8(s); }

class ListBoxExTest : public ControlsFixture {
protected:
    // With the default width of 224 the text area is 200 px. The list starts at (10, 10), so the
    // mouse positions in the tests are window coordinates that include this offset.
    void Make(UI_clsListBoxEx& lb, int16_t style, int32_t width = 224, int32_t height = 200) {
        lb.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot");
        lb.SetLeft(10);
        lb.SetTop(10);
        lb.Setwidth(width);  // text area width - 24
        lb.Setheight(height);
        lb.SetStyle(style);
    }
    // Collects the runs of one item in list order. Slot 0 of the block array holds no run, which
    // is why the loops over runs here start at 1.
    std::vector<RunView> Runs(const UI_clsListBoxEx& lb, const std::u16string& key) {
        std::vector<RunView> out;
        for (size_t i = 1; i < lb.TextBlock().size(); ++i) {
            const auto& r = lb.TextBlock()[i];
            if (r.ItemKey == key) out.push_back({r.Text, r.Color, r.Link, r.State});
        }
        return out;
    }
    // Finds an item's toggle by its link text, not by position, and answers null when it has none.
    // The pointer leads into the list's own run array, so the tests fetch it again after each
    // change instead of keeping it.
    const UI_ListBoxExBlock* Toggle(const UI_clsListBoxEx& lb, const std::u16string& key) {
        for (size_t i = 1; i < lb.TextBlock().size(); ++i)
            if (lb.TextBlock()[i].ItemKey == key && lb.TextBlock()[i].Link.find(u"Expande") != std::u16string::npos)
                return &lb.TextBlock()[i];
        return nullptr;
    }
    // Runs one frame and returns what Render answers, since drawing and hit testing happen in the
    // same call. The fixture's own mouse input is ignored; click stands for the release and down
    // for the press.
    std::u16string Poll(UI_clsListBoxEx& lb, int32_t x, int32_t y, bool click = false, bool down = false,
                        bool dbl = false) {
        std::u16string out;
        Frame([&](const MouseInput&) {
            out = lb.Render(x, y, click ? kTrue : kFalse, down ? kTrue : kFalse, dbl ? kTrue : kFalse);
        });
        return out;
    }
};

// Colour tags hold alpha, red, green and blue in decimal, so 255,255,0,0 becomes 0xFFFF0000.
// Nested colours work as a stack: after the inner closing tag, "c" is blue again.
TEST_F(ListBoxExTest, MarkupBecomesRunsOfOneColourAndOneLink) {
    constexpr uint32_t white = 0xFFFFFFFFu;
    // The unfinished tags differ. A colour tag with no closing tag at all stays as literal text,
    // and so does a closing tag before the first opening one, while the text behind an unclosed
    // link is lost once a closed run came before it. A link starting with 98 gives its run state
    // 1.
    struct Case {
        std::u16string text;
        std::vector<RunView> runs;
    } cases[] = {
        {u"<c:255,255,0,0>red</c> rest", {{u"red", 0xFFFF0000u, u"", 0}, {u" rest", white, u"", 0}}},
        {u"<c:255,0,0,255>a<c:255,0,255,0>b</c>c</c>",
         {{u"a", 0xFF0000FFu, u"", 0}, {u"b", 0xFF00FF00u, u"", 0}, {u"c", 0xFF0000FFu, u"", 0}}},
        {u"<l:42;shop>Buy</l>", {{u"Buy", white, u"42;shop", 0}}},
        {u"x<y z", {{u"x<y z", white, u"", 0}}},
        {u"<c:255,1,2,3>open", {{u"<c:255,1,2,3>open", white, u"", 0}}},
        {u"<l:98;data>hidden</l>shown", {{u"hidden", white, u"98;data", 1}, {u"shown", white, u"", 0}}},
        // A colour tag without four values pushes the current colour, so its closing tag pops it.
        {u"<c:1,2>bad</c>after", {{u"bad", white, u"", 0}, {u"after", white, u"", 0}}},
        {u"lead<c:255,0,0,255>b</c>", {{u"lead", white, u"", 0}, {u"b", 0xFF0000FFu, u"", 0}}},
        {u"<c:255,9,9,9>x</c><l:5;a>dropped", {{u"x", 0xFF090909u, u"", 0}}},
        {u"</c>early<c:255,0,0,1>z</c>", {{u"</c>early", white, u"", 0}, {u"z", 0xFF000001u, u"", 0}}},
    };
    for (const auto& c : cases) {
        // A new list per case, because the cases share the key "k" and Runs would otherwise
        // collect the runs of earlier cases too.
        UI_clsListBoxEx lb;
        Make(lb, 0);
        lb.AddItem(c.text, u"", u"k");
        EXPECT_EQ(Runs(lb, u"k"), c.runs) << Narrow(c.text);
    }
    UI_clsListBoxEx lb;
    Make(lb, 0);
    lb.AddItem(u"<l:98;data>hidden</l>shown", u"", u"k");
    // The plain text of an item includes its hidden runs, so state 1 affects the display and not
    // what ListItemTextEx returns.
    EXPECT_EQ(lb.ListItemTextEx(u"k"), u"hiddenshown");
    lb.AddItem(u"<l:42;shop>Buy</l>", u"", u"b");
    EXPECT_EQ(lb.TextBlock().back().LinkText, u"Buy");
}

TEST_F(ListBoxExTest, GroupToggleAppearsWithTheFirstChildAndGoesWithTheLast) {
    UI_clsListBoxEx lb;
    Make(lb, 1);
    lb.AddItem(u"Group", u"", u"g1");
    // In Style 1 an item without a parent gets the toggle markup put in front of its text when it
    // is added, before it has a child. The link carries the group's key as its third part.
    EXPECT_EQ(lb.ListItemText(1), u"<c:255,0,255,0><l:97;Expande;g1;1>－ </l></c>Group");
    ASSERT_NE(Toggle(lb, u"g1"), nullptr);
    // The first number of the link tells whether the toggle is in use: 97 with the run collapsed
    // while the group is empty, 1 with the run shown once a child exists.
    EXPECT_EQ(Toggle(lb, u"g1")->Link, u"97;Expande;g1;1");
    EXPECT_EQ(Toggle(lb, u"g1")->State, BlockCollapsed);
    EXPECT_EQ(Toggle(lb, u"g1")->Color, 0xFF00FF00u);
    lb.AddItem(u"c1", u"g1", u"c1");
    EXPECT_EQ(Toggle(lb, u"g1")->Link, u"1;Expande;g1;1");
    EXPECT_EQ(Toggle(lb, u"g1")->State, BlockShown);
    lb.AddItem(u"c2", u"g1", u"c2");
    std::vector<std::u16string> shown, records;
    for (size_t i = 1; i < lb.TextBlock().size(); ++i) shown.push_back(lb.TextBlock()[i].Text);
    for (size_t i = 1; i < lb.ItemList().size(); ++i) records.push_back(lb.ItemList()[i].ItemKey);
    // Runs and records are ordered differently. The runs keep the order of adding, but a new
    // child's record goes directly behind its group, so c2 stands before c1 there. An index into
    // one array must not be used for the other.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"－ ", u"Group", u"c1", u"c2"}));
    EXPECT_EQ(records, (std::vector<std::u16string>{u"g1", u"c2", u"c1"}));
    EXPECT_EQ(lb.GetSubItemNum(1), 2);
    EXPECT_EQ(lb.GetParentNum(), 1);
    // Child lines start one toggle mark in: "－ " is 15 px.
    EXPECT_EQ(lb.TextBlock()[3].X, 19);
    // The group's text follows its toggle, 4 + 15 = 19, and so lines up with the children.
    EXPECT_EQ(lb.TextBlock()[2].X, 19);
    EXPECT_EQ(lb.TextBlock()[1].X, 4);
    lb.DeleteItem(u"c1");
    // One child is left, so the toggle must stay; only the removal of c2 below hides it.
    EXPECT_EQ(Toggle(lb, u"g1")->Link, u"1;Expande;g1;1");
    lb.DeleteItem(u"c2");
    EXPECT_EQ(Toggle(lb, u"g1")->Link, u"97;Expande;g1;1");
    EXPECT_EQ(Toggle(lb, u"g1")->State, BlockCollapsed);
    EXPECT_EQ(lb.Count(), 1);
    // A renamed group keeps its toggle's old key: a child under the new key leaves it hidden.
    lb.SetListItemKey(u"g1", u"g9");
    lb.AddItem(u"c3", u"g9", u"c3");
    // The child is counted under the new key although the toggle stays hidden, because the link
    // text still names g1.
    EXPECT_EQ(Toggle(lb, u"g9")->Link, u"97;Expande;g1;1");
    EXPECT_EQ(lb.ListItemTextEx(u"g9"), u"－ Group");
    EXPECT_EQ(lb.GetSubItemNum(1), 1);
}

// The counter holds the index of the last line from 0, so three lines give 2. Hiding the first
// line leaves it at 2 and is recorded in HideLineNum instead.
TEST_F(ListBoxExTest, LineCounterIgnoresHiddenLinesFromTheTop) {
    UI_clsListBoxEx lb;
    Make(lb, 0);
    for (auto k : {u"a", u"b", u"c"}) lb.AddItem(k, u"", k);
    lb.GetCurLineNum();
    EXPECT_EQ(lb.CurLineNum(), 2);
    lb.HideItem(u"a");
    lb.GetCurLineNum();
    EXPECT_EQ(lb.CurLineNum(), 2);
    EXPECT_EQ(lb.HideLineNum(), 1);
    EXPECT_EQ(lb.GetHideItemKey(), u"a;");
    // An unknown key must not enter the hidden list, so the count, which is returned as text,
    // stays "1".
    lb.HideItem(u"nobody");
    EXPECT_EQ(lb.GetHideItemNum(), u"1");
    // Deleting a hidden item must also take it out of the hidden list and the hidden line count,
    // or both would go on counting a line that is gone.
    lb.DeleteItem(u"a");
    EXPECT_EQ(lb.GetHideItemNum(), u"0");
    EXPECT_EQ(lb.GetHideItemKey(), u"");
    EXPECT_EQ(lb.HideLineNum(), 0);
    lb.ShowAllItem();
    // Run 1 is item b now, since a was deleted.
    EXPECT_EQ(lb.TextBlock()[1].State, BlockShown);
}

TEST_F(ListBoxExTest, UiLogLinesAreGbkWithCrLf) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    // The log goes through the shared UI state, so the test puts its own temporary file there and
    // can read back exactly what the list wrote.
    UI().UILogFile = log;
    UI().UILogOn = 1;
    UI_clsListBoxEx lb;
    Make(lb, 0);
    lb.AddItem(u"hello", u"", u"k1");
    lb.InsertItem(u"top", u"k2", u"", 0, 0, u"", kTrue);
    lb.DeleteItem(u"k1");
    // A stdio stream needs a flush or a reposition between writing and reading; the rewind also
    // brings the read back to the first byte.
    std::fflush(log);
    std::rewind(log);
    std::string bytes;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, log)) > 0;) bytes.append(buf, n);
    // Each call logs its raw data and then a line that repeats the call with its arguments.
    // DeleteItem writes two data lines: k1 is still record 1, but its run is number 2 because k2
    // was inserted in front, and one run remains afterwards.
    const std::string want =
        "ListBoxEx AddItem:hello,Pkey=, ItemKey=k1,CurLineNum=0,HideLineNum=0\r\n" +
        platform::text::Utf8ToGbk("模拟重现：AddItem \"hello\",\"\",\"k1\"") + "\r\n" +
        "ListBoxEx InsertItem: ItemText=top,ItemKey=k2,ToKey=,Pkey=,bToFront=True,CurLineNum=2,HideLineNum=0\r\n" +
        platform::text::Utf8ToGbk("模拟重现：InsertItem \"top\",\"k2\",\"\",\"\",\"0\",\"\",\"0\",\"\",True") + "\r\n" +
        "ListBoxEx DeleteItem: ItemKey=k1,DelString=hello|\r\n" +
        "ListBoxEx DeleteItem: ItemKey=k1,index=1,startIndex=2,endIndex=2,UBound(TextBlock)=1,ItemKeys=|k2|\r\n" +
        platform::text::Utf8ToGbk("模拟重现：DeleteItem \"k1\"") + "\r\n";
    EXPECT_EQ(bytes, want);
    // Switched off again before the list goes out of scope, so that nothing more is written to the
    // temporary file.
    UI().UILogOn = 0;
}

TEST_F(ListBoxExTest, PitchIndentsAndRimStart) {
    UI_clsListBoxEx lb;
    Make(lb, 0);
    EXPECT_EQ(lb.ItemHeight(), 15);  // "鹰" 12 high + 3
    lb.AddItem(u"ab<c:255,0,0,255>cd</c>", u"", u"plain");
    const auto& plain = lb.TextBlock();
    EXPECT_EQ(plain[2].X, plain[1].X + 10);  // exactly at the measured end
    UI_clsListBoxEx rim;
    Make(rim, 0);
    // The rim setting comes before AddItem because the start of each run is worked out while the
    // item is added.
    rim.SetIsRimFont(kTrue);
    rim.AddItem(u"ab<c:255,0,0,255>cd</c>", u"", u"rim");
    const auto& r = rim.TextBlock();
    int32_t measured = 0;
    // The metrics are summed from index 1, as entry 0 stands for no character.
    for (size_t i = 1; i < r[1].CharMetrics.size(); ++i) measured += r[1].CharMetrics[i].width;
    EXPECT_EQ(r[2].X, r[1].X + measured - 3);  // 2n - 1 px left, n = 2
    // A long run breaks after the character that reaches the width; the rest starts at 4.
    UI_clsListBoxEx narrow;
    // The text area is 54 - 24 = 30 px. Five characters end at 4 + 25 = 29, still below 30, so the
    // sixth is taken too and closes the line at 34.
    Make(narrow, 0, 24 + 30);
    narrow.AddItem(u"abcdefghjk", u"", u"w");
    // Three entries are the unused slot 0 and the two halves of the broken run.
    ASSERT_EQ(narrow.TextBlock().size(), 3u);
    EXPECT_EQ(narrow.TextBlock()[1].Text, u"abcdef");  // f reaches x 34 >= 30
    EXPECT_EQ(narrow.TextBlock()[2].X, 4);
    EXPECT_EQ(narrow.TextBlock()[2].LineIndex, 1);
}

TEST_F(ListBoxExTest, RenderAnswersLinesLinksAndToggles) {
    UI_clsListBoxEx lb;
    Make(lb, 3);
    lb.AddItem(u"Group", u"", u"g1");
    lb.AddItem(u"<l:42;shop>Buy</l> now", u"g1", u"c1");
    lb.AddItem(u"plain", u"g1", u"c2");
    // Slots of 15 px from y 10: the group line, c1 (Buy at x 29), c2.
    const int32_t buyX = 10 + 19 + 5, buyY = 10 + 15 + 6, plainY = 10 + 30 + 6;
    // The answers: "2" for a click on a line, "3" for a double click, "1;" and the link for a
    // press on it, "2;" and the link for the click that follows such a press. A click without that
    // press answers like a press.
    struct Step {
        int32_t x, y;
        bool click, down, dbl;
        std::u16string want;
    } steps[] = {
        {500, 500, false, false, false, u""},
        {80, plainY, false, false, false, u""},
        {80, plainY, true, false, false, u"2"},
        {80, plainY, true, false, true, u"3"},
        {buyX, buyY, true, false, false, u"1;42;shop"},  // no press over a link before
        {buyX, buyY, false, true, false, u"1;42;shop"},
        {buyX, buyY, true, false, false, u"2;42;shop"},
    };
    // The steps share one list and depend on their order: the press in the sixth is what turns the
    // answer of the seventh from 1 into 2.
    for (const auto& s : steps) EXPECT_EQ(Narrow(Poll(lb, s.x, s.y, s.click, s.down, s.dbl)), Narrow(s.want)) << s.y;
    // The clicks on the link also select its line, replacing the selection that the clicks on the
    // plain line had made.
    EXPECT_EQ(lb.SelectItemKey(), u"c1");
    // The toggle of the group (x 14..29): press, then click closes it; Style 3 answers the line.
    EXPECT_EQ(Narrow(Poll(lb, 16, 16, false, true)), "1;1;Expande;g1;1");
    EXPECT_EQ(Narrow(Poll(lb, 16, 16, true)), "2");
    EXPECT_EQ(lb.ListItemTextEx(u"g1"), u"＋ Group");
    // Run 3 is "Buy", behind the toggle and "Group": closing the group collapses the runs of its
    // children.
    EXPECT_EQ(lb.TextBlock()[3].State, BlockCollapsed);
    EXPECT_EQ(lb.SelectItemKey(), u"c1");  // group lines are never selected in Style 3
    Poll(lb, 16, 16, false, true);
    Poll(lb, 16, 16, true);
    EXPECT_EQ(lb.ListItemTextEx(u"g1"), u"－ Group");
    EXPECT_EQ(lb.TextBlock()[3].State, BlockShown);

    // The same press and click in Style 1, to show that the toggle still works there although
    // Render answers with an empty text.
    UI_clsListBoxEx one;
    Make(one, 1);
    one.AddItem(u"Group", u"", u"g1");
    one.AddItem(u"child", u"g1", u"c1");
    Poll(one, 16, 16, false, true);
    EXPECT_EQ(Narrow(Poll(one, 16, 16, true)), "");  // Style 1: the toggle answers nothing
    EXPECT_EQ(one.ListItemTextEx(u"g1"), u"＋ Group");
    EXPECT_EQ(Narrow(Poll(one, 80, 31, true)), "");  // and no line results
}

TEST_F(ListBoxExTest, ScrolledRunsAreClippedAndTheWheelMovesThirtyTwoPixels) {
    UI_clsListBoxEx lb;
    // A height of 40 holds fewer than three lines of 15 px, so ten items are certain to need the
    // scroll bar.
    Make(lb, 0, 224, 40);
    for (int i = 0; i < 10; ++i) {
        const std::u16string k(1, static_cast<char16_t>(u'a' + i));
        lb.AddItem(k, u"", k);
    }
    // Nine lines below the first: Max ((9 + 2) * 15 - 40) \ 4 = 31, shown from the end.
    EXPECT_EQ(lb.ScrollBar().Max(), 31);
    EXPECT_EQ(lb.ScrollBar().Value(), 31);
    EXPECT_EQ(lb.ScrollBar().Visible(), kTrue);
    // Offset 124: line 8 (y 121..133) is cut by the top edge by 3 rows.
    const auto& cut = lb.TextBlock()[lb.FirstShown()];
    EXPECT_EQ(cut.Text, u"i");
    EXPECT_EQ(cut.ClipTop, 3);
    EXPECT_EQ(cut.ClipHeight, 3);
    EXPECT_EQ(lb.TextBlock()[lb.LastShown()].Text, u"j");
    auto& ui = UI();
    // The wheel is fed through the shared UI state and taken up by the next Render with the
    // pointer over the list. Direction 0 scrolls back towards the first line.
    ui.WheelY = 1;
    ui.WheelTowardsUser = 0;
    Poll(lb, 50, 20);
    EXPECT_EQ(lb.ScrollBar().Value(), 23);  // 8 steps of 4 px
    EXPECT_EQ(lb.TextBlock()[lb.FirstShown()].Text, u"g");  // offset 92: line 6 at 91..103
    EXPECT_EQ(lb.TextBlock()[lb.FirstShown()].ClipTop, 1);
}

TEST_F(ListBoxExTest, RangesLeftByClearStayWithinTheRuns) {
    for (int16_t style : {0, 1, 2, 3}) {
        UI_clsListBoxEx lb;
        // Only two lines fit in 30 px, so the list is scrolled and its shown range lies far from
        // the start when Clear empties it.
        Make(lb, style, 224, 30);
        for (int i = 0; i < 6; ++i) {
            const std::u16string k(1, static_cast<char16_t>(u'a' + i));
            // Making each item a link brings the link hit test into play as well when the cleared
            // list is clicked.
            lb.AddItem(u"<l:7;x>" + k + u"</l>", u"", k);
        }
        // Selecting item 5 before Clear leaves an index that is too large for the single item
        // added afterwards; Styles 0 and 3 must bring it down to 1 at most.
        lb.Setselectitem(5);
        lb.Clear();
        EXPECT_EQ(Narrow(Poll(lb, 50, 20, true)), "") << style;
        EXPECT_FALSE(lb.CheckRect(50, 20)) << style;
        lb.AddItem(u"again", u"", u"z");
        Poll(lb, 50, 20);
        if (style == 0 || style == 3) {
            EXPECT_LE(lb.selectitem(), 1) << style;
        }
    }
}

TEST_F(ListBoxExTest, InsertItemPlacesByTargetOrAtTheFront) {
    UI_clsListBoxEx lb;
    Make(lb, 0);
    lb.AddItem(u"one", u"", u"a");
    lb.AddItem(u"two", u"", u"b");
    // A known target puts the new item directly behind it. With an unknown target the last
    // argument decides: the end of the list by default, the front when it is kTrue.
    lb.InsertItem(u"mid", u"m", u"a");
    lb.InsertItem(u"end", u"e", u"nobody");
    lb.InsertItem(u"front", u"f", u"nobody", 0, 0, u"", kTrue);
    std::vector<std::u16string> shown;
    for (size_t i = 1; i < lb.TextBlock().size(); ++i) shown.push_back(lb.TextBlock()[i].Text);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"front", u"one", u"mid", u"two", u"end"}));
    // After an insertion at the front the numbering starts at 1. The loop then asks for steps of
    // exactly one, so a gap or a doubled line number fails.
    EXPECT_EQ(lb.TextBlock()[1].LineIndex, 1);
    for (size_t i = 2; i < lb.TextBlock().size(); ++i)
        EXPECT_EQ(lb.TextBlock()[i].LineIndex, lb.TextBlock()[i - 1].LineIndex + 1);
}

}  // namespace
}  // namespace toolkit::test
