// The tip window and its text layout. Fake metrics (see ToolkitTestSupport.h) in 宋体 10: a
// letter 5 wide, a double-byte character 10, a line 12 high; the reference characters 鹰 and
// 赢 measure 10 x 12.
#include <gtest/gtest.h>

#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

using platform::text::FromUtf8;
using platform::text::ToUtf8;

class ToolTipTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        renderFlag = UI().UIRenderFlag;
        RegisterFont("宋体", 10);
        RegisterFont("宋体", 14);
        tip.Create(TextureRef(), 0, 0, nullptr);
        tip.SetFontName(u"宋体");
        tip.SetfontSize(10);
        tip.SetIsRimFont(kFalse);
    }
    void TearDown() override {
        UI().UIRenderFlag = renderFlag;
        tip.Delete();
        ToolkitFixture::TearDown();
    }
    // The hover handler's sequence: an empty text, the wrap width, the text.
    void Show(const std::string& text, float width) {
        tip.Settext(u"");
        tip.Setwidth(width);
        tip.Settext(FromUtf8(text));
    }
    // The runs with text (or a picture) as "text@x,y" ("#index@x,y" for a picture).
    std::vector<std::string> Runs() {
        std::vector<std::string> out;
        for (const auto& r : tip.Runs()) {
            if (r.TipResIndex > 0) out.push_back("#" + std::to_string(r.TipResIndex) + "@" + std::to_string(r.X) + "," + std::to_string(r.Y));
            else if (!r.Text.empty()) out.push_back(ToUtf8(r.Text) + "@" + std::to_string(r.X) + "," + std::to_string(r.Y));
        }
        return out;
    }
    uint32_t ColourOf(const std::string& text) {
        for (const auto& r : tip.Runs())
            if (ToUtf8(r.Text) == text) return r.Color;
        return 0;
    }

    UI_clsToolTip tip;
    int16_t renderFlag = 0;
};

TEST_F(ToolTipTest, LaysOutTexts) {
    struct Case {
        const char* name;
        const char* text;
        float wrap;
        std::vector<std::string> runs;
        int width, height, lines;
    };
    const std::vector<Case> cases = {
        {"no tags: one line whatever the wrap", "abc", 10, {"abc@0,0"}, 23, 20, 0},
        {"a line end", "A<n>B", 100, {"A@4,4", "B@4,18"}, 104, 18 + 14 + 14 + 2, 1},
        {"colour block then plain", "<c:255,255,0,0>red</c> plain", 200, {"red@4,4", " plain@19,4"}, 4 + 15 + 24 + 8, 4 + 12 + 4, 0},
        {"three values keep the colour", "<c:255,0,0>x</c>", 200, {"x@4,4"}, 4 + 5 + 8, 20, 0},
        {"an unclosed block is text", "<c:255,1,2,3>x", 200, {"<c:255,1,2,3>x@0,0"}, 8 + 70, 20, 0},
        {"a one-digit position is text", "<t:5>x", 200, {"<t:5>x@0,0"}, 8 + 30, 20, 0},
        {"a position", "ab<t:80>cd", 200, {"ab@4,4", "cd@80,4"}, 4 + 20 + 8, 20, 0},
        {"a far position is held to the coordinates' range", "ab<t:99999999999>cd", 200, {"ab@4,4", "c@32767,4", "d@4,18"}, 204, 48, 1},
        {"a far negative position likewise", "ab<t:-99999999999>cd", 200, {"ab@4,4", "cd@-32768,4"}, 32, 20, 0},
        {"no tags: never broken", "我我我我我我我我", 50, {"我我我我我我我我@0,0"}, 88, 20, 0},
        {"double-byte line broken after the passing character", "<c:255,255,255,255>我我我我我我我我</c>", 50,
         {"我我我我我@4,4", "我我我@4,18"}, 54, 18 + 14 + 14 + 2, 1},
    };
    for (const auto& c : cases) {
        Show(c.text, c.wrap);
        EXPECT_EQ(Runs(), c.runs) << c.name;
        EXPECT_EQ(tip.width(), c.width) << c.name;
        EXPECT_EQ(tip.height(), c.height) << c.name;
        EXPECT_EQ(tip.LineCount(), c.lines) << c.name;
    }
    Show("<c:255,255,0,0>red</c> plain", 200);
    EXPECT_EQ(ColourOf("red"), 0xFFFF0000u);
    EXPECT_EQ(ColourOf(" plain"), 0xFFFFFFFFu);
}

TEST_F(ToolTipTest, FindBreak) {
    int32_t rest = -1;
    EXPECT_EQ(UI_clsToolTip::FindBreak(1, u"ab我", 10, 11, &rest), 3);
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(UI_clsToolTip::FindBreak(1, u"ab", 10, 11, &rest), 0);
    EXPECT_EQ(rest, 11);
    EXPECT_EQ(UI_clsToolTip::FindBreak(2, u"我我", 10, 5, &rest), 2);  // a first character passing gives itself
}

TEST_F(ToolTipTest, PicturesFromTipResources) {
    FIBITMAP* b = SolidBitmap(24, 12, 0xFF00FF00u);
    int32_t w, h;
    TextureRef t = init.Handle2Texture(b, &w, &h);
    FreeImage_Unload(b);
    tip.LoadTipRes(t, 1, 2, 24, 12, 12, 12, 2, 100);
    tip.LoadTipRes(TextureRef(), 1, 2, 8, 8, 8, 8, 0, 0);  // the same id and type: ignored
    ASSERT_EQ(UI().TipResTable.size(), 2u);
    Show("<img:1,2,0,0>x", 200);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"#1@8,4", "x@16,4"}));
    EXPECT_EQ(tip.TipAnims(), (std::vector<int32_t>{0, 1, 8, 4}));
    Show("<img:1,2,30,5>x", 200);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"#1@30,5", "x@4,4"}));
    Show("<img:1,2>y", 200);  // missing values read 0
    EXPECT_EQ(Runs(), (std::vector<std::string>{"#1@8,4", "y@16,4"}));
    Show("<img:7,7,0,0>z", 200);  // no such resource: nothing, no room
    EXPECT_EQ(Runs(), (std::vector<std::string>{"z@4,4"}));
}

TEST_F(ToolTipTest, LabelBlock) {
    Show("<s:14><l:0>more</l></s>", 300);
    EXPECT_EQ(ToUtf8(tip.Label().caption()), "more");
    EXPECT_EQ(tip.Label().width(), 256);
    EXPECT_EQ(tip.Label().fontSize(), 14);
    EXPECT_EQ(tip.LabelLeft(), 8);
    EXPECT_EQ(tip.Label().Left(), tip.Left() + 8);
}

TEST_F(ToolTipTest, TextCacheAndSavedSize) {
    Show("abc", 10);
    const size_t renders = Glyphs().renders.size();
    tip.Settext(u"abc");
    tip.Setwidth(tip.width());
    EXPECT_EQ(Glyphs().renders.size(), renders);
    tip.Settext(u"");
    EXPECT_EQ(tip.LastText(), u"");
    EXPECT_EQ(tip.width(), 23);  // the saved size
    EXPECT_EQ(tip.height(), 20);
}

// The hover handlers empty the text and set it again every frame: the layout is done again, but
// runs already measured are not rendered again, and a font registered meanwhile is measured anew.
TEST_F(ToolTipTest, HoverFramesRenderNoRunTwice) {
    const std::string goods = "<c:255,255,0,0>red</c> one two three<n><f:雅黑>sans</f> tail";
    Show(goods, 60);
    const std::vector<std::string> first = Runs();
    ASSERT_EQ(first.size(), 5u);  // "three" starts the second line
    EXPECT_EQ(ColourOf("red"), 0xFFFF0000u);
    const int16_t lines = tip.LineCount();
    const float h = tip.height();
    struct Case {
        const char* name;
        std::string text;
        size_t newRenders;
    };
    const std::vector<Case> cases = {
        {"the same text", goods, 0},
        {"again", goods, 0},
        // that run is measured again, and its texture made again by the tip's font
        {"one colour changed", "<c:255,0,0,255>red</c> one two three<n><f:雅黑>sans</f> tail", 2},
    };
    for (const auto& c : cases) {
        const size_t before = Glyphs().renders.size();
        Show(c.text, 60);
        EXPECT_EQ(Glyphs().renders.size() - before, c.newRenders) << c.name;
        EXPECT_EQ(Runs(), first) << c.name;
        EXPECT_EQ(tip.LineCount(), lines) << c.name;
        EXPECT_EQ(tip.height(), h) << c.name;
    }
    // "雅黑" had no font: its run measured nothing. Once registered it has a size.
    const auto sansWidth = [&] {
        for (const auto& r : tip.Runs())
            if (ToUtf8(r.Text) == "sans") return r.Width;
        return -1;
    };
    EXPECT_EQ(sansWidth(), 0);
    init.CreateFont(fontFile, u"雅黑");
    Show(goods, 60);
    EXPECT_GT(sansWidth(), 0);
    EXPECT_GT(tip.width(), 0);
}

TEST_F(ToolTipTest, BoxTransparencyAndHits) {
    tip.SetTransparency(300);
    EXPECT_EQ(tip.Transparency(), 44);
    EXPECT_EQ(tip.FillColor() >> 24, 44u);
    tip.SetLeft(10);
    tip.SetTop(20);
    tip.Setwidth(40);
    const TLVertex* top = tip.BoxQuad(1);
    EXPECT_EQ(top[0].x, 10);
    EXPECT_EQ(top[0].y, 19);
    EXPECT_EQ(top[3].x, 50);
    EXPECT_EQ(top[3].y, 21);

    UI().UIRenderFlag = kTrue;
    int16_t click = kFalse, down = kFalse, dclick = kFalse;
    EXPECT_EQ(tip.MouseIn(50, 25, click, down, dclick), kHitHover);  // the right edge is inside
    EXPECT_EQ(tip.MouseIn(51, 25, click, down, dclick), kHitOutside);

    UI_clsToolTip closable;
    FIBITMAP* b = SolidBitmap(40, 10, 0xFF0000FFu);
    int32_t w, h;
    TextureRef t = init.Handle2Texture(b, &w, &h);
    FreeImage_Unload(b);
    closable.Create(t, 10, 10, nullptr);
    closable.Setwidth(60);
    closable.Setheight(30);
    // The button stands 3 pixels in from the top-right corner: (1 + 60 - 10 - 3, 1 + 3).
    click = kTrue;
    EXPECT_EQ(closable.MouseIn(52, 8, click, down, dclick), kHitClick);
    EXPECT_EQ(closable.Visible(), kFalse);
    closable.Delete();
}

TEST_F(ToolTipTest, TextureMode) {
    tip.Setwidth(100);
    std::u16string text = u"A<n>\r\nB";
    std::vector<int32_t> res;
    int32_t w = 0, h = 0;
    TextureRef composed = tip.Text2Texture(text, &w, &h, res);
    EXPECT_EQ(text, u"A<n>B");
    EXPECT_TRUE(composed);
    EXPECT_EQ(w, 104);
    EXPECT_EQ(h, 34 + 16);
    EXPECT_EQ(tip.TextureMode(), kTrue);
    EXPECT_EQ(tip.LastText(), u"");

    // A text without tags is composed as well.
    UI_clsToolTip plain;
    plain.Create(TextureRef(), 0, 0, nullptr);
    plain.SetFontName(u"宋体");
    plain.SetfontSize(10);
    std::u16string word = u"abc";
    EXPECT_TRUE(plain.Text2Texture(word, &w, &h, res));
    EXPECT_EQ(w, 23);

    // The shared tip's width of 255 is taken as 269.
    tip.Settext(u"x");
    tip.Setwidth(255);
    const float height = tip.height();
    tip.ShowTipTexture(composed, 269, static_cast<int32_t>(height), {0, 1, 2, 3});
    EXPECT_EQ(tip.width(), 269);
    EXPECT_EQ(tip.TipAnims(), (std::vector<int32_t>{0, 1, 2, 3}));
    tip.Settext(u"y");
    EXPECT_EQ(tip.TextureMode(), kFalse);
    plain.Delete();
}

}  // namespace
}  // namespace toolkit::test
