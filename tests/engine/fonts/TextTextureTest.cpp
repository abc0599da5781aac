// Text textures on the CPU device, and the failure counters of TextureSettings.
#include <FreeImage.h>

#include <cstring>

#include "engine/core/resources/TextureSettings.h"
#include "platform/gfx/Device.h"
#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

using namespace platform::gfx;

class TextTexture : public FontTest {
protected:
    // The device is created first because the font manager made here is given its pointer. That
    // manager replaces whatever the base SetUp left in fonts, so the font has to be registered
    // again under the YaHei(16) key.
    void SetUp() override {
        PresentParameters params;
        params.backBufferWidth = 64;
        params.backBufferHeight = 64;
        ASSERT_EQ(kOk, CreateDevice(0, 0, &params, device.put()));
        FontTest::SetUp();
        fonts = std::make_unique<FontManager>(device.get());
        ASSERT_EQ(1, fonts->CreateMyFontEx(MicroHeiPath().c_str(), YaHei(16).c_str(), 16, 16));
    }
    RefPtr<IDevice> device;
};

TEST_F(TextTexture, HoldsTheRenderedStringTopRowFirst) {
    std::u16string text = u"纹理 text";
    // w and h receive the size of the rendered string, tw and th that of the texture, which is
    // checked against the level description.
    int32_t w = 0, h = 0, tw = 0, th = 0;
    RefPtr<ITexture> tex(fonts->MakeTextTexture(YaHei(16), text, 0xFFFF8000, true, true, 0xFF000000, 0, 0, 0, &w, &h,
                                                &tw, &th));
    ASSERT_TRUE(tex);
    EXPECT_EQ(1u, tex->GetLevelCount());
    SurfaceDesc desc;
    ASSERT_EQ(kOk, tex->GetLevelDesc(0, &desc));
    EXPECT_EQ(Format::A8R8G8B8, desc.format);
    EXPECT_EQ(Pool::Managed, desc.pool);
    EXPECT_EQ(static_cast<uint32_t>(tw), desc.width);
    EXPECT_EQ(static_cast<uint32_t>(th), desc.height);

    // The same string rendered as a bitmap (style 1) matches texel for texel.
    Bitmap bmp(fonts->RenderString(YaHei(16), text, 0xFFFF8000, 1, true, true, 0xFF000000));
    ASSERT_TRUE(bmp);
    // w and h are whole pixels here, unlike the 1/64 units that MeasureText returns.
    ASSERT_EQ(Width(bmp.get()), static_cast<unsigned>(w));
    ASSERT_EQ(Height(bmp.get()), static_cast<unsigned>(h));
    LockedRect locked;
    ASSERT_EQ(kOk, tex->LockRect(0, &locked, nullptr, 0));
    for (int y = 0; y < h; ++y) {
        // Rows are pitch bytes apart, which need not equal width * 4, so the step is made on a
        // byte pointer before the cast. Only the w x h text area is compared.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(bmp.get(), x, y), row[x]) << x << "," << y;
    }
    tex->UnlockRect(0);
}

TEST_F(TextTexture, NothingToRenderGivesNoTexture) {
    // Three causes, each giving null: a key that was never registered, an empty text, and a font
    // manager built without a device.
    int32_t w = -1, h = -1, tw = -1, th = -1;
    EXPECT_EQ(nullptr, fonts->MakeTextTexture("unknown", u"abc", 0xFFFFFFFF, false, false, 0, 0, 0, 0, &w, &h, &tw, &th));
    EXPECT_EQ(nullptr, fonts->MakeTextTexture(YaHei(16), u"", 0xFFFFFFFF, false, false, 0, 0, 0, 0, &w, &h, &tw, &th));
    FontManager noDevice;
    ASSERT_EQ(1, noDevice.CreateMyFontEx(MicroHeiPath().c_str(), "k", 12, 12));
    EXPECT_EQ(nullptr, noDevice.MakeTextTexture("k", u"abc", 0xFFFFFFFF, false, false, 0, 0, 0, 0, &w, &h, &tw, &th));
}

TEST(TextureSettingsTest, CountsKnownFailuresOnlyWithAHostWindow) {
    struct Case {
        Result result;
        uint32_t kind;
    };
    // The kinds are separate bits, so several can be collected in one mask; a result that is not
    // tracked maps to 0.
    const Case cases[] = {{kErrOutOfMemory, 1}, {kErrOutOfVideoMemory, 2}, {kErrNotAvailable, 8}, {kErrInvalidCall, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.kind, TextureSettings::KindOf(c.result));

    // Constructing the object is what makes it the current instance.
    TextureSettings settings(0);
    EXPECT_EQ(&settings, TextureSettings::Instance());
    settings.CountTextureFailure(kErrOutOfMemory);
    EXPECT_EQ(0, settings.TextureFailures().count1);  // no host window yet
    settings.SetHostWindow(42);
    settings.CountTextureFailure(kErrOutOfMemory);
    settings.CountTextureFailure(kErrNotAvailable);
    settings.CountTextureFailure(kErrInvalidCall);
    // Only two of the three calls count, since kErrInvalidCall has kind 0. The mask is 1 | 8 = 9;
    // the failure before the host window was set left no trace in the counts.
    EXPECT_EQ(2, settings.TextureFailures().count1);
    EXPECT_EQ(2, settings.TextureFailures().count2);
    EXPECT_EQ(9u, settings.TextureFailures().kinds);
    // Device failures have their own counters: the mask is 2 alone, without the texture bits.
    settings.CountDeviceFailure(kErrOutOfVideoMemory);
    EXPECT_EQ(1, settings.DeviceFailures().count1);
    EXPECT_EQ(2u, settings.DeviceFailures().kinds);
}

// The inner scope ends the object's life before the check, so the instance pointer must have been
// reset by then.
TEST(TextureSettingsTest, InstanceClearedAtDestruction) {
    { TextureSettings settings(1); }
    EXPECT_EQ(nullptr, TextureSettings::Instance());
}

}  // namespace
}  // namespace quillon::test
