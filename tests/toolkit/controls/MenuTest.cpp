// The pop-up menu: row layout, deletion, hit rows on their edges, clicks on enabled, disabled
// and empty places, the highlight and the background.
#include <gtest/gtest.h>

#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsMenu.h"

namespace toolkit::test {
namespace {

class MenuTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        menu.Create("", 10, 100, 120, 80, 4, 5, 2, u"宋体", 12, 0xFF000000u);
        for (const char16_t* c : {u"Open", u"Save", u"Quit"}) menu.AddMenuItem(c, 100, 20);
        menu.SetVisible(kTrue);
    }
    std::u16string Click(int x, int y) {
        mouse->Move(x, y);
        mouse->Down();
        mouse->Up();
        std::u16string picked;
        Frame([&](const MouseInput& m) {
            picked = menu.MouseIn(m.x, m.y, m.click, m.down);
            menu.Render();
        });
        return picked;
    }
    std::vector<int32_t> RowYs() const {
        std::vector<int32_t> ys;
        for (size_t i = 1; i < menu.Rows().size(); ++i) ys.push_back(menu.Rows()[i].rowY);
        return ys;
    }
    UI_clsMenu menu;
};

TEST_F(MenuTest, RowsStackAndCloseUpOnDelete) {
    EXPECT_EQ(RowYs(), (std::vector<int32_t>{105, 127, 149}));
    EXPECT_EQ(menu.Rows()[1].rowX, 14);
    EXPECT_EQ(menu.Rows()[1].textY, 108);  // (20 - 14) / 2 + 105
    menu.DeleteMenuItem(u"Save");
    EXPECT_EQ(RowYs(), (std::vector<int32_t>{105, 127}));
    EXPECT_EQ(menu.Rows()[2].caption, u"Quit");
    menu.DeleteMenuItem(u"Nothing");
    EXPECT_EQ(menu.Rows().size(), 3u);
    menu.SetLeft(20);
    EXPECT_EQ(menu.Rows()[1].rowX, 24);
    EXPECT_EQ(menu.Rows()[1].textX, 24);
}

TEST_F(MenuTest, ClicksReturnEnabledCaptionsAndHide) {
    EXPECT_EQ(Click(200, 200), u"");  // outside every row: stays open
    EXPECT_TRUE(menu.Visible());
    EXPECT_EQ(Click(50, 125), u"Open");  // the bottom edge of row 1 (105 + 20)
    EXPECT_FALSE(menu.Visible());
    menu.SetVisible(kTrue);
    menu.SetEnabledItem(u"Save", kFalse);
    EXPECT_FALSE(menu.GetEnabledItem(u"Save"));
    EXPECT_FALSE(menu.GetEnabledItem(u"Nothing"));
    EXPECT_EQ(Click(50, 130), u"");
    EXPECT_FALSE(menu.Visible());
    menu.SetVisible(kTrue);
    // Only a click of exactly -1 counts; a pointer over a row highlights it.
    mouse->Move(50, 150);
    EXPECT_EQ(menu.MouseIn(50, 150, 1, 0), u"");
    EXPECT_EQ(menu.HoverIndex(), 3);
    EXPECT_TRUE(menu.Visible());
}

TEST_F(MenuTest, TouchingRowsGoToTheUpperOne) {
    UI_clsMenu tight;
    tight.Create("", 0, 0, 100, 60, 0, 0, 0, u"宋体", 12, 0xFF000000u);
    tight.AddMenuItem(u"A", 80, 20);
    tight.AddMenuItem(u"B", 80, 20);
    tight.SetVisible(kTrue);
    EXPECT_EQ(tight.MouseIn(10, 20, -1, 0), u"A");
}

TEST_F(MenuTest, BackgroundAndHighlightAreDrawn) {
    EXPECT_EQ(menu.BackColor(), ARGB(150, 255, 255, 255));
    ClearBackBuffer(0x000000);
    mouse->Move(50, 150);
    Frame([&](const MouseInput& m) {
        menu.MouseIn(m.x, m.y, m.click, m.down);
        menu.Render();
    });
    EXPECT_EQ(Pixel(12, 102), 0x969696u);  // white at alpha 150 over black
    // The highlight (ARGB(100, 49, 106, 197)) over the half-white background, right of the text.
    const uint32_t p = Pixel(100, 155);
    EXPECT_LT(p & 0xFF0000, 0x900000u);
    EXPECT_GT(p & 0xFF, 0xA0u);
}

TEST_F(MenuTest, BackgroundPictureIsDrawnOpaqueAndKeepsItsWidth) {
    UI_clsMenu pictured;
    pictured.CreateEx(Texture(SolidBitmap(64, 64, 0xFF3060A0u)), 200, 20, 64, 40, 4, 4, 0, u"宋体", 12,
                      0xFFFFFFFFu);
    pictured.SetVisible(kTrue);
    EXPECT_EQ(pictured.BackColor(), 0xFFFFFFFFu);
    pictured.Setwidth(100);
    EXPECT_EQ(pictured.width(), 64);
    ClearBackBuffer(0);
    Frame([&](const MouseInput&) { pictured.Render(); });
    EXPECT_EQ(Pixel(210, 50), 0x3060A0u);
    EXPECT_EQ(Pixel(210, 62), 0u);  // the source height is the menu's 40
}

}  // namespace
}  // namespace toolkit::test
