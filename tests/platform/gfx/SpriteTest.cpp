/*
 * Draws small textures through the sprite into a 48 x 48 back buffer and compares the pixels read
 * back with positions worked out by hand. The fixture gives each test its own device and sprite, a
 * cleared target and an open scene. A test draws, then calls Frame, which ends the scene, copies
 * the back buffer and begins a new scene, so drawing and reading can alternate. Other tests read
 * device states before, during and after a Begin/End pair, because the sprite must hand the
 * caller's states back.
 */
#include "platform/gfx/Sprite.h"

#include "platform/gfx/TextureLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

using namespace platform::gfx;

namespace {

constexpr uint32_t kSize = 48;
// The blue byte here is 0x10 while Texel puts 0x77 in blue, so background can't be mistaken for a
// drawn texel.
constexpr Color kClear = 0xFF101010;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// Texel (i, j) of the test pictures: opaque, unique per texel.
constexpr Color Texel(uint32_t i, uint32_t j) { return 0xFF000000u | (40 * i + 20) << 16 | (60 * j + 30) << 8 | 0x77; }

class SpriteTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use device_ and
    // sprite_ without checks. The format is fixed at 32 bits per pixel because Frame copies four
    // bytes for each.
    void SetUp() override {
        PresentParameters pp;
        pp.backBufferWidth = kSize;
        pp.backBufferHeight = kSize;
        pp.backBufferFormat = Format::X8R8G8B8;
        ASSERT_EQ(CreateDevice(0, 0, &pp, device_.put()), kOk);
        ASSERT_EQ(CreateSprite(device_.get(), sprite_.put()), kOk);
        ASSERT_EQ(device_->Clear(0, nullptr, ClearFlags::Target, kClear, 1.0f, 0), kOk);
        // The scene stays open for the test's draws; Frame closes it.
        ASSERT_EQ(device_->BeginScene(), kOk);
    }

    // Makes a one-level texture filled from Texel. Keep it at most 6 wide and 4 high: red is 40 *
    // i + 20, which is 220 at i = 5 but 260 at i = 6 and would spill into alpha, and green is 60 *
    // j + 30, which passes 255 at j = 4. The checks are EXPECT because ASSERT needs a function
    // returning void.
    RefPtr<ITexture> MakeTexture(uint32_t w, uint32_t h) {
        RefPtr<ITexture> tex;
        EXPECT_EQ(CreateTexture(device_.get(), w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()), kOk);
        Image img(w, h);
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i) img.At(i, j) = Texel(i, j);
        EXPECT_EQ(WriteImageToTextureLevel(tex.get(), 0, img), kOk);
        return tex;
    }

    // The back buffer as 0xRRGGBB values.
    Image Frame() {
        // The scene is ended before the buffer is locked, so the draws are complete when it is
        // read.
        EXPECT_EQ(device_->EndScene(), kOk);
        RefPtr<ISurface> back;
        EXPECT_EQ(device_->GetBackBuffer(0, BackBufferType::Mono, back.put()), kOk);
        Image img(kSize, kSize);
        LockedRect lr;
        EXPECT_EQ(back->LockRect(&lr, nullptr, LockFlags::ReadOnly), kOk);
        for (uint32_t y = 0; y < kSize; ++y) {
            // Copied row by row because the pitch is the surface's own and may differ from kSize *
            // 4; the signed offset also allows a negative pitch.
            std::memcpy(&img.pixels[size_t(y) * kSize], static_cast<uint8_t*>(lr.bits) + ptrdiff_t(y) * lr.pitch,
                        kSize * 4);
            // The top byte of an X8R8G8B8 pixel has no defined value, so it is cleared, and
            // expected values must be masked the same way.
            for (uint32_t x = 0; x < kSize; ++x) img.At(x, y) &= 0xFFFFFF;
        }
        back->UnlockRect();
        // Reopens the scene so that a test can draw again and call Frame a second time. The target
        // is not cleared, so earlier pictures stay in it.
        device_->BeginScene();
        return img;
    }

    // Checks that pixel (x, y) shows texel `expect` of the picture, every other pixel the clear colour.
    template <class Map>
    void ExpectMapped(const Image& frame, Map texelAt) {
        // Walks the whole frame, not just the sprite's area, so a stray pixel fails as well.
        // ASSERT stops at the first mismatch, which keeps one shifted sprite from reporting
        // hundreds of pixels.
        for (uint32_t y = 0; y < kSize; ++y) {
            for (uint32_t x = 0; x < kSize; ++x) {
                const Color expect = texelAt(x, y) & 0xFFFFFF;
                ASSERT_EQ(frame.At(x, y), expect) << "pixel " << x << "," << y;
            }
        }
    }

    uint32_t RS(RenderState s) {
        uint32_t v = 0;
        device_->GetRenderState(s, &v);
        return v;
    }
    uint32_t TSS(uint32_t stage, TextureStageState s) {
        uint32_t v = 0;
        device_->GetTextureStageState(stage, s, &v);
        return v;
    }

    // Declared before the sprite, so destruction in reverse order drops the sprite's reference
    // first.
    RefPtr<IDevice> device_;
    RefPtr<ISprite> sprite_;
};

}  // namespace

TEST_F(SpriteTest, UnscaledDrawPutsTexelsOnPixels) {
    const auto tex = MakeTexture(4, 3);
    const Vector2 at{10.0f, 20.0f};
    // There is no Begin here, so the draw has to bring its own states. The null arguments are
    // source rectangle, scale and rotation centre.
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF), kOk);
    // A source rectangle draws only its texels, from its own top-left corner.
    const Rect part{1, 1, 3, 3};
    const Vector2 at2{30.0f, 5.0f};
    ASSERT_EQ(sprite_->Draw(tex.get(), &part, nullptr, nullptr, 0.0f, &at2, 0xFFFFFFFF), kOk);

    ExpectMapped(Frame(), [](uint32_t x, uint32_t y) -> Color {
        if (x >= 10 && x < 14 && y >= 20 && y < 23) return Texel(x - 10, y - 20);
        // The right and bottom edges of the rectangle are exclusive, so {1, 1, 3, 3} gives 2 x 2
        // texels. Pixel (31, 6) shows texel (31 - 30 + 1, 6 - 5 + 1) = (2, 2).
        if (x >= 30 && x < 32 && y >= 5 && y < 7) return Texel(x - 30 + 1, y - 5 + 1);
        return kClear;
    });
}

TEST_F(SpriteTest, TexelForPixelDrawsMatchTheFilteredPath) {
    // A whole turn is a transform the sprite does not see as texel-aligned, so that draw goes
    // through linear filtering; it must give the same pixels as the plain draw.
    const auto tex = MakeTexture(5, 4);
    const Vector2 plain{4.0f, 4.0f}, turned{24.0f, 4.0f};
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &plain, 0xFFFFFFFF), kOk);
    // In float, 2 * pi is not exact and its sine comes out tiny but not zero, so the matrix
    // differs slightly from the identity while the picture lands where the plain one would, 20
    // pixels to the right.
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 2 * std::numbers::pi_v<float>, &turned,
                            0xFFFFFFFF),
              kOk);
    const Image frame = Frame();
    // The 12 x 12 block is larger than the 5 x 4 picture at (4, 4), so colour bleeding past its
    // edges through the filter would show up too.
    for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 12; ++x) EXPECT_EQ(frame.At(20 + x, y), frame.At(x, y)) << x << "," << y;
    // Ties the comparison to a known value, since two blocks with nothing drawn would also match.
    // The last texel (4, 3) lies at (4 + 4, 4 + 3) = (8, 7).
    EXPECT_EQ(frame.At(8, 7), Texel(4, 3) & 0xFFFFFF);
}

TEST_F(SpriteTest, RotationTurnsAboutTheGivenCentre) {
    // A quarter turn of a 4 x 2 picture about the middle of its bottom edge (2, 2), placed at
    // (10, 10): picture point (x, y) goes to (14 - y, 10 + x), so texel (i, j) to pixel (13 - j, 10 + i).
    const auto tex = MakeTexture(4, 2);
    const Vector2 centre{2.0f, 2.0f}, at{10.0f, 10.0f};
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, &centre, kQuarterTurn, &at, 0xFFFFFFFF), kOk);
    ExpectMapped(Frame(), [](uint32_t x, uint32_t y) -> Color {
        // Inverts the mapping above: pixel (13, 10) shows texel (0, 0) and pixel (12, 13) shows
        // texel (3, 1). A turn the other way would fill columns 10 and 11 instead, so the
        // direction is checked as well.
        if (x >= 12 && x <= 13 && y >= 10 && y < 14) return Texel(y - 10, 13 - x);
        return kClear;
    });
}

TEST_F(SpriteTest, ScaleThenRotateAboutCentreThenTranslate) {
    // Scale (2, 1) makes the 4 x 2 picture 8 x 2; the centre (4, 2) is the middle of the scaled
    // bottom edge; a quarter turn and a translation by (20, 20) send scaled point (sx, sy) to
    // (26 - sy, 18 + sx). Texel (i, j) covers scaled [2i, 2i + 2] x [j, j + 1], so it lands on
    // pixels (25 - j, 18 + 2i) and (25 - j, 19 + 2i). Point filtering, set between Begin and
    // Draw, keeps the magnified texels whole.
    const auto tex = MakeTexture(4, 2);
    const Vector2 scale{2.0f, 1.0f}, centre{4.0f, 2.0f}, at{20.0f, 20.0f};
    ASSERT_EQ(sprite_->Begin(), kOk);
    // Begin installs the sprite's own stage states and End puts the caller's back, so a filter
    // meant for this draw has to be set between the two.
    device_->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Point);
    device_->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Point);
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, &scale, &centre, kQuarterTurn, &at, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    ExpectMapped(Frame(), [](uint32_t x, uint32_t y) -> Color {
        // The doubled side ends up vertical, which shows that scaling comes before the turn.
        // Integer division gives two rows to each texel: pixel (25, 21) shows texel ((21 - 18) /
        // 2, 25 - 25) = (1, 0).
        if (x >= 24 && x <= 25 && y >= 18 && y < 26) return Texel((y - 18) / 2, 25 - x);
        return kClear;
    });
}

TEST_F(SpriteTest, ScalingWithoutRotationStretchesFromTheTranslation) {
    const auto tex = MakeTexture(2, 2);
    // The centre is far off on purpose: with no rotation it must not move the picture.
    const Vector2 scale{3.0f, 2.0f}, centre{100.0f, 100.0f}, at{5.0f, 7.0f};
    ASSERT_EQ(sprite_->Begin(), kOk);
    device_->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Point);
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, &scale, &centre, 0.0f, &at, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    ExpectMapped(Frame(), [](uint32_t x, uint32_t y) -> Color {
        // The 2 x 2 picture becomes 6 x 4, in columns 5 to 10 and rows 7 to 10. Pixel (10, 10)
        // shows texel (5 / 3, 3 / 2) = (1, 1).
        if (x >= 5 && x < 11 && y >= 7 && y < 11) return Texel((x - 5) / 3, (y - 7) / 2);
        return kClear;
    });
}

TEST_F(SpriteTest, ColourModulatesAndAlphaBlends) {
    const auto tex = MakeTexture(1, 1);  // texel 0xFF141E77
    // `color` is the ARGB value passed to Draw; `expect` has no alpha because Frame clears it.
    struct Case { Color color; Color expect; };
    const Case cases[] = {
        {0xFFFFFFFF, Texel(0, 0) & 0xFFFFFF},  // white keeps the texture
        {0xFFFF00FF, 0x140077},                // green channel removed
        {0x00FFFFFF, kClear & 0xFFFFFF},       // transparent: the background stays
    };
    // Each case is one pixel in its own column of row 0, so a single frame covers the table. For
    // 0xFFFF00FF, red 0x14 and blue 0x77 are multiplied by full intensity and green 0x1E by zero,
    // which gives 0x140077.
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const Vector2 at{float(i), 0.0f};
        ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, cases[i].color), kOk);
    }
    const Image frame = Frame();
    for (uint32_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(frame.At(i, 0), cases[i].expect) << i;
}

TEST_F(SpriteTest, BeginSetsSpriteStatesAndEndRestoresThem) {
    const auto mine = MakeTexture(1, 1);
    // These values all differ from the ones Begin is expected to set, so both the change and the
    // later restore can be seen.
    device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device_->SetRenderState(RenderState::SrcBlend, Blend::One);
    device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    device_->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Border);
    device_->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
    device_->SetTexture(0, mine.get());

    EXPECT_EQ(sprite_->End(), kErrInvalidCall);
    ASSERT_EQ(sprite_->Begin(), kOk);
    // The refused second Begin must not save the states again. If it did, End would restore the
    // sprite's own states and the checks after End would fail.
    EXPECT_EQ(sprite_->Begin(), kErrInvalidCall);
    EXPECT_EQ(RS(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(RS(RenderState::SrcBlend), Blend::SrcAlpha);
    EXPECT_EQ(RS(RenderState::DestBlend), Blend::InvSrcAlpha);
    EXPECT_EQ(TSS(0, TextureStageState::ColorOp), TextureOp::Modulate);
    EXPECT_EQ(TSS(0, TextureStageState::AddressU), TextureAddress::Clamp);
    uint32_t fvf = 0;
    device_->GetVertexShader(&fvf);
    // The sprite works with vertices already in screen space, so the format differs from the
    // untransformed one set above.
    EXPECT_EQ(fvf, VertexRhwDiffuseTex1::kFvf);
    ASSERT_EQ(sprite_->End(), kOk);

    EXPECT_EQ(RS(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(RS(RenderState::SrcBlend), Blend::One);
    EXPECT_EQ(TSS(0, TextureStageState::ColorOp), TextureOp::SelectArg1);
    EXPECT_EQ(TSS(0, TextureStageState::AddressU), TextureAddress::Border);
    device_->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, VertexXyzDiffuseTex1::kFvf);
    RefPtr<ITexture> bound;
    device_->GetTexture(0, bound.put());
    EXPECT_EQ(bound.get(), mine.get());

    // A draw outside Begin/End brings the same states for itself only.
    const auto other = MakeTexture(2, 2);
    const Vector2 at{1.0f, 1.0f};
    ASSERT_EQ(sprite_->Draw(other.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF), kOk);
    EXPECT_EQ(RS(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(TSS(0, TextureStageState::ColorOp), TextureOp::SelectArg1);
    device_->GetTexture(0, bound.put());
    EXPECT_EQ(bound.get(), mine.get());
    // The picture starts at (1, 1), so pixel (2, 2) shows texel (1, 1). This proves that the draw
    // did take place.
    EXPECT_EQ(Frame().At(2, 2), Texel(1, 1) & 0xFFFFFF);
}

TEST_F(SpriteTest, StageStatesSetAfterBeginApplyToTheDraw) {
    // Select the texture factor, as the engine's colour mode 5 does.
    const auto tex = MakeTexture(2, 2);
    ASSERT_EQ(sprite_->Begin(), kOk);
    // Texture, vertex colour and factor all have alpha 0xFF, so the blend replaces the background
    // and the factor's colour arrives unchanged.
    device_->SetRenderState(RenderState::TextureFactor, 0xFF00C000);
    device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    device_->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::TFactor);
    const Vector2 at{0.0f, 0.0f};
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    const Image frame = Frame();
    EXPECT_EQ(frame.At(0, 0), 0x00C000u);
    EXPECT_EQ(frame.At(1, 1), 0x00C000u);
    // Just outside the 2 x 2 picture, so the factor must not have reached it.
    EXPECT_EQ(frame.At(2, 2), kClear & 0xFFFFFF);
}

TEST_F(SpriteTest, EngineColourAndAlphaModesThroughTheSprite) {
    // The stage set-ups of the engine's colour modes 0-6 and alpha modes 0-4 and 6, chosen
    // between Begin and Draw, on a uniform 2 x 2 texture, diffuse 0x80808080 and a texture factor.
    RefPtr<ITexture> tex;
    ASSERT_EQ(CreateTexture(device_.get(), 2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()), kOk);
    const auto fill = [&](Color c) { ASSERT_EQ(WriteImageToTextureLevel(tex.get(), 0, Image(2, 2, c)), kOk); };
    constexpr uint32_t T = TextureArg::Texture, D = TextureArg::Diffuse, F = TextureArg::TFactor;
    struct Case { uint32_t op, arg1, arg2; Color expect; };
    // With texture 0x804020, diffuse 0x808080 and factor 0x102000, mode 2 gives red 0x80 * 0x80 /
    // 0xFF = 0x40, mode 4 gives 0x80 + 0x10 = 0x90 and mode 6 gives 0x80 - 0x10 = 0x70.
    const Case colourModes[] = {
        {TextureOp::SelectArg1, T, T, 0x804020},  // 0
        {TextureOp::SelectArg1, D, D, 0x808080},  // 1
        {TextureOp::Modulate, T, D, 0x402010},    // 2
        {TextureOp::Modulate, T, F, 0x080800},    // 3: tint (0x10, 0x20, 0x00)
        {TextureOp::Add, T, F, 0x906020},         // 4
        {TextureOp::SelectArg1, F, F, 0x102000},  // 5
        {TextureOp::Subtract, T, F, 0x702020},    // 6
    };
    // The alpha of the result shows as the red channel: white drawn over black with that alpha.
    const Case alphaModes[] = {
        {TextureOp::SelectArg1, T, T, 0xC0},  // 0
        {TextureOp::SelectArg1, D, D, 0x80},  // 1
        {TextureOp::Modulate, T, D, 0x60},    // 2: 0xC0 x 0x80
        {TextureOp::Modulate, T, F, 0x48},    // 3: 0xC0 x 0x60
        {TextureOp::Add, T, F, 0xFF},         // 4: saturated
        {TextureOp::Subtract, T, F, 0x60},    // 6
    };
    // Over black a blended pixel is just source times alpha. The grey from SetUp would add its own
    // share and spoil the alpha table.
    device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);

    fill(0xFF804020);
    ASSERT_EQ(sprite_->Begin(), kOk);
    device_->SetRenderState(RenderState::TextureFactor, 0xFF102000);
    // Takes alpha from the texture, which is 0xFF. The diffuse alpha of 0x80 would otherwise mix
    // the black background into the colours.
    device_->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);  // alpha mode 0
    device_->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    // The stage states change between draws of one Begin/End pair, so each draw has to use the
    // states in force when it is called. Draws held back until End would all get the last mode.
    for (uint32_t i = 0; i < std::size(colourModes); ++i) {
        const Case& c = colourModes[i];
        device_->SetTextureStageState(0, TextureStageState::ColorOp, c.op);
        device_->SetTextureStageState(0, TextureStageState::ColorArg1, c.arg1);
        device_->SetTextureStageState(0, TextureStageState::ColorArg2, c.arg2);
        // Pictures are two pixels wide, so a step of three leaves a gap column between neighbours.
        const Vector2 at{float(3 * i), 0.0f};
        ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0x80808080), kOk);
    }
    ASSERT_EQ(sprite_->End(), kOk);
    Image frame = Frame();
    for (uint32_t i = 0; i < std::size(colourModes); ++i) {
        EXPECT_EQ(frame.At(3 * i, 0), colourModes[i].expect) << "colour mode " << i;
        EXPECT_EQ(frame.At(3 * i + 1, 1), colourModes[i].expect) << "colour mode " << i;
    }

    // The same texture is refilled, which is fine at this point because Frame has already read the
    // colour results.
    fill(0xC0FFFFFF);
    ASSERT_EQ(sprite_->Begin(), kOk);
    device_->SetRenderState(RenderState::TextureFactor, 0x60FFFFFF);
    device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    // Colour now comes from the white factor alone, so only the alpha operation changes what is
    // seen. For mode 3, 0xC0 * 0x60 / 0xFF = 0x48, and white with that alpha over black gives red
    // 0x48.
    device_->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::TFactor);
    for (uint32_t i = 0; i < std::size(alphaModes); ++i) {
        const Case& c = alphaModes[i];
        device_->SetTextureStageState(0, TextureStageState::AlphaOp, c.op);
        device_->SetTextureStageState(0, TextureStageState::AlphaArg1, c.arg1);
        device_->SetTextureStageState(0, TextureStageState::AlphaArg2, c.arg2);
        // Row 10 keeps these pictures clear of the colour ones in rows 0 and 1, which are still in
        // the target.
        const Vector2 at{float(3 * i), 10.0f};
        ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0x80808080), kOk);
    }
    ASSERT_EQ(sprite_->End(), kOk);
    frame = Frame();
    for (uint32_t i = 0; i < std::size(alphaModes); ++i)
        EXPECT_EQ(frame.At(3 * i + 1, 11) >> 16, alphaModes[i].expect) << "alpha mode " << i;
}

TEST_F(SpriteTest, LostDeviceRefusesDrawingUntilReset) {
    const auto tex = MakeTexture(1, 1);
    const Vector2 at{3.0f, 3.0f};
    // Begin turns blending on, so reading 0 after the loss shows that OnLostDevice restored the
    // caller's states instead of just closing the pair.
    device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
    ASSERT_EQ(sprite_->Begin(), kOk);
    ASSERT_EQ(sprite_->OnLostDevice(), kOk);  // ends the open Begin
    EXPECT_EQ(RS(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF), kErrInvalidCall);
    EXPECT_EQ(sprite_->Begin(), kErrInvalidCall);
    ASSERT_EQ(sprite_->OnResetDevice(), kOk);
    // Works without a Begin, so the pair cut short by the loss leaves nothing behind that blocks
    // drawing.
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF), kOk);
    EXPECT_EQ(Frame().At(3, 3), Texel(0, 0) & 0xFFFFFF);
}

TEST_F(SpriteTest, DegenerateDraws) {
    const auto tex = MakeTexture(2, 2);
    // Left equals right, so the rectangle has no width; that counts as success, not as an error.
    const Rect empty{1, 1, 1, 2};
    EXPECT_EQ(sprite_->Draw(tex.get(), &empty, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFF), kOk);
    EXPECT_EQ(sprite_->Draw(nullptr, nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFF), kErrInvalidCall);
    // Draw accepts a null source rectangle, but a null transform leaves nothing to place the
    // picture with and is refused.
    EXPECT_EQ(sprite_->DrawTransform(tex.get(), nullptr, nullptr, 0xFFFFFFFF), kErrInvalidCall);
    // Null translation draws at the origin; a sprite off the screen edge is cut.
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFF), kOk);
    // At (47, -1) only texel (0, 1) falls inside the target, at pixel (47, 0).
    const Vector2 edge{float(kSize) - 1.0f, -1.0f};
    ASSERT_EQ(sprite_->Draw(tex.get(), nullptr, nullptr, nullptr, 0.0f, &edge, 0xFFFFFFFF), kOk);
    ExpectMapped(Frame(), [](uint32_t x, uint32_t y) -> Color {
        if (x < 2 && y < 2) return Texel(x, y);
        if (x == kSize - 1 && y == 0) return Texel(0, 1);
        return kClear;
    });
    IDevice* dev = nullptr;
    ASSERT_EQ(sprite_->GetDevice(&dev), kOk);
    EXPECT_EQ(dev, device_.get());
    // GetDevice hands out a counted reference, and the raw pointer does not release it by itself.
    dev->Release();
}
