// The text sprite: measuring a deferred text, rendering on the first load, alignment, and the
// text drawn by the render device.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/resources/FontManager.h"
#include "engine/core/scene/TextSprite.h"
#include "platform/text/TextCodec.h"
#include "tests/engine/sprites/DeviceTestSupport.h"

namespace quillon::test {
namespace {

// Builds text sprites from GBK text and a named font, and checks their size, alignment, load state
// and the pixels they leave in the back buffer. Sprites are given the font's name and not the font
// manager, so the fixture opens the device, creates the manager on it and loads the face before a
// test builds one. A deferred text is only measured at construction and rendered by EnsureLoaded;
// the others are rendered, or fail, in the constructor.
const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class TextSpriteTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        fonts = std::make_unique<FontManager>(device->GetDevice());
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its face.
        ASSERT_EQ(fonts->LoadFace(kFontPath, "song12", 12, 12), 1);
    }
    void TearDown() override {
        // The manager was created from the device, so it is released before the base class tears
        // down.
        fonts.reset();
        DeviceFixture::TearDown();
    }
    std::unique_ptr<FontManager> fonts;
    const std::string text = platform::text::Utf8ToGbk("你好 ok");
};

TEST_F(TextSpriteTest, DeferredTextMeasuresThenRendersOnLoad) {
    int32_t w = 0, h = 0;
    ASSERT_NE(fonts->MeasureString(platform::text::FromGbk(text), "song12", 1, &w, &h), 0);
    TextSprite boxed("song12", text, 0xFFFFFFFFu, TextSprite::H_LEFT, TextSprite::V_TOP, 10.7f, -20.2f, true, false, 0,
                     true, 0, 0, 0);
    // The box is 8 larger than the measured text in both directions.
    EXPECT_EQ(boxed.GetWidth(), w + 8);
    EXPECT_EQ(boxed.GetHeight(), h + 8);
    EXPECT_FALSE(boxed.IsRendered());
    EXPECT_EQ(boxed.GetLoadState(), SimpleSprite::NOT_REQUESTED);
    // The position is cut towards zero: 10.7 becomes 10 and -20.2 becomes -20, where rounding down
    // would give -21.
    EXPECT_NEAR(boxed.GetLocalBox().GetMinimum().x, 10, 1e-3);
    EXPECT_NEAR(boxed.GetLocalBox().GetMaximum().y, -20, 1e-3);
    EXPECT_NEAR(boxed.GetLocalBox().GetMinimum().y, -20 - (h + 8), 1e-3);  // in world units

    // A larger minimum box replaces the measured one.
    TextSprite big("song12", text, 0xFFFFFFFFu, 0, 0, 0, 0, true, false, 0, true, 500, 100, 0);
    // The minimum is taken as it is, without the extra 8.
    EXPECT_EQ(big.GetWidth(), 500);

    // One call is enough: the text is rendered on the spot, with no answer to wait for as a
    // picture sprite has.
    EXPECT_TRUE(boxed.EnsureLoaded());
    EXPECT_TRUE(boxed.IsRendered());
    EXPECT_EQ(boxed.GetQuads().size(), 1u);
    EXPECT_TRUE(boxed.IsLoadSettled());
}

TEST_F(TextSpriteTest, AlignmentAndDrawing) {
    struct Case {
        int32_t h, v;
        float offsetX, offsetY;  // in units of the bitmap width and height
    };
    // Offsets follow the world's upward y, so a bottom-aligned text moves up by its height, +1,
    // while a right-aligned one moves left by its width, -1.
    for (const Case& c : {Case{TextSprite::H_LEFT, TextSprite::V_TOP, 0, 0}, Case{TextSprite::H_RIGHT, TextSprite::V_BOTTOM, -1, 1}}) {
        TextSprite s("song12", text, 0xFFFFFFFFu, c.h, c.v, 0, 0, false, false, 0, false, 0, 0, 0);
        ASSERT_TRUE(s.IsRendered());
        EXPECT_EQ(s.GetAlignOffsetX(), c.offsetX * s.GetWidth());
        EXPECT_EQ(s.GetAlignOffsetY(), c.offsetY * s.GetHeight());
    }
    TextSprite centred("song12", text, 0xFFFFFFFFu, 0, 0, 0, 0, false, false, 0, false, 0, 0, 0);
    // Halving is done in whole pixels: a width of 51 would give -25, not -25.5.
    EXPECT_EQ(centred.GetAlignOffsetX(), -static_cast<float>(static_cast<int>(centred.GetWidth()) / 2));

    // Left and top aligned at the node: the text's pixels start at the node's screen position.
    TextSprite s("song12", text, 0xFFFFFFFFu, TextSprite::H_LEFT, TextSprite::V_TOP, 0, 0, false, false, 0, false, 0,
                 0, 0);
    Matrix4 at = Matrix4::IDENTITY;
    at[0][3] = 100;
    at[1][3] = -100;
    s.SetWorldMatrix(at);
    ASSERT_TRUE(device->BeginScene());
    device->Clear();
    device->DrawSimpleSprite(&s);
    device->EndScene();
    int lit = 0, outside = 0;
    // The scan reaches 10 pixels beyond the text box on each side, so pixels that spill over are
    // counted as outside.
    for (int y = 90; y < 100 + static_cast<int>(s.GetHeight()) + 10; ++y)
        for (int x = 90; x < 100 + static_cast<int>(s.GetWidth()) + 10; ++x) {
            const bool in = x >= 100 && y >= 100 && x < 100 + s.GetWidth() && y < 100 + s.GetHeight();
            if (Pixel(x, y) != 0) (in ? lit : outside)++;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(TextSpriteTest, UnknownFontFails) {
    // This text is not deferred, so the constructor already tries to render it and ends in FAILED;
    // EnsureLoaded does not recover from that.
    TextSprite s("nofont", text, 0xFFFFFFFFu, 0, 0, 0, 0, false, false, 0, false, 0, 0, 0);
    EXPECT_FALSE(s.IsRendered());
    EXPECT_EQ(s.GetLoadState(), SimpleSprite::FAILED);
    EXPECT_FALSE(s.EnsureLoaded());
}

}  // namespace
}  // namespace quillon::test
