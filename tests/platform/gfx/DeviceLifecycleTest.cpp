// Creation, the lost -> resettable -> ready cycle, reset rules and present.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace gfxtest {
namespace {

// Walks the states in order. A lost device cannot be reset until it is marked resettable, and a
// successful Reset is what returns it to Ready.
TEST(DeviceLifecycleTest, LostResettableReadyCycle) {
    auto dev = MakeDevice(8, 8);
    // Counts the frames that reach the callback, so a refused Present can be told from a delivered
    // one.
    int presents = 0;
    dev->SetPresentCallback([&](const PresentFrame&) { ++presents; });
    PresentParameters pp;
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;

    EXPECT_EQ(dev->TestCooperativeLevel(), kOk);
    EXPECT_EQ(dev->Present(nullptr, nullptr, 0, nullptr), kOk);

    dev->SetLostState(DeviceLostState::Lost);
    EXPECT_EQ(dev->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(dev->Present(nullptr, nullptr, 0, nullptr), kErrDeviceLost);
    EXPECT_EQ(dev->Reset(&pp), kErrDeviceLost);  // not yet resettable
    // Drawing and clearing while lost succeed without touching the back buffer.
    EXPECT_EQ(dev->Clear(0, nullptr, ClearFlags::Target, 0xFFFFFFFFu, 1.0f, 0), kOk);
    // The white clear reported success, yet the pixel still has its initial value of 0.
    EXPECT_EQ(ReadBackBuffer(dev.get())[0], 0u);

    dev->SetLostState(DeviceLostState::Resettable);
    EXPECT_EQ(dev->TestCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(dev->Reset(&pp), kOk);
    EXPECT_EQ(dev->TestCooperativeLevel(), kOk);
    EXPECT_EQ(dev->GetLostState(), DeviceLostState::Ready);
    EXPECT_EQ(dev->Present(nullptr, nullptr, 0, nullptr), kOk);
    // One frame before the loss and one after the reset; the Present that failed in between did
    // not call back.
    EXPECT_EQ(presents, 2);
}

TEST(DeviceLifecycleTest, ResetNeedsDefaultPoolReleasedAndRestoresDefaults) {
    auto dev = MakeDevice(8, 8);
    PresentParameters pp;
    // A size different from the first 8 x 8 shows that the back buffer and viewport really follow
    // the new parameters.
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 4;
    RefPtr<IVertexBuffer> dyn;
    ASSERT_EQ(dev->CreateVertexBuffer(96, Usage::Dynamic | Usage::WriteOnly, 0x144, Pool::Default, dyn.put()), kOk);
    // A managed texture may stay alive across Reset, even while it is bound; the default-pool
    // buffer above may not.
    RefPtr<ITexture> managed;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, managed.put()), kOk);
    dev->SetTexture(0, managed.get());  // bindings are let go by the reset
    dev->SetRenderState(RenderState::Lighting, 0);

    EXPECT_EQ(dev->Reset(&pp), kErrInvalidCall);  // a default-pool buffer still lives
    // Drops the last reference to the buffer. The refused Reset left the device usable, so the
    // same call can simply be repeated.
    dyn.reset();
    EXPECT_EQ(dev->Reset(&pp), kOk);

    uint32_t v = 0;
    dev->GetRenderState(RenderState::Lighting, &v);
    // Lighting was set to 0 before the reset and is back at its default of 1.
    EXPECT_EQ(v, 1u);
    RefPtr<ITexture> bound;
    dev->GetTexture(0, bound.put());
    EXPECT_FALSE(bound);
    RefPtr<ISurface> bb;
    dev->GetBackBuffer(0, BackBufferType::Mono, bb.put());
    SurfaceDesc d;
    bb->GetDesc(&d);
    EXPECT_EQ(d.width, 16u);
    EXPECT_EQ(d.height, 4u);
    // The viewport was not set by the test, so it must have been stretched to the full new buffer.
    Viewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, 16u);
    EXPECT_EQ(vp.height, 4u);
}

TEST(DeviceLifecycleTest, PresentHandsTheBackBufferToTheCallback) {
    // The last argument is the window value that Present reports when it is given no window of its
    // own.
    auto dev = MakeDevice(4, 2, false, 42);
    dev->Clear(0, nullptr, ClearFlags::Target, 0x00123456u, 1.0f, 0);
    // Right and bottom are exclusive: {2, 0, 4, 2} covers columns 2 and 3 of both rows. A count of
    // 0 clears the whole target, a count of 1 just this rectangle.
    const Rect right{2, 0, 4, 2};
    dev->Clear(1, &right, ClearFlags::Target, 0x00ABCDEFu, 1.0f, 0);
    PresentFrame seen;
    std::vector<uint32_t> copy;
    // The pixels are copied inside the callback; `seen` keeps the bare pointer too, but later only
    // its window and size are read.
    dev->SetPresentCallback([&](const PresentFrame& f) {
        seen = f;
        // Rows are stepped by the pitch in bytes, which need not equal width * 4.
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.width; ++x)
                copy.push_back(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) +
                                                                 y * f.pitch)[x]);
    });
    ASSERT_EQ(dev->Present(nullptr, nullptr, 0, nullptr), kOk);
    EXPECT_EQ(seen.window, 42);
    EXPECT_EQ(seen.width, 4u);
    EXPECT_EQ(seen.height, 2u);
    // Two rows, each with two background and two rectangle pixels; the unused top byte reads as
    // 0xFF.
    EXPECT_EQ(copy, (std::vector<uint32_t>{0xFF123456u, 0xFF123456u, 0xFFABCDEFu, 0xFFABCDEFu, 0xFF123456u,
                                           0xFF123456u, 0xFFABCDEFu, 0xFFABCDEFu}));
    // A window passed to Present replaces the device's own for that call.
    ASSERT_EQ(dev->Present(nullptr, nullptr, 99, nullptr), kOk);
    EXPECT_EQ(seen.window, 99);
}

TEST(DeviceLifecycleTest, CapsAndAdapterChoices) {
    Caps caps;
    ASSERT_EQ(GetAdapterCaps(&caps), kOk);
    // The low word holds the version with the major number in the high byte: 0x0104 is 1.4.
    EXPECT_EQ(caps.pixelShaderVersion & 0xFFFF, 0x0104u);
    EXPECT_GE(caps.maxTextureRepeat, 8u);
    // A clear bit means that texture sizes are not limited to powers of two.
    EXPECT_EQ(caps.textureCaps & Caps::TextureCapsPow2, 0u);
    EXPECT_EQ(caps.caps & Caps::CapsReadScanline, 0u);
    EXPECT_NE(caps.textureAddressCaps & Caps::AddressCapsBorder, 0u);
    EXPECT_NE(caps.textureOpCaps & Caps::TextureOpCap(TextureOp::DotProduct3), 0u);
    EXPECT_NE(caps.textureOpCaps & Caps::TextureOpCap(TextureOp::Lerp), 0u);
    // Bump mapping is reported as absent, so callers that look at the caps can choose another way.
    EXPECT_EQ(caps.textureOpCaps & Caps::TextureOpCap(TextureOp::BumpEnvMap), 0u);
    DisplayMode mode;
    GetAdapterDisplayMode(&mode);
    EXPECT_EQ(mode.format, Format::X8R8G8B8);
    EXPECT_EQ(CheckDepthStencilMatch(mode.format, mode.format, Format::D24S8), kOk);
    EXPECT_EQ(CheckDeviceFormat(mode.format, Usage::DepthStencil, ResourceType::Surface, Format::D16), kOk);
    EXPECT_EQ(CheckDeviceMultiSampleType(mode.format, true, MultiSampleType::Samples2), kErrNotAvailable);
}

// Setting a state stores odd values without complaint; a bad operation is reported by
// ValidateDevice instead. A stage index outside 0..7 is refused at once.
TEST(DeviceLifecycleTest, UnknownStatesAreTolerated) {
    auto dev = MakeDevice(4, 4);
    EXPECT_EQ(dev->SetRenderState(RenderState::FillMode, 0x7FFFFFFFu), kOk);
    EXPECT_EQ(dev->SetRenderState(static_cast<RenderState>(5000), 1), kOk);
    EXPECT_EQ(dev->SetTextureStageState(0, TextureStageState::ColorOp, 0), kOk);
    EXPECT_EQ(dev->SetTextureStageState(8, TextureStageState::ColorOp, 1), kErrInvalidCall);
    uint32_t passes = 0;
    EXPECT_NE(dev->ValidateDevice(&passes), kOk);  // operation 0 cannot be drawn
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    EXPECT_EQ(dev->ValidateDevice(&passes), kOk);
    // A draw with an unknown fill mode still draws solid or nothing, never fails.
    dev->SetRenderState(RenderState::Lighting, 0);
    // No pixel is checked: the point is that the draw with the odd fill mode completes.
    DrawQuad(dev.get(), 0, 0, 4, 4, 0xFFFFFFFFu);
}

TEST(DeviceLifecycleTest, ResourcesOutliveTheDevice) {
    auto dev = MakeDevice(4, 4);
    RefPtr<ITexture> tex;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()), kOk);
    RefPtr<IDevice> back;
    ASSERT_EQ(tex->GetDevice(back.put()), kOk);
    EXPECT_EQ(back.get(), dev.get());
    // GetDevice handed out a further reference; it has to go, or dev.reset() below would not
    // release the last one.
    back.reset();
    dev->SetTexture(0, tex.get());  // the device holds its own reference
    dev.reset();
    LockedRect lr;
    // The texture's memory can still be locked after the device is gone.
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), kOk);
    EXPECT_EQ(tex->UnlockRect(0), kOk);
    // The texture does not keep its device alive, so there is none left to return.
    EXPECT_EQ(tex->GetDevice(back.put()), kErrInvalidCall);
}

}  // namespace
}  // namespace gfxtest
