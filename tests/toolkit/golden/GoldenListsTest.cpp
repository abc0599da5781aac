// The grouped list, the tree and the list view on the loaded libQuillonEx.so (the sample skin's
// scroll bars, the engine's glyphs), and the arrow-key mini game mid-sequence from the sample
// INI file and the image pack painted by qx-skinpaint, each compared with a committed image.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsListView.h"
#include "toolkit/controls/UI_clsMiniGame.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/controls/UI_clsTreeView.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {

namespace {

void CheckGolden(FIBITMAP* shot, const std::string& name) {
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
    ExpectGolden(shot, golden);
}

// Red grows down the image and green across it, one step per 4 pixels. At 120 x 300 the last pixel
// has red 20 + 299 / 4 = 94 and green 40 + 119 / 4 = 69; a height above 944 would carry red into
// the alpha byte. The caller frees the bitmap.
FIBITMAP* GradientBitmap(int w, int h) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        // Scan lines run bottom-up, so this makes y count from the top.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | static_cast<uint32_t>(20 + y / 4) << 16 | static_cast<uint32_t>(40 + x / 4) << 8 | 90u;
    }
    return b;
}

TEST(EngineLists, GoldenFriendsTreeAndListView) {
    // Nothing in this test advances the clock, so it stays at 100000 for both the warm-up frame
    // and the captured one.
    platform::sys::TestClock clock(100000);
    EngineHost host(QX_INSTALL_DIR);
    ASSERT_TRUE(host.Started()) << host.Error();
    ASSERT_TRUE(LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating"));
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");

    // A Style 3 friends list: an open group with a link and an icon line, a closed group.
    UI_clsListBoxEx friends;
    friends.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    friends.SetLeft(10);
    friends.SetTop(10);
    friends.Setwidth(200);
    friends.Setheight(150);
    friends.SetfontSize(12);
    friends.SetStyle(3);
    friends.LoadIcon(5, UI().ResTable[1].Texture, UI().ResTable[1].width, UI().ResTable[1].height);
    friends.AddItem(u"我的好友", u"", u"g1");
    friends.AddItem(u"<c:255,255,220,120>张三</c> <l:42;chat>聊天</l>", u"g1", u"c1");
    // The closing 5 is the number the icon was registered under in LoadIcon above.
    friends.AddItem(u"李四 在线", u"g1", u"c2", 0, 5);
    friends.AddItem(u"陌生人", u"", u"g2");
    friends.AddItem(u"王五", u"g2", u"c3");
    friends.ItemExpanded(u"g2", kFalse);
    friends.SetLink(u"g2", u"1;Expande;g2;1", u"＋ ", u"1;Expande;g2;0");
    int32_t linkX = 0, linkY = 0;
    // The pointer position is taken from the laid-out runs rather than fixed, so it follows the
    // link if glyph widths change. The 4 pixel offset puts it inside the run; with no matching run
    // linkX stays 0 and the assertion below stops the test.
    for (const auto& r : friends.TextBlock())
        if (r.Link == u"42;chat") {
            linkX = friends.Left() + r.X + 4;
            linkY = friends.Top() + r.Y + 4;
        }
    ASSERT_GT(linkX, 0);

    // A tree with a row cut at its width, hovered so that its tip shows the whole text.
    UI_clsTreeView tree;
    tree.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    tree.SetLeft(240);
    tree.SetTop(10);
    tree.Setwidth(150);
    tree.Setheight(100);
    tree.SetiRow_Height(20);
    tree.SetiDistance_Shrink(10);
    for (auto [parent, key, text] : {std::tuple{u"", u"r1", u"牌友"}, std::tuple{u"r1", u"a", u"张三"},
                                     std::tuple{u"r1", u"b", u"一位名字非常非常长的牌友"},
                                     std::tuple{u"", u"r2", u"系统消息"}}) {
        std::u16string t = text;
        tree.Add_Node(parent, key, t, -1, 0);
    }
    // This frame comes before r1 is opened and is not compared with any image.
    host.Frame([&] { tree.Render(); });
    tree.Node_OpenClose(u"r1", kTrue);
    int16_t moved = 0;
    tree.Set_SelectNodeIndex(2);

    // A list view of two pictures over a tall background, one with a label.
    UI_clsListView view;
    view.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 420, 10, 120, 120,
                        nullptr);
    int32_t w = 0, h = 0;
    FIBITMAP* background = GradientBitmap(120, 300);
    // The picture is 300 high in a view 120 high, so 180 rows do not fit.
    view.LoadPictureEx(host.Init().Handle2Texture(background, &w, &h), 120, 300);
    // Freed only after Handle2Texture has read it; from here on the view works with the texture.
    FreeImage_Unload(background);
    view.AddItemEx(UI().ResTable[1].Texture, u"coin", u"金币", 10, 10, 16, 16, 0xFFFFFFFFu);
    view.AddItemEx(UI().ResTable[2].Texture, u"star", u"星星", 50, 40, UI().ResTable[2].width, UI().ResTable[2].height,
                   0xFFFFFFFFu);
    view.SetItemText(u"coin", u"x3", 0, 0, 12, 0xFFFFFF00u);

    constexpr int kW = 560, kH = 200;
    // The order matters: Pass draws, BackBuffer reads the pixels, and EndFrame closes the frame
    // only after that.
    host.Pass([&] {
        (void)friends.Render(linkX, linkY, kFalse, kFalse, kFalse);
        // The tree's top is 10 and its rows are 20 high, so y = 55 lies 45 below the top, in the
        // third row. With r1 open that is node b, the one with the long name.
        tree.MouseIn(260, 55, kFalse, kFalse, moved);
        tree.Render();
        // The point (0, 0) lies outside the view, which starts at (420, 10), so neither picture is
        // hovered.
        view.MouseIn(0, 0, kFalse, kFalse);
        view.Render();
    });
    FIBITMAP* shot = BackBuffer(host.Device(), kW, kH);
    host.EndFrame();
    // A non-fatal check, so the image is still compared when the tip is missing.
    EXPECT_EQ(tree.Tip().Visible(), kTrue);
    CheckGolden(shot, "lists.png");
}

TEST(EngineLists, GoldenMiniGameMidSequence) {
    platform::sys::TestClock clock(100000);
    EngineHost host(QX_INSTALL_DIR);
    ASSERT_TRUE(host.Started()) << host.Error();
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/UI/minigame.act");
    // These fatal checks stop the test on an unsuitable image pack, before the game is built from
    // it; entry 12 has the same width of 400 that the game must report below.
    ASSERT_GE(UI().ResTable.size(), 71u);
    ASSERT_EQ(UI().ResTable[12].width, 400);

    UI_clsMiniGame game;
    game.Create(std::string(QX_INSTALL_DIR) + "/UI/minigame.ini", 20, 60);
    ASSERT_EQ(game.width(), 400);
    game.PlayEx(1, {0, 1, 2, 3, 4, 1, 2, 3, 4});
    // Starting at 11 lets the single key press below show up as 12.
    game.SetiComboNum(11);
    // 70 steps of 25 ms bring the game to 1750 ms. The clock moves before each frame, so the last
    // frame is drawn at that time.
    for (int f = 0; f < 70; ++f) {
        clock.Advance(25);
        host.Frame([&] { (void)game.Render(false); });
    }
    // The frame count and step above decide which arrow is due; changing either can make this
    // fail. It is fatal because key 38 is meant for arrow 1.
    ASSERT_EQ(game.GoalArrow(), 1);
    EXPECT_EQ(game.CheckKey(38), u"");
    for (int f = 0; f < 4; ++f) {
        clock.Advance(25);
        host.Frame([&] { (void)game.Render(false); });
    }
    constexpr int kW = 460, kH = 120;
    // One more equal step: the captured frame is the fifth after the key, 125 ms later and 1875 ms
    // from the start.
    clock.Advance(25);
    host.Pass([&] { (void)game.Render(false); });
    FIBITMAP* shot = BackBuffer(host.Device(), kW, kH);
    host.EndFrame();
    EXPECT_EQ(game.iComboNum(), 12);
    CheckGolden(shot, "minigame.png");
}

}  // namespace
}  // namespace toolkit::test
