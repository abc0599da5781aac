// Vertex and index buffers: lock ranges, discard and no-overwrite appends, drawing from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "GfxTestSupport.h"
#include "platform/gfx/VertexBuffer.h"

namespace gfxtest {
namespace {

TEST(BufferTest, LockRangesAndNesting) {
    auto dev = MakeDevice(4, 4);
    RefPtr<IVertexBuffer> vb;
    ASSERT_EQ(dev->CreateVertexBuffer(96, Usage::WriteOnly, 0x142, Pool::Managed, vb.put()), kOk);
    void *all = nullptr, *part = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &all, 0), kOk);  // size 0: the whole buffer
    ASSERT_EQ(vb->Lock(24, 24, &part, 0), kOk);  // locks may nest
    EXPECT_EQ(static_cast<uint8_t*>(part) - static_cast<uint8_t*>(all), 24);
    EXPECT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kErrInvalidCall);
    EXPECT_EQ(vb->Lock(90, 12, &part, 0), kErrInvalidCall);
    EXPECT_EQ(part, nullptr);
    VertexBufferDesc d;
    vb->GetDesc(&d);
    EXPECT_EQ(d.size, 96u);
    EXPECT_EQ(d.fvf, 0x142u);
    RefPtr<IIndexBuffer> ib;
    EXPECT_EQ(dev->CreateIndexBuffer(12, Usage::WriteOnly, Format::A8R8G8B8, Pool::Default, ib.put()),
              kErrInvalidCall);
}

// The particle pattern: groups appended with no-overwrite, a restart with discard when the next
// group does not fit. Earlier groups keep their bytes and draw correctly after each append.
TEST(BufferTest, DiscardAndNoOverwriteAppends) {
    auto dev = MakeDevice(8, 2);
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
    RefPtr<IVertexBuffer> vb;
    RefPtr<IIndexBuffer> ib;
    const uint32_t capacity = 8;  // vertices: two quads
    ASSERT_EQ(dev->CreateVertexBuffer(capacity * sizeof(VertexRhwDiffuse), Usage::Dynamic | Usage::WriteOnly,
                                      VertexRhwDiffuse::kFvf, Pool::Default, vb.put()),
              kOk);
    ASSERT_EQ(dev->CreateIndexBuffer(12 * 2, Usage::Dynamic | Usage::WriteOnly, Format::Index16, Pool::Default,
                                     ib.put()),
              kOk);
    dev->SetVertexShader(VertexRhwDiffuse::kFvf);
    dev->SetStreamSource(0, vb.get(), sizeof(VertexRhwDiffuse));
    uint32_t cursor = capacity;
    auto appendQuad = [&](float x, Color c) {
        uint32_t flags = LockFlags::NoOverwrite;
        if (cursor + 4 > capacity) {
            cursor = 0;
            flags = LockFlags::Discard;
        }
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(cursor * sizeof(VertexRhwDiffuse), 4 * sizeof(VertexRhwDiffuse), &p, flags), kOk);
        const VertexRhwDiffuse q[4] = {{x, 0, 0, 1, c}, {x + 2, 0, 0, 1, c}, {x + 2, 2, 0, 1, c}, {x, 2, 0, 1, c}};
        std::memcpy(p, q, sizeof q);
        vb->Unlock();
        void* ip = nullptr;
        const uint32_t base = cursor;
        ASSERT_EQ(ib->Lock(0, 12, &ip, LockFlags::Discard), kOk);
        const uint16_t idx[6] = {0, 1, 3, 2, 3, 1};  // the particle quad order
        std::memcpy(ip, idx, sizeof idx);
        ib->Unlock();
        dev->SetIndices(ib.get(), base);
        ASSERT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kOk);
        cursor += 4;
    };
    appendQuad(0, 0xFF0000FFu);  // first fill starts over with discard
    appendQuad(2, 0xFF00FF00u);  // appends
    appendQuad(4, 0xFFFF0000u);  // does not fit: discard, base 0 again
    const auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[0], 0xFF0000FFu);
    EXPECT_EQ(px[3], 0xFF00FF00u);
    EXPECT_EQ(px[5], 0xFFFF0000u);
    EXPECT_EQ(px[7], 0u);
    const auto& storage = static_cast<VertexBuffer*>(vb.get())->storage();
    EXPECT_EQ(storage.discardLocks(), 2u);
    EXPECT_EQ(storage.noOverwriteLocks(), 1u);
    // Indices that reach past the buffer are refused, nothing drawn.
    dev->SetIndices(ib.get(), 6);
    EXPECT_EQ(dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kErrInvalidCall);
    EXPECT_EQ(dev->DrawPrimitive(PrimitiveType::TriangleList, 6, 1), kErrInvalidCall);
}

TEST(BufferTest, PrimitiveTypesFromUserMemory) {
    auto dev = MakeDevice(8, 8);
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
    dev->SetVertexShader(VertexRhwDiffuse::kFvf);
    const Color w = 0xFFFFFFFFu;
    // Points at pixel centres; a two-segment line strip; a line list; a fan.
    const VertexRhwDiffuse pts[2] = {{1.2f, 0.8f, 0, 1, w}, {6.6f, 0.4f, 0, 1, w}};
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::PointList, 2, pts, sizeof(VertexRhwDiffuse)), kOk);
    const VertexRhwDiffuse strip[3] = {{0, 2, 0, 1, w}, {3, 2, 0, 1, w}, {3, 5, 0, 1, w}};
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::LineStrip, 2, strip, sizeof(VertexRhwDiffuse)), kOk);
    const VertexRhwDiffuse fan[4] = {{5, 3, 0, 1, w}, {8, 3, 0, 1, w}, {8, 8, 0, 1, w}, {5, 8, 0, 1, w}};
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, fan, sizeof(VertexRhwDiffuse)), kOk);
    const auto px = ReadBackBuffer(dev.get());
    auto at = [&](int x, int y) { return px[y * 8 + x] != 0; };
    EXPECT_TRUE(at(1, 1));
    EXPECT_TRUE(at(7, 0));
    EXPECT_FALSE(at(2, 1));
    for (int x = 0; x <= 3; ++x) EXPECT_TRUE(at(x, 2)) << x;
    for (int y = 2; y <= 5; ++y) EXPECT_TRUE(at(3, y)) << y;
    EXPECT_FALSE(at(4, 2));
    EXPECT_FALSE(at(0, 3));
    for (int y = 3; y < 8; ++y)
        for (int x = 5; x < 8; ++x) EXPECT_TRUE(at(x, y)) << x << "," << y;
    EXPECT_FALSE(at(4, 4));
}

// Indexed draws from user memory: an index below the first vertex given or at or past its end is
// refused with nothing drawn, in 16- and 32-bit indices; indices inside draw the vertices they name.
TEST(BufferTest, IndicesOutsideTheGivenVerticesAreRefused) {
    struct IndexCase {
        const char* name;
        uint32_t minIndex, numVertices;
        uint32_t indices[12];
        bool drawn;
        uint32_t triangles = 2;
    };
    // Four triangles (twelve indices) are looked at eight at a time, then one by one.
    const IndexCase cases[] = {
        {"inside, from vertex 2", 2, 4, {2, 3, 4, 4, 3, 5}, true},
        {"inside, the last index the greatest", 0, 6, {2, 3, 4, 4, 3, 5}, true},
        {"one below the first vertex", 3, 3, {2, 3, 4, 4, 3, 5}, false},
        {"one past the last vertex", 2, 3, {2, 3, 4, 4, 3, 5}, false},
        {"the greatest index far past", 0, 6, {2, 3, 4, 4, 3, 65535}, false},
        {"twelve inside", 2, 4, {5, 3, 4, 4, 3, 2, 2, 3, 4, 4, 3, 5}, true, 4},
        {"twelve, one below among the first eight", 3, 3, {5, 3, 4, 4, 3, 5, 2, 3, 4, 4, 3, 5}, false, 4},
        {"twelve, one past among the last four", 2, 3, {2, 3, 4, 4, 3, 4, 2, 3, 4, 4, 3, 5}, false, 4},
        {"twelve, 65535 among the first eight", 0, 6, {2, 3, 65535, 4, 3, 5, 2, 3, 4, 4, 3, 5}, false, 4},
        {"twelve, 32768 among the first eight", 0, 6, {2, 3, 4, 4, 32768, 5, 2, 3, 4, 4, 3, 5}, false, 4},
    };
    const Color w = 0xFFFFFFFFu;
    // Vertices 2..5 cover the 8 x 8 target; 0 and 1 lie elsewhere.
    const VertexRhwDiffuse v[6] = {{0, 0, 0, 1, w}, {1, 0, 0, 1, w}, {0, 0, 0, 1, w},
                                   {8, 0, 0, 1, w}, {0, 8, 0, 1, w}, {8, 8, 0, 1, w}};
    for (const IndexCase& c : cases)
        for (bool wide : {false, true}) {
            auto dev = MakeDevice(8, 8);
            dev->SetRenderState(RenderState::Lighting, 0);
            dev->SetRenderState(RenderState::CullMode, CullMode::None);
            dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
            dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
            dev->SetVertexShader(VertexRhwDiffuse::kFvf);
            uint16_t narrow[12];
            for (int k = 0; k < 12; ++k) narrow[k] = uint16_t(c.indices[k]);
            const void* indices = wide ? static_cast<const void*>(c.indices) : narrow;
            // The vertices from minIndex on, as the caller hands them over.
            const Result r = dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, c.minIndex, c.numVertices, c.triangles,
                                                         indices, wide ? Format::Index32 : Format::Index16,
                                                         v, sizeof(VertexRhwDiffuse));
            EXPECT_EQ(r, c.drawn ? kOk : kErrInvalidCall) << c.name << (wide ? ", 32-bit" : ", 16-bit");
            const auto px = ReadBackBuffer(dev.get());
            const size_t lit = size_t(std::count(px.begin(), px.end(), 0xFFFFFFFFu));
            EXPECT_EQ(lit, c.drawn ? px.size() : 0u) << c.name << (wide ? ", 32-bit" : ", 16-bit");
        }
}

}  // namespace
}  // namespace gfxtest
