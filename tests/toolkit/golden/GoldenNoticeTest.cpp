// The notice controls on the loaded libQuillonEx.so, each compared with a committed image: a
// lottery-rules message panel (sample markup, a countdown caption, a selected picture) scrolled so
// that the view spans two of its pages; the clients' shared tip with a goods text (colours, a
// picture tag, a label block); and a speech bubble with a face and a goods link. Clocks are fixed.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsGetImg.h"

namespace toolkit::test {

namespace {

// A 32-bit bitmap of one colour, with a border of `edge` pixels in another.
FIBITMAP* FramedBitmap(int w, int h, int edge, uint32_t fill, uint32_t border) {
    // Each pixel is one 0xAARRGGBB word. The pattern is the same from either end, so FreeImage's
    // bottom-first row order does not matter here. The caller owns the bitmap and must unload it.
    FIBITMAP* b = FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, y));
        for (int x = 0; x < w; ++x)
            row[x] = (x < edge || y < edge || x >= w - edge || y >= h - edge) ? border : fill;
    }
    return b;
}

// A tail pointing down: a triangle with edges, clear around it.
FIBITMAP* TailBitmap(int w, int h, uint32_t fill, uint32_t edge) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (int y = 0; y < h; ++y) {
        // FreeImage stores the bottom row first, so h - 1 - y makes y = 0 the top row and puts the
        // wide end of the tail on top.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y));
        // Half the triangle's width at row y. With w = 12 and h = 8 it is 6 at the top and 0.75 in
        // the last row, where just x = 5 and x = 6 (d = 0.5) fall inside, and both become edge.
        const double half = w / 2.0 * (h - y) / h;
        for (int x = 0; x < w; ++x) {
            const double d = std::abs(x + 0.5 - w / 2.0);
            // Outside the slope the pixel is clear, within 1.5 pixels of it the pixel is edge, and
            // further in it is fill.
            row[x] = d >= half ? 0u : d >= half - 1.5 ? edge : fill;
        }
    }
    return b;
}

class EngineNotice : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is made before the host and released after it, so the engine and the toolkit
        // live wholly within the fixed time.
        clock = std::make_unique<platform::sys::TestClock>(500000);
        host = std::make_unique<EngineHost>(QX_INSTALL_DIR);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_TRUE(host->Started()) << host->Error();
        ASSERT_TRUE(LoadSampleSkin(host->Init(), QX_INSTALL_DIR, u"dating"));
        // The markup and the tip ask for this font name. Text in a name that is not registered
        // renders as nothing.
        host->Init().CreateFont(std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"雅黑");
        pack.Init(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    }
    void TearDown() override {
        // The pack goes first, while the device that its textures belong to still exists.
        // Resetting the host then ends the engine.
        pack.Delete();
        host.reset();
        clock.reset();
    }
    TextureRef PackPicture(int32_t key, int32_t* w, int32_t* h) {
        int32_t tx = 0, ty = 0;
        return pack.GetImgData_Ex(key, w, h, &tx, &ty);
    }
    // One pass of `draw` compared with data/<name> (QX_UPDATE_GOLDEN=1 rewrites it).
    template <class F>
    void ExpectGolden(const char* name, int w, int h, F draw) {
        // Pass leaves the frame open, so the shot has to be read from the back buffer before
        // EndFrame finishes it.
        host->Pass(draw);
        FIBITMAP* shot = BackBuffer(host->Device(), w, h);
        host->EndFrame();
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
        // When rewriting, the shot becomes the new golden image and nothing is compared. Both ways
        // out unload the shot.
        if (UpdatingGolden()) {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
            FreeImage_Unload(shot);
            return;
        }
        // The result is the number of differing pixels, or -1 when the golden image cannot be
        // loaded or has another size, so those cases fail too.
        EXPECT_EQ(CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
        FreeImage_Unload(shot);
    }

    std::unique_ptr<platform::sys::TestClock> clock;
    std::unique_ptr<EngineHost> host;
    UI_clsGetImg pack;
};

std::u16string LotteryRules() {
    std::u16string t =
        u"<title font=雅黑;size=11;color=(255,255,255,0);id=1></title>"
        u"<body font=雅黑;size=10;color=(255,255,255,255)><size=10><color=(255,0,255,0)>抽奖说明:</color></size>"
        u"<en><en>1.登录大厅即视为签到，签到后有抽奖机会；<en>";
    const char16_t* lines[] = {u"2.每天最多抽奖三次，次数次日清零；", u"3.奖品在抽中后发到背包，请注意查收；",
                               u"4.金币奖励直接加到账户余额；", u"5.活动期间每日更新奖池。"};
    // Four lines repeated 14 times put 56 lines ahead of the countdown, and 12 more follow the
    // pictures. This length is what pushes the text onto a second page.
    for (int round = 0; round < 14; ++round)
        for (const char16_t* line : lines) t += std::u16string(line) + u"<en>";
    // The countdown is given in seconds: 3725 = 3600 + 2 * 60 + 5, or 1 hour, 2 minutes and 5
    // seconds.
    t += u"<color=(255,255,255,0)>距本轮开奖还有：</color><empty;width=100;type=1>3725</empty><en>";
    t += u"本轮大奖：<img=coin;width=16;height=16;id=prize1>金币一袋</img><img=star;width=48;height=48;id=prize2>幸运星"
         u"</img> 详见<a=rules>[活动规则]</a><en>";
    for (int round = 0; round < 3; ++round)
        for (const char16_t* line : lines) t += std::u16string(line) + u"<en>";
    return t + u"</body>";
}

TEST_F(EngineNotice, GoldenRulesPanelAcrossAPageBoundary) {
    UI_clsCmdFormat panel;
    panel.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    panel.SetLeft(10);
    panel.SetTop(10);
    panel.Setwidth(300);
    panel.Setheight(220);
    panel.SetVisible(kTrue);
    int32_t w = 0, h = 0;
    // The names passed to LoadSprite, coin and star, are the ones the img tags in the markup refer
    // to.
    TextureRef coin = PackPicture(1, &w, &h);
    panel.LoadSprite(coin, static_cast<int16_t>(w), static_cast<int16_t>(h), u"coin", 0);
    // The star sheet's first picture, and a frame as large as a picture of the text.
    FIBITMAP* star = FreeImage_Load(FIF_PNG, (std::string(QX_INSTALL_DIR) + "/UI/star.png").c_str(), 0);
    ASSERT_NE(star, nullptr);
    // The bitmap is unloaded as soon as the texture is made. w and h receive the size of the whole
    // sheet, which is why the sprite below is given 48 x 48 outright.
    TextureRef starTexture = host->Init().Handle2Texture(star, &w, &h);
    FreeImage_Unload(star);
    panel.LoadSprite(starTexture, 48, 48, u"star", 0);
    // The fill is fully transparent, so just a 2-pixel border is drawn and the selected picture
    // stays visible inside it.
    FIBITMAP* frame = FramedBitmap(48, 48, 2, 0x00000000u, 0xFFFFD700u);
    TextureRef frameTexture = host->Init().Handle2Texture(frame, &w, &h);
    FreeImage_Unload(frame);
    panel.LoadSprite(frameTexture, 48, 48, u"", 1);
    panel.CmdFormat(LotteryRules());
    panel.SelectPicture(u"prize2");
    host->Frame([&] { panel.Render(); });
    // The list holds one entry more than there are pages, so three entries mean two pages. Entry 1
    // is used below as the place where the first page ends.
    ASSERT_EQ(panel.Pages().size(), 3u);  // two pages
    EXPECT_EQ(panel.MessID(), u"1");

    // The view holds the countdown and the pictures, with the first page's end in it.
    int32_t pictureTop = 0;
    // Zero stands for "not found yet", so the first picture run wins. Run positions include the
    // panel's own top, which is taken off to get a position within the panel.
    for (const CmdRun& r : panel.Runs())
        if (r.Kind == kCmdPicture && pictureTop == 0) pictureTop = r.RectTop - panel.Top();
    // This aims the first picture at 110, the middle of the 220-pixel view.
    const int32_t offset = pictureTop - 110;
    // The bar counts in steps of ScrollGap pixels and the fraction is cut off. With a gap of 20,
    // an offset of 1015 would give 50 steps, or 1000 pixels.
    panel.Bar().SetValue(static_cast<int16_t>(offset / panel.ScrollGap()));
    // The page boundary has to fall strictly inside the view, or the image would show one page and
    // miss the seam between the two. The real scroll offset is used, since the step rounding may
    // have moved it.
    const int32_t boundary = panel.Pages()[1].Height - panel.ScrollOffset();
    ASSERT_GT(boundary, 0);
    ASSERT_LT(boundary, panel.height());

    // One second of rendering steps the countdown: 1小时2分钟5秒 → 1小时2分钟4秒.
    clock->Advance(1000);
    host->Frame([&] { panel.Render(); });
    EXPECT_EQ(panel.GetCaption(1), u"3724");
    ExpectGolden("notice_panel.png", 330, 240, [&] { panel.Render(); });
    panel.Delete();
}

TEST_F(EngineNotice, GoldenSharedTipWithAGoodsText) {
    // The tip as the clients make it at start-up.
    UI_clsToolTip tip;
    tip.Create(TextureRef(), 0, 0, nullptr);
    tip.SetFillColor(0xFF000000u);
    tip.SetTransparency(200);
    tip.SetFrameColor(0xC8E5BD26u);
    tip.SetFontName(u"雅黑");
    tip.SetfontSize(10);
    tip.Setwidth(255);
    int32_t w = 0, h = 0;
    TextureRef coin = PackPicture(1, &w, &h);
    tip.LoadTipRes(coin, 1, 1, w, h, w, h, 0, 0);
    const std::u16string goods =
        u"<c:255,255,215,0><s:12>紫色宝石</s></c><n><img:1,1,216,6>"
        u"<c:255,160,200,255>类型</c>：<t:60>镶嵌宝石<n>"
        u"<c:255,160,200,255>攻击</c>：<t:60><c:255,0,255,0>+30</c><n>"
        u"<c:255,160,200,255>防御</c>：<t:60><c:255,255,80,80>-5</c><n>"
        u"说明：一颗闪亮的宝石，可以镶嵌在任何一件装备上，镶嵌后不能取下。<n>"
        u"<c:255,128,128,128><l:0>售价：1200 金币</l></c>";
    // The hall's hover handler for a goods slot at (40, 150)-(72, 182).
    tip.Settext(u"");
    // The old text is cleared and the width put back before the goods text is set, so the layout
    // starts from 255 pixels again.
    tip.Setwidth(255);
    tip.Settext(goods);
    tip.SetLeft(72 + 10);
    // The tip's bottom meets the slot's top at 150, unless that would leave the screen: a height
    // of 120 gives 30, a height of 200 is held at 0. The height is known just after the text is
    // set, so this must follow Settext.
    tip.SetTop(std::max(0.0f, 150 - tip.height()));
    tip.SetVisible(kTrue);
    EXPECT_GE(tip.LineCount(), 5);
    // The tag <img:1,1,216,6> comes back with its first number one lower, 0 instead of 1, and the
    // other three unchanged.
    EXPECT_EQ(tip.TipAnims(), (std::vector<int32_t>{0, 1, 216, 6}));
    // The text between the l tags ends up in the tip's label without its tags. Comparing as UTF-8
    // keeps a failure message readable.
    EXPECT_EQ(platform::text::ToUtf8(tip.Label().caption()), "售价：1200 金币");
    // These sizes just prove that the tip and a 12-pixel margin fit the picture. The shot itself
    // is always 400 x 300, so the golden image keeps its size.
    const int shotW = static_cast<int>(tip.Left() + tip.width()) + 12;
    const int shotH = static_cast<int>(tip.Top() + tip.height()) + 12;
    ASSERT_LE(shotW, 400);
    ASSERT_LE(shotH, 300);
    ExpectGolden("notice_tip.png", 400, 300, [&] { tip.Render(); });
    tip.Delete();
}

TEST_F(EngineNotice, GoldenBubbleWithAFaceAndALink) {
    // This loads the image pack into the toolkit itself, apart from the fixture's own pack, so
    // that the faces have pictures.
    host->Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    UI_clsSpeak bubble;
    bubble.LoadKeyWordRes(std::string(QX_INSTALL_DIR) + "/data/UI/faces.xml");
    ASSERT_EQ(UI().SpeakFaceTable.size(), 3u);
    FIBITMAP* panelDib = FramedBitmap(12, 12, 1, 0xE0FFF8E0u, 0xFF806040u);
    FIBITMAP* tailDib = TailBitmap(12, 8, 0xE0FFF8E0u, 0xFF806040u);
    bubble.CreateEx(panelDib, tailDib, 5);
    bubble.SetOriginalWidth(150);
    bubble.Setcolor(0xFF202020u);
    bubble.SetLeft(20);
    bubble.SetTop(20);
    // Character 28 separates the fields of a link, 30 opens it and 31 closes it. These are control
    // characters, so they do not clash with visible text.
    const std::u16string s(1, char16_t(28));
    bubble.Talk(u"今晚一起打牌吗/1 我刚拿到" + std::u16string(1, char16_t(30)) + u"1" + s + u"1001" + s + u"2" + s +
                u"3" + s + u"4" + s + u"[紫色宝石]" + std::u16string(1, char16_t(31)) + u"，快来看！");
    EXPECT_EQ(bubble.Visible(), kTrue);
    ExpectGolden("notice_bubble.png", 200, 120, [&] { bubble.Render(kFalse); });
    bubble.Delete();
    // The face table belongs to the toolkit's shared state, not to the bubble, so the test cuts it
    // back to its first entry itself.
    UI().SpeakFaceTable.resize(1);
    // The test still owns both bitmaps and releases them after the bubble they were handed to is
    // deleted.
    FreeImage_Unload(panelDib);
    FreeImage_Unload(tailDib);
}

}  // namespace
}  // namespace toolkit::test
