// Small helpers for the device's pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/CpuDevice.h"
#include "platform/gfx/Device.h"

namespace gfxtest {

using namespace platform::gfx;

// A fixed pseudo-random sequence (a linear congruential step): the same values every run.
inline uint32_t NextRandom(uint32_t& seed) {
    // Unsigned arithmetic wraps modulo 2^32 here, as the sequence needs. Its low bits repeat soon
    // (the lowest just alternates between 0 and 1), so a small power-of-two modulus sees a short
    // cycle. Another constant would change the noise and the random cases built on it.
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

// The seed comes by value, so the caller's own sequence does not move on, and a shorter run from
// the same seed is a prefix of a longer one.
inline std::vector<uint32_t> Noise(uint32_t n, uint32_t seed) {
    std::vector<uint32_t> v(n);
    for (uint32_t& x : v) x = NextRandom(seed);
    return v;
}

inline RefPtr<IDevice> MakeDevice(uint32_t w, uint32_t h, bool depth = false, WindowHandle window = 7) {
    PresentParameters pp;
    pp.backBufferWidth = w;
    pp.backBufferHeight = h;
    pp.backBufferFormat = Format::X8R8G8B8;
    pp.windowed = true;
    pp.deviceWindow = window;
    pp.enableAutoDepthStencil = depth;
    pp.autoDepthStencilFormat = Format::D24S8;
    RefPtr<IDevice> dev;
    // EXPECT and not ASSERT, whose bare return does not compile in a function that returns a
    // value; after a failure the helper still goes on.
    EXPECT_EQ(CreateDevice(window, CreateFlags::SoftwareVertexProcessing, &pp, dev.put()), kOk);
    return dev;
}

// The cast is unchecked, so `dev` must really be a CpuDevice.
inline void SetFastPaths(IDevice* dev, bool on) { static_cast<CpuDevice*>(dev)->SetFastPathsEnabled(on); }

// An A8R8G8B8 texture filled from `pixels` (rows top-down).
inline RefPtr<ITexture> MakeTexture(IDevice* dev, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels,
                                    Format format = Format::A8R8G8B8, Pool pool = Pool::Managed) {
    RefPtr<ITexture> tex;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, pool, tex.put()), kOk);
    LockedRect lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), kOk);
    // `pixels` is packed, w values a row, while locked rows lie lr.pitch bytes apart, so the
    // address steps in bytes before it becomes a texel pointer. Nothing checks that `pixels` holds
    // w * h values.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch))[x] =
                pixels[y * w + x];
    EXPECT_EQ(tex->UnlockRect(0), kOk);
    return tex;
}

// Reads all pixels of a 32-bit surface.
inline std::vector<uint32_t> ReadSurface(ISurface* s) {
    SurfaceDesc d;
    s->GetDesc(&d);
    LockedRect lr;
    std::vector<uint32_t> out(size_t(d.width) * d.height);
    EXPECT_EQ(s->LockRect(&lr, nullptr, LockFlags::ReadOnly), kOk);
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x)
            out[y * d.width + x] =
                static_cast<const uint32_t*>(static_cast<const void*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch))[x];
    s->UnlockRect();
    return out;
}

inline std::vector<uint32_t> ReadBackBuffer(IDevice* dev) {
    RefPtr<ISurface> bb;
    EXPECT_EQ(dev->GetBackBuffer(0, BackBufferType::Mono, bb.put()), kOk);
    return ReadSurface(bb.get());
}

// A textured quad of pre-transformed vertices covering [x0, x1) x [y0, y1).
inline void DrawQuad(IDevice* dev, float x0, float y0, float x1, float y1, Color diffuse, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1, PrimitiveType type = PrimitiveType::TriangleStrip) {
    VertexRhwDiffuseTex1 q[4] = {{x0, y0, 0, 1, diffuse, u0, v0},
                                 {x1, y0, 0, 1, diffuse, u1, v0},
                                 {x0, y1, 0, 1, diffuse, u0, v1},
                                 {x1, y1, 0, 1, diffuse, u1, v1}};
    dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
    if (type == PrimitiveType::TriangleStrip) {
        EXPECT_EQ(dev->DrawPrimitiveUP(type, 2, q, sizeof(VertexRhwDiffuseTex1)), kOk);
    } else {
        // The same two triangles as the strip, cut along the diagonal from q[1] to q[2] and wound
        // alike. A type other than TriangleStrip ends up here and is drawn as a list.
        const VertexRhwDiffuseTex1 list[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, list, sizeof(VertexRhwDiffuseTex1)), kOk);
    }
}

// The 2D states the engine sets at every scene begin.
inline void Set2DStates(IDevice* dev) {
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetRenderState(RenderState::ZEnable, 0);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    // With the next line: source * a + target * (1 - a), so alpha 0xFF replaces the target and 0
    // leaves it.
    dev->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
}

}  // namespace gfxtest
