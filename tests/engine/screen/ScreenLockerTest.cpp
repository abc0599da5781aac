// The screen locker: the solid lock, the cinema bars, the layout of list and single texts, the
// map caption's timing, and texts rendered through the font manager.
#include <cmath>
#include <memory>

#include "engine/core/screen/ScreenLocker.h"
#include "engine/core/resources/FontManager.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

// Adds a locker on the fixture's queue. The tests drive it either by whole frames or by calling
// GetDrawList directly, which lets them check the layout without rendering.
class ScreenLockerTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        locker = std::make_unique<ScreenLocker>(*queue);
    }
    void TearDown() override {
        // The locker was built on a reference to the queue, so it must go before the base TearDown
        // destroys that queue.
        locker.reset();
        ScreenFixture::TearDown();
    }
    // A rendered text whose texture is twice its size.
    ScreenText Text(int32_t w, int32_t h, uint32_t argb = 0xFFFFFFFFu) {
        // The shares say how much of the texture the text fills: a 100 x 20 text gets a 200 x 40
        // texture and 0.5 each way, so a layout that used the texture size instead would show up
        // in the positions.
        ScreenText t;
        t.texture = SolidTexture(static_cast<uint32_t>(w * 2), static_cast<uint32_t>(h * 2), argb);
        t.textureWidth = w * 2;
        t.textureHeight = h * 2;
        t.widthShare = 0.5f;
        t.heightShare = 0.5f;
        return t;
    }

    std::unique_ptr<ScreenLocker> locker;
};

TEST_F(ScreenLockerTest, BarsCloseTo150PixelsIn30FramesAndOpenAgainIn30More) {
    locker->Lock(ScreenLocker::BARS, 0xFF102030u);
    locker->AddRenderedText(Text(40, 20), ScreenLocker::LIST);
    // 150 pixels in 30 frames is 5 a frame on average. The count is in frames, not milliseconds:
    // the clock is never advanced here.
    for (int frame = 1; frame <= 30; ++frame) Frame();
    EXPECT_EQ(locker->GetTopBar().bottom, 150);
    EXPECT_EQ(locker->GetBottomBar().top, 768 - 150);
    // The bar edges are exclusive at the bottom and inclusive at the top: the upper bar fills rows
    // 0 to 149 and the lower one rows 618 to 767, so each pair of reads straddles an edge.
    EXPECT_EQ(Pixel(500, 149), 0x102030u);
    EXPECT_EQ(Pixel(500, 150), 0x000000u);
    EXPECT_EQ(Pixel(10, 618), 0x102030u);
    EXPECT_EQ(Pixel(10, 617), 0x000000u);
    EXPECT_EQ(locker->GetBarPhase(), ScreenLocker::CLOSING) << "the phase ends at the first still frame";
    Frame();
    EXPECT_EQ(locker->GetBarPhase(), ScreenLocker::STILL);
    EXPECT_EQ(Pixel(512, 384 - 10), 0xFFFFFFu) << "the list text shows once the bars stand";

    locker->Lock(ScreenLocker::SOLID, 0xFFFF0000u);  // ignored while locked
    EXPECT_EQ(locker->GetLockType(), ScreenLocker::BARS);

    // Unlocking bars only starts the opening. IsLocked stays true until they have left the screen,
    // unlike the solid lock, which is released at once.
    locker->Unlock();
    EXPECT_EQ(locker->GetListTextCount(), 0u) << "texts go at the unlock";
    for (int frame = 1; frame <= 30; ++frame) Frame();
    EXPECT_EQ(locker->GetTopBar().bottom, 0);
    EXPECT_TRUE(locker->IsLocked());
    // As at the closing, the state changes one frame after the bars reach their end position:
    // frame 30 brings them to 0 and frame 31 releases the lock. The queue's layer is checked after
    // one more frame.
    Frame();
    EXPECT_FALSE(locker->IsLocked());
    EXPECT_FALSE(locker->IsShown());
    Frame();
    EXPECT_TRUE(queue->GetLayer(2).empty());
    EXPECT_EQ(Pixel(500, 10), 0u);
}

TEST_F(ScreenLockerTest, SolidLockPaintsTheWholeFrameOverTheClientUntilUnlocked) {
    locker->Lock(ScreenLocker::SOLID, 0xFF336699u);
    // The passes are run by hand instead of through Frame, so that a white 200 x 200 patch can be
    // drawn between them as the client would. Pixel (100, 100) lies in the patch and shows the
    // lock colour only if the upper pass paints over it; (1000, 700) lies outside it.
    Gfx()->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
    queue->RenderLower(true);
    const gfx::Rect client{0, 0, 200, 200};
    Gfx()->Clear(1, &client, gfx::ClearFlags::Target, 0xFFFFFFFFu, 1.0f, 0);
    queue->RenderUpper(true);
    EXPECT_EQ(Pixel(100, 100), 0x336699u);
    EXPECT_EQ(Pixel(1000, 700), 0x336699u);
    locker->Unlock();
    EXPECT_EQ(device->GetClearColor(), 0u);
    EXPECT_FALSE(locker->IsLocked());
    Frame();
    EXPECT_EQ(Pixel(100, 100), 0u);
}

TEST_F(ScreenLockerTest, ListTextsStackInTheMiddleAndTheSingleTextInTheBottomBar) {
    locker->Lock(ScreenLocker::SOLID, 0xFF000000u);
    for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        locker->AddRenderedText(Text(100, 20, colour), ScreenLocker::LIST);
    }
    locker->AddRenderedText(Text(60, 30, 0xFFFFFFFFu), ScreenLocker::SINGLE);
    Frame();
    // The list texts come first, in the order they were added, and the single text last.
    const auto& list = locker->DrawList();
    ASSERT_EQ(list.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // Each text is centred by its own width: (1024 - 100) / 2 = 462. Down the screen each 20
        // pixel text takes a step of 30, and three steps centred give (768 - 90) / 2 = 339.
        EXPECT_EQ(list[i].translationX, 462.0f);
        EXPECT_EQ(list[i].translationY, 339.0f + 30.0f * i);
    }
    EXPECT_EQ(list[3].translationX, 482.0f);
    EXPECT_EQ(list[3].translationY, 678.0f);  // (150 - 30) / 2 + 618
    EXPECT_EQ(Pixel(470, 345), 0xFF0000u);
    EXPECT_EQ(Pixel(470, 375), 0x00FF00u);
    EXPECT_EQ(Pixel(470, 405), 0x0000FFu);
    EXPECT_EQ(Pixel(490, 690), 0xFFFFFFu);

    // Another kind follows the lock type: a list text under a solid lock.
    locker->AddRenderedText(Text(100, 20), 7);
    EXPECT_EQ(locker->GetListTextCount(), 4u);
}

TEST_F(ScreenLockerTest, CaptionGrowsHoldsAndFadesOnTheEngineClock) {
    locker->AddRenderedText(Text(100, 40), ScreenLocker::CAPTION);
    Frame();
    EXPECT_FALSE(locker->IsShown()) << "never locked: the element stays hidden";
    EXPECT_TRUE(queue->GetLayer(2).empty());
    // A lock and unlock is what makes the element shown, and the caption has to be added again
    // afterwards because the unlock drops it.
    locker->Lock(ScreenLocker::SOLID, 0xFF000000u);
    locker->Unlock();  // shown and unlocked; the unlock clears the texts
    EXPECT_FALSE(locker->HasCaption());
    locker->AddRenderedText(Text(100, 40), ScreenLocker::CAPTION);

    struct Step {
        uint32_t advance;
        float scale;
        uint32_t alpha;
    };
    // The advances add up to 0, 250, 1000, 5999, 6000, 7000 and 7999 ms. The scale grows by 2 a
    // second to 2.0 at 1000 ms, holds until 6000, then grows by 1 a second while alpha falls by
    // 120 a second: at 7000 ms it is 255 - 120 = 135.
    const Step steps[] = {{0, 0.0f, 255}, {250, 0.5f, 255}, {750, 2.0f, 255}, {4999, 2.0f, 255},
                          {1, 2.0f, 255}, {1000, 3.0f, 135}, {999, 3.999f, 15}};
    ASSERT_TRUE(locker->GetDrawList() || true);  // the first draw starts the caption's time
    for (const Step& s : steps) {
        Advance(s.advance);
        ASSERT_TRUE(locker->GetDrawList()) << Now();
        const ScreenDrawEntry& e = locker->DrawList().front();
        EXPECT_NEAR(e.scaleX, s.scale, 1e-3) << Now();
        EXPECT_EQ(e.colour >> 24, s.alpha) << Now();
        EXPECT_EQ(e.colour & 0xFFFFFFu, 0xFFFFFFu);
        // The scaled caption is centred 200 pixels above the middle. At scale 2 it is 80 high, so
        // (768 - 80) / 2 - 200 = 144, and ceil(143.5) gives 144.
        EXPECT_NEAR(e.translationY, std::ceil((768 - 40 * s.scale) / 2 - 200 - 0.5f), 1e-3);
    }
    // The end is exclusive: at 7999 ms the caption was still drawn, and at 8000 the draw call
    // itself drops it.
    Advance(1);  // 8000 ms
    EXPECT_FALSE(locker->GetDrawList());
    EXPECT_FALSE(locker->HasCaption());
}

TEST_F(ScreenLockerTest, TextsNeedAFontRegisteredUnderTheirKey) {
    // The manager is not passed to the locker, so AddText has to find the font by its key alone.
    FontManager fonts(Gfx());
    locker->Lock(ScreenLocker::SOLID, 0xFF000000u);
    locker->AddText("abc", "nofont", 0xFFFFFFFFu, ScreenLocker::LIST);
    EXPECT_EQ(locker->GetListTextCount(), 0u);
    if (fonts.LoadFace("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "screen", 16, 16) != 1) {
        GTEST_SKIP() << "no system font";
    }
    locker->AddText("abc", "screen", 0xFFFFFFFFu, ScreenLocker::LIST);
    EXPECT_EQ(locker->GetListTextCount(), 1u);
}

}  // namespace
}  // namespace quillon::test
