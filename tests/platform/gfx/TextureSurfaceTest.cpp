// Texture formats, levels, render targets and the back-buffer copy; the texture levels' memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/TextureMemory.h"

namespace gfxtest {
namespace {

// Drives a small 8 x 8 device through its texture and surface calls and checks exact pixels or
// error codes. A typical test fills a texture by lock, clear or copy, draws it with a quad and
// reads the target back, so a wrong conversion or offset shows up as a wrong 32-bit value. The
// fixture sets the shared device state first, and a test must put back any render target it
// replaces before reading the back buffer. A derived fixture reuses the same device to check how
// level memory is zeroed, reused and given back, comparing allocator statistics taken before and
// after.
class TextureSurfaceTest : public ::testing::Test {
protected:
    // Turns off whatever could alter a texel on its way to the target. Selecting the first
    // argument for colour and alpha passes the texture's value through without the quad's diffuse,
    // which the exact comparisons depend on.
    void SetUp() override {
        dev = MakeDevice(8, 8);
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
    }
    // Tests leave stage 0 bound to a texture held by a local reference, so the stage is emptied
    // before the device goes.
    void TearDown() override { dev->SetTexture(0, nullptr); }
    RefPtr<IDevice> dev;
};

TEST_F(TextureSurfaceTest, FormatsReadAsArgb) {
    // One texel per case, with the colour it must read as. Narrow channels widen by repeating
    // their bits: 0x8F0F in A4R4G4B4 has alpha 8, red F, green 0 and blue F, giving 0x88FF00FF. A
    // format without alpha reads as opaque, and A8 reads with black colour.
    struct Case {
        Format format;
        uint32_t raw;  // little-endian bytes of one texel
        uint32_t expect;
    } cases[] = {
        {Format::A8R8G8B8, 0x80123456u, 0x80123456u}, {Format::X8R8G8B8, 0x00123456u, 0xFF123456u},
        {Format::R5G6B5, 0xF800u, 0xFFFF0000u},       {Format::R5G6B5, 0x07E0u, 0xFF00FF00u},
        {Format::A1R5G5B5, 0x801Fu, 0xFF0000FFu},     {Format::A1R5G5B5, 0x7C00u, 0x00FF0000u},
        {Format::A4R4G4B4, 0x8F0Fu, 0x88FF00FFu},     {Format::A8, 0x80u, 0x80000000u},
        {Format::L8, 0x40u, 0xFF404040u},
    };
    RefPtr<ISurface> rt;
    ASSERT_EQ(dev->CreateRenderTarget(2, 2, Format::A8R8G8B8, MultiSampleType::None, true, rt.put()), kOk);
    ASSERT_EQ(dev->SetRenderTarget(rt.get(), nullptr), kOk);
    for (const Case& c : cases) {
        RefPtr<ITexture> tex;
        ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, c.format, Pool::Managed, tex.put()), kOk);
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), kOk);
        // Copies just the texel's own size, so an 8-bit format takes the low byte of `raw` and a
        // 16-bit one the low two. This relies on a little-endian host.
        std::memcpy(lr.bits, &c.raw, FormatBytesPerPixel(c.format));
        ASSERT_EQ(tex->UnlockRect(0), kOk);
        dev->SetTexture(0, tex.get());
        DrawQuad(dev.get(), 0, 0, 2, 2, 0xFFFFFFFFu);
        // Index 3 is pixel (1, 1), the last of the 2 x 2 target.
        EXPECT_EQ(ReadSurface(rt.get())[3], c.expect) << "format " << uint32_t(c.format) << " raw " << c.raw;
    }
}

TEST_F(TextureSurfaceTest, MipChainLevelsAndLocks) {
    RefPtr<ITexture> tex;
    // A level count of 0 asks for the full chain. The longer side sets its length: 64 halves six
    // times to reach 1, so there are 7 levels, and the height stays at 1 from level 4 on.
    ASSERT_EQ(dev->CreateTexture(64, 16, 0, 0, Format::R5G6B5, Pool::Managed, tex.put()), kOk);
    ASSERT_EQ(tex->GetLevelCount(), 7u);
    const uint32_t w[] = {64, 32, 16, 8, 4, 2, 1}, h[] = {16, 8, 4, 2, 1, 1, 1};
    for (uint32_t i = 0; i < 7; ++i) {
        SurfaceDesc d;
        ASSERT_EQ(tex->GetLevelDesc(i, &d), kOk);
        EXPECT_EQ(d.width, w[i]);
        EXPECT_EQ(d.height, h[i]);
        EXPECT_EQ(d.format, Format::R5G6B5);
        EXPECT_EQ(d.pool, Pool::Managed);
    }
    SurfaceDesc d;
    EXPECT_EQ(tex->GetLevelDesc(7, &d), kErrInvalidCall);
    LockedRect whole, part;
    ASSERT_EQ(tex->LockRect(1, &whole, nullptr, 0), kOk);
    EXPECT_EQ(tex->LockRect(1, &part, nullptr, 0), kErrInvalidCall);  // already locked
    // Succeeds because the refused second lock left the first one in force.
    ASSERT_EQ(tex->UnlockRect(1), kOk);
    const Rect r{3, 2, 5, 4};
    ASSERT_EQ(tex->LockRect(1, &part, &r, 0), kOk);
    // Level 1 is 32 x 8 with 2 bytes a texel, so the rectangle's corner (3, 2) lies two rows and 6
    // bytes in. The comparison uses the address from the earlier lock, so both locks must give the
    // same memory.
    EXPECT_EQ(static_cast<uint8_t*>(part.bits) - static_cast<uint8_t*>(whole.bits), 2 * whole.pitch + 3 * 2);
    tex->UnlockRect(1);
    // One texel wider than the level's 32. The level is unlocked by now, so the refusal comes from
    // the rectangle.
    const Rect outside{0, 0, 33, 1};
    EXPECT_EQ(tex->LockRect(1, &part, &outside, 0), kErrInvalidCall);
    // A level surface keeps its texture alive.
    RefPtr<ISurface> level;
    ASSERT_EQ(tex->GetSurfaceLevel(2, level.put()), kOk);
    tex.reset();
    ASSERT_EQ(level->GetDesc(&d), kOk);
    EXPECT_EQ(d.width, 16u);
}

TEST_F(TextureSurfaceTest, RenderToTextureThenDrawIt) {
    RefPtr<ITexture> target;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target.put()), kOk);
    RefPtr<ISurface> level, saved;
    ASSERT_EQ(target->GetSurfaceLevel(0, level.put()), kOk);
    // Keeps the original target so that it can be set again once the texture has been rendered to.
    ASSERT_EQ(dev->GetRenderTarget(saved.put()), kOk);
    ASSERT_EQ(dev->SetRenderTarget(level.get(), nullptr), kOk);
    Viewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, 4u);  // the viewport follows the new target
    dev->Clear(0, nullptr, ClearFlags::Target, 0x80102030u, 1.0f, 0);
    const Rect corner{0, 0, 2, 2};
    dev->Clear(1, &corner, ClearFlags::Target, 0xFFFF0000u, 1.0f, 0);
    // The texture stops being the target before it is sampled below.
    ASSERT_EQ(dev->SetRenderTarget(saved.get(), nullptr), kOk);

    dev->SetTexture(0, target.get());
    dev->Clear(0, nullptr, ClearFlags::Target, 0, 1.0f, 0);
    DrawQuad(dev.get(), 0, 0, 8, 8, 0xFFFFFFFFu);  // 2x magnified, point filtered, no blending
    const auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[0], 0xFFFF0000u);
    // At 2x, pixel (3, 3) still falls on texel (1, 1), the last of the red corner, while (4, 4)
    // falls on texel (2, 2) of the first clear. That clear's alpha of 0x80 reads back as FF from
    // the back buffer.
    EXPECT_EQ(px[3 * 8 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[4 * 8 + 4], 0xFF102030u);
    // A texture that is not a render target cannot become one.
    RefPtr<ITexture> plain;
    dev->CreateTexture(4, 4, 1, 0, Format::R5G6B5, Pool::Managed, plain.put());
    RefPtr<ISurface> plainLevel;
    plain->GetSurfaceLevel(0, plainLevel.put());
    EXPECT_EQ(dev->SetRenderTarget(plainLevel.get(), nullptr), kErrInvalidCall);
}

TEST_F(TextureSurfaceTest, BackBufferCopyIntoTexture) {
    for (uint32_t y = 0; y < 8; ++y) {
        const Rect row{0, int32_t(y), 8, int32_t(y) + 1};
        // Gives every row its own colour, so a copy from the wrong row is noticed. Row 5 holds 6 x
        // 0x010203 = 0x060C12; no channel carries into the next, as the largest is 8 x 3 = 24.
        dev->Clear(1, &row, ClearFlags::Target, 0x00010203u * (y + 1), 1.0f, 0);
    }
    RefPtr<ISurface> bb;
    dev->GetBackBuffer(0, BackBufferType::Mono, bb.put());
    SurfaceDesc bd;
    bb->GetDesc(&bd);
    RefPtr<ITexture> grab;
    // Takes size and format from the back buffer, because the copy without rectangles transfers
    // the whole surface as it is.
    ASSERT_EQ(dev->CreateTexture(bd.width, bd.height, 1, 0, bd.format, Pool::Default, grab.put()), kOk);
    RefPtr<ISurface> dst;
    grab->GetSurfaceLevel(0, dst.put());
    ASSERT_EQ(dev->CopyRects(bb.get(), nullptr, 0, dst.get(), nullptr), kOk);
    EXPECT_EQ(ReadSurface(dst.get()), ReadBackBuffer(dev.get()));

    // Part of it to another place; out-of-range copies do nothing.
    RefPtr<ITexture> small;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, Format::X8R8G8B8, Pool::Default, small.put()), kOk);
    RefPtr<ISurface> sdst;
    small->GetSurfaceLevel(0, sdst.put());
    // Columns 2 to 3 of rows 5 to 6, since right and bottom are exclusive. Placed at (1, 1), the
    // block fills the middle of the 4 x 4 texture and leaves texel 0 at its initial zero.
    const Rect src{2, 5, 4, 7};
    const Point at{1, 1};
    ASSERT_EQ(dev->CopyRects(bb.get(), &src, 1, sdst.get(), &at), kOk);
    const auto s = ReadSurface(sdst.get());
    EXPECT_EQ(s[1 * 4 + 1], 0xFF060C12u);  // row 5
    EXPECT_EQ(s[2 * 4 + 2], 0xFF070E15u);  // row 6
    EXPECT_EQ(s[0], 0u);
    // A 2 x 2 block at (3, 3) would end at 5, past the texture's edge of 4.
    const Point far{3, 3};
    EXPECT_EQ(dev->CopyRects(bb.get(), &src, 1, sdst.get(), &far), kErrInvalidCall);

    // The copied texture samples as it was copied.
    dev->SetTexture(0, grab.get());
    // Wipes the rows drawn earlier, so that a match can come only from the textured quad.
    dev->Clear(0, nullptr, ClearFlags::Target, 0, 1.0f, 0);
    DrawQuad(dev.get(), 0, 0, 8, 8, 0xFFFFFFFFu);
    EXPECT_EQ(ReadBackBuffer(dev.get()), ReadSurface(dst.get()));
}

TEST_F(TextureSurfaceTest, DepthSurfacesAndInvalidRequests) {
    RefPtr<ISurface> ds;
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, Format::D16, MultiSampleType::None, ds.put()), kOk);
    LockedRect lr;
    EXPECT_EQ(ds->LockRect(&lr, nullptr, 0), kErrInvalidCall);
    RefPtr<ISurface> small;
    ASSERT_EQ(dev->CreateDepthStencilSurface(4, 4, Format::D16, MultiSampleType::None, small.put()), kOk);
    EXPECT_EQ(dev->SetRenderTarget(nullptr, small.get()), kErrInvalidCall);  // smaller than the target
    // A null target keeps the current 8 x 8 one, which is why the 4 x 4 depth surface was refused
    // and this one fits.
    EXPECT_EQ(dev->SetRenderTarget(nullptr, ds.get()), kOk);
    RefPtr<ITexture> t;
    EXPECT_EQ(dev->CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, t.put()), kErrInvalidCall);
    EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, Format::Dxt1, Pool::Managed, t.put()), kErrInvalidCall);
    // R5G6B5 works as a plain texture in the tests above; it is the render target usage that is
    // refused here.
    EXPECT_EQ(dev->CreateTexture(4, 4, 1, Usage::RenderTarget, Format::R5G6B5, Pool::Default, t.put()),
              kErrInvalidCall);
    RefPtr<ISurface> rt;
    EXPECT_EQ(dev->CreateRenderTarget(4, 4, Format::A8R8G8B8, MultiSampleType::None, false, rt.put()), kOk);
    EXPECT_EQ(rt->LockRect(&lr, nullptr, 0), kErrInvalidCall);  // not lockable
}


// Texture memory: a level comes zeroed whatever the block held before, a released level's
// block serves the next level of its size, a slab whose blocks are all back is unmapped, and
// levels past the largest block take memory of their own.
class TextureMemoryTest : public TextureSurfaceTest {
protected:
    // An A8R8G8B8 texture of one level, every byte written `fill` when `fill` is not 0.
    RefPtr<ITexture> Make(uint32_t w, uint32_t h, uint8_t fill) {
        RefPtr<ITexture> tex;
        EXPECT_EQ(kOk, dev->CreateTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()));
        // With `fill` 0 the level is never written, so the caller sees the memory just as it was
        // handed out. A failed creation returns null for the caller to check.
        if (tex && fill) {
            LockedRect lr;
            EXPECT_EQ(kOk, tex->LockRect(0, &lr, nullptr, 0));
            // Writes row by row, as the pitch may be larger than the `w` * 4 bytes of pixels.
            for (uint32_t y = 0; y < h; ++y) std::memset(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, fill, w * 4);
            tex->UnlockRect(0);
        }
        return tex;
    }
    // Checks the pixel bytes of each row, not any padding after them, and stops at the first that
    // is not zero. A failed lock counts as not zero, so it cannot pass for a cleared level.
    static bool AllZero(ITexture* tex, uint32_t w, uint32_t h) {
        LockedRect lr;
        if (tex->LockRect(0, &lr, nullptr, 0) != kOk) return false;
        bool zero = true;
        for (uint32_t y = 0; y < h && zero; ++y)
            for (uint32_t x = 0; x < w * 4 && zero; ++x) zero = static_cast<const uint8_t*>(lr.bits)[y * lr.pitch + x] == 0;
        tex->UnlockRect(0);
        return zero;
    }
};

TEST_F(TextureMemoryTest, ALevelComesZeroedAndReusesAReleasedBlockOfItsSize) {
    // 16 x 16 and 15 x 17 texels take blocks of the same size (1024 and 1020 bytes).
    struct Case {
        uint32_t w, h;
    } cases[] = {{16, 16}, {15, 17}, {350, 30}, {1, 1}};
    for (const Case& first : cases) {
        for (const Case& next : cases) {
            SCOPED_TRACE(std::to_string(first.w) + "x" + std::to_string(first.h) + " then " + std::to_string(next.w) +
                         "x" + std::to_string(next.h));
            // Dirties a block and releases it at once, leaving 0xA5 bytes for the next level to
            // inherit if zeroing were skipped. The statistics are read after this release, so the
            // difference in `reused` belongs to the next level alone.
            Make(first.w, first.h, 0xA5).reset();
            const TextureMemory::Stats before = TextureMemory::Statistics();
            RefPtr<ITexture> again = Make(next.w, next.h, 0);
            ASSERT_TRUE(again);
            EXPECT_TRUE(AllZero(again.get(), next.w, next.h));
            // True for equal byte counts and for the 1024 and 1020 byte pair. Other pairs, such as
            // 42000 bytes after 4, are checked for zeroing but make no claim about reuse.
            const bool sameBlock = first.w * first.h * 4 == next.w * next.h * 4 ||
                                   (first.w == 16 && next.w == 15) || (first.w == 15 && next.w == 16);
            if (TextureMemory::Pooled() && sameBlock) {
                EXPECT_EQ(before.reused + 1, TextureMemory::Statistics().reused);
            }
        }
    }
}

TEST_F(TextureMemoryTest, SlabsGoBackWhenTheirBlocksDoAndLargeLevelsStayOutside) {
    if (!TextureMemory::Pooled()) GTEST_SKIP() << "sanitizer build: levels take plain heap memory";
    // Later counts are compared with this baseline, since blocks and slabs may already exist when
    // the test starts.
    const TextureMemory::Stats start = TextureMemory::Statistics();
    {
        // 100 row images of 350 x 30: three slabs' worth.
        std::vector<RefPtr<ITexture>> rows;
        // The fills run from 1 to 100: distinct, and never the 0 that would make `Make` skip
        // writing.
        for (int i = 0; i < 100; ++i) rows.push_back(Make(350, 30, static_cast<uint8_t>(i + 1)));
        const TextureMemory::Stats full = TextureMemory::Statistics();
        EXPECT_EQ(start.liveBlocks + 100, full.liveBlocks);
        // Asks for two more slabs, not three, as some of the blocks may fit into a slab already
        // counted at the start.
        EXPECT_GE(full.slabs, start.slabs + 2);
        // Each level kept its own pixels.
        for (int i = 0; i < 100; ++i) {
            LockedRect lr;
            ASSERT_EQ(kOk, rows[static_cast<size_t>(i)]->LockRect(0, &lr, nullptr, 0));
            // Looks at the last byte of the last row, where a neighbouring block that overlapped
            // this one would have left its own fill.
            EXPECT_EQ(static_cast<uint8_t>(i + 1), static_cast<const uint8_t*>(lr.bits)[29 * lr.pitch + 350 * 4 - 1]);
            rows[static_cast<size_t>(i)]->UnlockRect(0);
        }
    }
    // Read after the scope above has closed and released the hundred textures.
    const TextureMemory::Stats after = TextureMemory::Statistics();
    EXPECT_EQ(start.liveBlocks, after.liveBlocks);
    EXPECT_LE(after.slabs, start.slabs + 1);  // the slab new blocks are cut from stays
    EXPECT_LE(after.idleBytes, TextureMemory::kMaxIdleBytes);

    // 1024 x 1024 texels (4 MB) is past the largest block: plain memory, no block counted.
    RefPtr<ITexture> large = Make(1024, 1024, 0);
    ASSERT_TRUE(large);
    EXPECT_TRUE(AllZero(large.get(), 1024, 1024));
    // Compared while `large` is still alive; a pooled level would raise the count by one.
    EXPECT_EQ(after.liveBlocks, TextureMemory::Statistics().liveBlocks);
}

}  // namespace
}  // namespace gfxtest
