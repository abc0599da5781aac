// Label layout of the inline markup. Fake metrics (see ToolkitTestSupport.h) in 宋体 10: a
// double-byte character is 10 wide (12 measured with the rim allowance), a letter 5 (7), "i"
// and "l" 2 (4); every line of 我 is 12 high. Empty runs (before a tag) sit half a line down.
#include <gtest/gtest.h>

#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

struct RunWant {
    std::u16string text;  // u"#<key>" for a picture run
    int32_t x, y;
};

class LabelTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        RegisterFont("宋体", 14);
        label.Create();
        // One resource: an 8 x 6 picture under key 1.
        FIBITMAP* b = SolidBitmap(8, 6, 0xFF0000FFu);
        int32_t w, h;
        TextureRef t = init.Handle2Texture(b, &w, &h);
        FreeImage_Unload(b);
        // The three lists run side by side with the key as index, so entry 0 is an empty filler
        // and key 1 finds the texture with its width 8 and height 6.
        init.LoadResFromTexture({TextureRef(), t}, {0, 8}, {0, 6});
        // Errors trapped inside the label are kept as "procedure:number", in the order they
        // happen, so a test can check both what was refused and when.
        platform::sys::SetTrapSink([this](const std::string& proc, const std::string&, int number, const std::string&) {
            trapped.push_back(proc + ":" + std::to_string(number));
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        platform::sys::SetTrapSink(nullptr);
        ToolkitFixture::TearDown();
    }
    // The runs from index 1 (or run 0 when it is the only one) as (text, x, y).
    std::vector<RunWant> Runs() {
        std::vector<RunWant> out;
        const auto& runs = label.Runs();
        for (size_t i = runs.size() == 1 ? 0 : 1; i < runs.size(); ++i) {
            const auto& r = runs[i];
            // The key becomes one character, so this helper is good for keys 1 to 9 only.
            if (r.pictureKey > 0) out.push_back({u"#" + std::u16string(1, static_cast<char16_t>(u'0' + r.pictureKey)), r.x, r.y});
            else out.push_back({r.text, r.x, r.y});
        }
        return out;
    }

    UI_clsLabel label;
    std::vector<std::string> trapped;
};

void ExpectRuns(const std::vector<RunWant>& got, const std::vector<RunWant>& want) {
    // The size check ends this helper when it fails, which keeps the loop from reading past the
    // shorter list. The texts are compared as UTF-8 so that a failure prints them legibly.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(platform::text::ToUtf8(got[i].text), platform::text::ToUtf8(want[i].text)) << "run " << i;
        EXPECT_EQ(got[i].x, want[i].x) << "run " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "run " << i;
    }
}

TEST_F(LabelTest, LayoutTable) {
    // The widthAfter column differs from width only where width is 0, and then it is the text's
    // own width: "<c:1,2,3,4>abc" has 14 characters of 5, so 70.
    struct Case {
        const char* what;
        std::u16string caption;
        float width;
        int16_t style;
        std::vector<RunWant> runs;
        int16_t lines;
        float height, widthAfter;
    };
    // Lines are 12 high with a space of 3, so the second starts at 15 and two lines are 27 high.
    // Centring takes half the rest: (200 - 50) / 2 = 75, (100 - 10) / 2 = 45. The picture, 8 wide
    // at x 1, puts the next run at 10. In the wrapped case three characters of 10 fill the width
    // of 30, and the last empty run sits at 2 * 15 + 6 = 36.
    const Case cases[] = {
        {"no tags, width 0: one run as wide as the text", u"abc", 0, 0, {{u"abc", 0, 0}}, 0, 12, 15},
        {"no tags is never wrapped", u"abcdefgh", 5, 0, {{u"abcdefgh", 0, 0}}, 0, 12, 5},
        {"a line break moves by the height of 我 plus the row space", u"a<n>b", 100, 0, {{u"a", 0, 0}, {u"b", 0, 15}}, 1,
         27, 100},
        {"style 8 centres a lone run", u"我我我我我", 200, 8, {{u"我我我我我", 75, 0}}, 0, 12, 200},
        {"style 8 centres every line", u"ab<n>我我", 100, 8, {{u"ab", 45, 0}, {u"我我", 40, 15}}, 1, 27, 100},
        {"a picture then a break: the text stays on the picture's line", u"<img:1><n>abc", 100, 0,
         {{u"", 0, 6}, {u"#1", 1, -3}, {u"", 10, 6}, {u"abc", 0, 0}}, 1, 12, 100},
        {"wrapping character by character against width + bytes of the line",
         u"<c:255,255,255,255>我我我我我我</c>", 30, 0, {{u"", 0, 6}, {u"我我我", 0, 0}, {u"我我我", 0, 15}, {u"", 0, 36}}, 2,
         36, 30},
        {"a tag without its closing tag is text", u"<c:1,2,3,4>abc", 0, 0, {{u"<c:1,2,3,4>abc", 0, 0}}, 0, 12, 70},
        {"an unknown tag is text", u"<b>x</b>", 0, 0, {{u"<b>x</b>", 0, 0}}, 0, 12, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label.Create();
        // Width and style come before the caption, so the layout that the caption starts already
        // works with both.
        label.Setwidth(c.width);
        label.SetStyle(c.style);
        label.Setcaption(c.caption);
        ExpectRuns(Runs(), c.runs);
        EXPECT_EQ(label.iLineNum(), c.lines);
        EXPECT_EQ(label.height(), c.height);
        EXPECT_EQ(label.width(), c.widthAfter);
    }
}

TEST_F(LabelTest, ColourBlocks) {
    struct Case {
        std::u16string caption;
        uint32_t colour;
    };
    // The four numbers are alpha, red, green and blue, and blanks around them do no harm: 128, 1,
    // 2, 3 gives 0x80010203. With only three numbers, or with one that is no number, the text
    // keeps the label's own white.
    for (const Case& c : {Case{u"<c:255,255,255,0>Yellow</c>", 0xFFFFFF00u}, Case{u"<c:255,255,0>Plain</c>", 0xFFFFFFFFu},
                          Case{u"<c: 128 , 1,2 ,3>Dim</c>", 0x80010203u}, Case{u"<c:a,1,2,3>Bad</c>", 0xFFFFFFFFu}}) {
        Glyphs().renders.clear();
        label.Create();
        label.Setwidth(200);
        label.Setcaption(c.caption);
        ASSERT_FALSE(Glyphs().renders.empty());
        EXPECT_EQ(Glyphs().renders.back().colour, c.colour) << platform::text::ToUtf8(c.caption);
    }
}

TEST_F(LabelTest, AColourBlockAroundASizeBlockDrawsOnlyTheInnerText) {
    label.SetfontSize(14);
    label.Setwidth(300);
    // The setters above may have rendered as well, so the record is emptied right before the
    // caption under test.
    Glyphs().renders.clear();
    label.Setcaption(u"<c:255,255,0,0>outer<s:10>inner</s>tail</c>after");
    std::vector<std::string> texts;
    for (const auto& r : Glyphs().renders) texts.push_back(r.text);
    // "outer" and "tail" are not rendered at all. The inner text joins both blocks, the colour of
    // the outer one and the size 10 of the inner one, and after the closing tags colour and size
    // go back to the label's.
    EXPECT_EQ(texts, (std::vector<std::string>{"inner", "after"}));
    EXPECT_EQ(Glyphs().renders[0].colour, 0xFFFF0000u);
    EXPECT_EQ(Glyphs().renders[0].key, platform::text::Utf8ToGbk("宋体10"));
    EXPECT_EQ(Glyphs().renders[1].colour, 0xFFFFFFFFu);  // back to the label's own style
    EXPECT_EQ(Glyphs().renders[1].key, platform::text::Utf8ToGbk("宋体14"));
}

TEST_F(LabelTest, FaceBlocksAndRefusedValues) {
    RegisterFont("楷体", 10);
    label.Setwidth(300);
    Glyphs().renders.clear();
    label.Setcaption(u"<f:楷体>kai</f><s:x>big</s><img:9>z");
    ASSERT_EQ(Glyphs().renders.size(), 3u);
    EXPECT_EQ(Glyphs().renders[0].key, platform::text::Utf8ToGbk("楷体10"));
    EXPECT_EQ(Glyphs().renders[1].key, platform::text::Utf8ToGbk("宋体10"));  // size that is no number: refused
    EXPECT_EQ(label.Pictures().size(), 1u);  // key 9 is not in the resource table
    // The two errors come in the order of the tags, the bad size and then the unknown picture. The
    // layout goes on after both, as the renders of "big" and "z" show.
    EXPECT_EQ(trapped, (std::vector<std::string>{"caption:13", "caption:9"}));
}

TEST_F(LabelTest, PropertiesLayOutOnlyWhenTheyChange) {
    label.Setwidth(100);
    // Raw line ends are dropped and do not break the line; only the tag does that. The stored
    // caption is "abc", so setting "abc" next is no change.
    label.Setcaption(u"a\r\nb\nc");
    EXPECT_EQ(label.caption(), u"abc");
    const size_t renders = Glyphs().renders.size();
    label.Setcaption(u"abc");
    label.Setwidth(100);
    label.SetStyle(0);
    EXPECT_EQ(Glyphs().renders.size(), renders);
    label.Setcolor(0xFF00FF00u);
    EXPECT_EQ(Glyphs().renders.size(), renders + 1);
    // The locked width wins over the earlier 100 at the layout for the new font size, and 33.5
    // reads back as 34.
    label.SetLockWidth(33.5f);
    label.SetfontSize(14);
    EXPECT_EQ(label.width(), 34);
}

TEST_F(LabelTest, HitTestIncludesTheEdges) {
    label.SetLeft(10);
    label.SetTop(20);
    label.Setwidth(50);
    label.Setheight(12);
    // The box runs from (10, 20) to (60, 32), and both of these corners still hit, while x 61 is
    // the first column outside. The third argument is the click and the fourth the double click.
    EXPECT_EQ(label.MouseIn(60, 32, 0, 0, 0), kHitHover);
    EXPECT_EQ(label.MouseIn(10, 20, kTrue, 0, kTrue), kHitClick);
    EXPECT_EQ(label.MouseIn(30, 25, 0, kTrue, kTrue), kHitDoubleClick);
    EXPECT_EQ(label.MouseIn(61, 25, 0, 0, 0), kHitOutside);
    label.SetVisible(kFalse);
    EXPECT_EQ(label.MouseIn(30, 25, 0, 0, 0), kHitOutside);
}

TEST_F(LabelTest, RenderDrawsRunsWithTheLabelsAlphaAndPicturesOpaque) {
    label.Setwidth(200);
    label.Setcolor(0xFFFF0000u);
    label.Setcaption(u"ab<img:1>");
    label.SetLeft(100);
    label.SetTop(50);
    ClearBackBuffer(0);
    init.BeginRender();
    label.Render();
    init.EndRender();
    EXPECT_EQ(Pixel(101, 51), 0xFF0000u);
    // The two letters are 10 wide and the picture starts 1 further on; the last 1 in each sum
    // steps inside the picture.
    EXPECT_EQ(Pixel(100 + 10 + 1 + 1, 50 + 3 + 1), 0x0000FFu);  // picture at x 11, y (12 - 6) / 2
    // Only the low byte counts, so 384 acts as 128 and the red text comes out at half strength
    // over black, 0x80. The picture does not follow the label's alpha and stays full blue.
    label.SetTransparency(256 + 128);
    ClearBackBuffer(0);
    label.Render();
    EXPECT_EQ(Pixel(101, 51), 0x800000u);
    EXPECT_EQ(Pixel(112, 54), 0x0000FFu);
    label.Delete();
    // One run is left after Delete, not none, so code that reads run 0 still finds it.
    EXPECT_EQ(label.Runs().size(), 1u);
}

}  // namespace
}  // namespace toolkit::test
