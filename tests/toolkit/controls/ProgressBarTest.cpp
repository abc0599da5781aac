// The progress bar: value and maximum rules, percentage texts, lazy text rebuilds,
// transparency, the gradient fill on the device, picture fills by style and the circular sweep.
#include <gtest/gtest.h>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsProgressBar.h"
#include "toolkit/core/UI_ControlProtocol.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit::test {
namespace {

// Drives one progress bar through its setters and checks what it stores, which text it shows and
// which pixels reach the back buffer. The fixture holds the bar, and Render runs a single frame
// that does nothing but draw it. Each test calls Create before it touches the bar. The pixel tests
// also clear the back buffer before drawing, so that a zero pixel means the bar left that spot
// alone. The assertion below holds the class to the control protocol at compile time.
static_assert(UI_ControlProtocol<UI_clsProgressBar>);

class ProgressBarTest : public ControlsFixture {
protected:
    void Render() {
        Frame([&](const MouseInput&) { bar.Render(); });
    }
    UI_clsProgressBar bar;
};

TEST_F(ProgressBarTest, PercentTexts) {
    // Percentages are rounded to two decimals and lose trailing zeros: 2/3 gives 66.67, 1/200
    // gives 0.5, and 1/100000 is 0.001 percent, which rounds to 0.
    struct Case { double value, max; const char16_t* text; } cases[] = {
        {0, 100, u"0%"}, {1, 3, u"33.33%"}, {1, 200, u"0.5%"}, {1, 2, u"50%"}, {3, 3, u"100%"}, {1, 100000, u"0%"},
        {2, 3, u"66.67%"}, {1, 8, u"12.5%"}};
    bar.Create();
    bar.SetTextType(1);
    for (const auto& c : cases) {
        bar.SetMax(c.max);
        // Goes to 0 first (negative values are clamped), because an unchanged value is ignored and
        // neighbouring cases such as 1/3 and 1/200 share the value 1.
        bar.SetValue(-1);
        bar.SetValue(c.value);
        Render();
        EXPECT_EQ(bar.ShownText(), c.text) << c.value << "/" << c.max;
    }
}

TEST_F(ProgressBarTest, ValueAndMaxRules) {
    bar.Create();
    bar.SetMax(0);
    EXPECT_EQ(bar.Max(), 1);
    bar.SetMax(100);
    bar.SetValue(-5);
    EXPECT_EQ(bar.Value(), 0);
    bar.SetValue(150);
    EXPECT_EQ(bar.Value(), 100);
    EXPECT_EQ(bar.FillRatio(), 1);
    bar.SetValue(50);
    // SetMax recomputes the ratio by itself: 50 of 100 becomes 50 of 200, so 0.25 before any
    // further SetValue.
    bar.SetMax(200);
    EXPECT_FLOAT_EQ(bar.FillRatio(), 0.25f);
    bar.SetValue(50);  // unchanged value: not even the ratio is touched
    EXPECT_FLOAT_EQ(bar.FillRatio(), 0.25f);
    bar.Setwidth(0.5f);
    EXPECT_EQ(bar.width(), 1);
    bar.SetTransparency(128);
    EXPECT_EQ(bar.StartColor() >> 24, 128u);
    EXPECT_EQ(bar.EndColor() >> 24, 128u);
    EXPECT_EQ(bar.TextColor() >> 24, 128u);
    bar.SetpicColor(0xFF102030u);
    // Taken after the first SetTransparency, to show that a later one leaves the picture colour as
    // it was.
    const uint32_t pic = bar.picColor();
    bar.SetTransparency(64);
    EXPECT_EQ(bar.picColor(), pic);
}

TEST_F(ProgressBarTest, StoredPropertiesAndTheAlphaColourGet) {
    bar.Create();
    bar.SetTag(u"hp");
    bar.Settooltiptext(u"health");
    bar.SetZorder(7);
    bar.SetIsAlphaBlend(kTrue);
    EXPECT_EQ(bar.Tag(), u"hp");
    EXPECT_EQ(bar.tooltiptext(), u"health");
    EXPECT_EQ(bar.Zorder(), 7);
    EXPECT_EQ(bar.IsAlphaBlend(), kTrue);
    // The get answers what was stored, then the stored colour takes the transparency as alpha.
    bar.SetTransparency(128);
    bar.SetAlphaColor(0xFF102030u);
    EXPECT_EQ(bar.AlphaColor(), 0xFF102030u);
    EXPECT_EQ(bar.AlphaColor(), 0x80102030u);
    bar.SetAlphaColor(0x00405060u);
    EXPECT_EQ(bar.AlphaColor(), 0x00405060u);
    EXPECT_EQ(bar.AlphaColor(), 0x80405060u);
}

TEST_F(ProgressBarTest, TextIsRebuiltOnceOnTheNextDraw) {
    bar.Create();
    bar.SetTextType(1);
    Render();
    // Read after a first draw, so that the initial text build is not counted.
    const uint64_t before = TextRenderCount();
    bar.SetValue(10);
    bar.SetValue(20);
    bar.SetLeft(5);
    EXPECT_EQ(TextRenderCount(), before);
    EXPECT_TRUE(bar.TextDirty());
    Render();
    Render();
    EXPECT_EQ(TextRenderCount(), before + 1);
    EXPECT_EQ(bar.ShownText(), u"20%");
}

TEST_F(ProgressBarTest, GradientFillsTheFilledShare) {
    bar.Create();
    bar.SetLeft(20);
    bar.SetTop(20);
    bar.Setwidth(100);
    bar.Setheight(20);
    // Equal end colours make the gradient uniform, so one exact value fits any filled pixel.
    bar.SetStartColor(0xFFFF0000u);
    bar.SetEndColor(0xFFFF0000u);
    bar.SetValue(40);
    ClearBackBuffer(0);
    Render();
    EXPECT_EQ(Pixel(30, 30), 0xFF0000u);
    EXPECT_EQ(Pixel(80, 30), 0u);
    EXPECT_EQ(Pixel(20, 35), 0xFF0000u);   // the outline
    EXPECT_EQ(Pixel(119, 35), 0xFF0000u);
    // The hit area includes its far edges: 20 + 100 = 120 still hits, 121 does not.
    EXPECT_EQ(bar.MouseIn(120, 40, 0, 0, 0), kHitHover);
    EXPECT_EQ(bar.MouseIn(121, 40, 0, 0, 0), kHitOutside);
}

TEST_F(ProgressBarTest, PictureFillGrowsFromTheBottomInStyleOne) {
    bar.Create();
    bar.LoadPictureEx(Texture(SolidBitmap(10, 40, 0xFF00FF00u)), 10, 40, 0, 0, 0);
    bar.SetLeft(50);
    bar.SetTop(50);
    bar.SetStyle(1);
    // A quarter of the 40 rows is 10, so the fill covers y 80 to 90 of a bar spanning 50 to 90.
    bar.SetValue(25);
    ClearBackBuffer(0);
    Render();
    EXPECT_EQ(Pixel(55, 85), 0x00FF00u);
    EXPECT_EQ(Pixel(55, 75), 0u);
}

TEST_F(ProgressBarTest, CircleStyleDrawsABoundedFan) {
    bar.Create();
    bar.LoadPictureEx(Texture(SolidBitmap(40, 40, 0xFF0000FFu)), 40, 40, 0, 0, 0);
    bar.SetLeft(100);
    bar.SetTop(100);
    bar.SetStyle(3);
    bar.SetValue(25);  // a quarter: the top-right quadrant
    ClearBackBuffer(0);
    Render();
    const auto& fan = bar.CircleVertices();
    ASSERT_EQ(fan.size(), 92u);  // the centre and 91 rim points
    for (const auto& v : fan) {
        EXPECT_GE(v.x, 100 - 1e-3);
        EXPECT_LE(v.x, 140 + 1e-3);
        EXPECT_GE(v.y, 100 - 1e-3);
        EXPECT_LE(v.y, 140 + 1e-3);
    }
    // Around the centre (120, 120), these three points lie top right, bottom left and top left.
    EXPECT_EQ(Pixel(130, 110), 0x0000FFu);
    EXPECT_EQ(Pixel(110, 130), 0u);
    EXPECT_EQ(Pixel(110, 110), 0u);
    bar.SetValue(0);
    Render();
    EXPECT_TRUE(bar.CircleVertices().empty());
}

}  // namespace
}  // namespace toolkit::test
