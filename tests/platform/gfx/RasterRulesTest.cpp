// Coverage rules: pixel centres at integer coordinates, top-left fill rule on shared edges.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "platform/gfx/PixelPipeline.h"
#include "platform/gfx/Rasterizer.h"

namespace gfxtest {
namespace {

// Counts, per pixel, how many times it was drawn: each draw adds 1 to blue (additive blend).
class CoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev = MakeDevice(16, 16);
        dev->Clear(0, nullptr, ClearFlags::Target, 0, 1.0f, 0);
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
        dev->SetRenderState(RenderState::SrcBlend, Blend::One);
        dev->SetRenderState(RenderState::DestBlend, Blend::One);
        dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
        dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
        dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
        dev->SetVertexShader(VertexRhwDiffuse::kFvf);
    }
    void Tri(float ax, float ay, float bx, float by, float cx, float cy) {
        const VertexRhwDiffuse v[3] = {{ax, ay, 0, 1, 0xFF000001u}, {bx, by, 0, 1, 0xFF000001u},
                                       {cx, cy, 0, 1, 0xFF000001u}};
        ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(VertexRhwDiffuse)), kOk);
    }
    uint32_t Count(uint32_t x, uint32_t y) { return ReadBackBuffer(dev.get())[y * 16 + x] & 0xFF; }
    RefPtr<IDevice> dev;
};

TEST_F(CoverageTest, PixelCentresAreAtIntegerCoordinates) {
    struct Case {
        float x0, x1;
        int first, last;  // covered columns [first, last)
    } cases[] = {
        {0.0f, 2.0f, 0, 2},   // left edge on a centre: included; right edge on a centre: excluded
        {0.5f, 2.5f, 1, 3},   // centres 1 and 2 lie inside
        {-0.5f, 1.5f, 0, 2},  // the usual half-pixel shifted quad
        {0.25f, 0.75f, 0, 0}, // no centre inside: nothing
        {3.0f, 3.5f, 3, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        Tri(c.x0, 0, c.x1, 0, c.x0, 4);
        Tri(c.x1, 0, c.x1, 4, c.x0, 4);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Count(x, 1), (x >= c.first && x < c.last) ? 1u : 0u) << "x0=" << c.x0 << " column " << x;
    }
}

TEST_F(CoverageTest, RowsOnHorizontalEdgesFollowTheFillRule) {
    // A quad of two triangles, one with a horizontal top edge, one with a horizontal bottom
    // edge: a top edge on a row of centres keeps that row, a bottom edge drops it.
    struct Case {
        float y0, y1;
        int first, last;  // covered rows [first, last)
    } cases[] = {
        {0.0f, 2.0f, 0, 2}, {0.5f, 2.5f, 1, 3}, {-0.5f, 1.5f, 0, 2}, {1.25f, 1.75f, 0, 0}, {3.0f, 3.5f, 3, 4},
        {2.0f, 9.0f, 2, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        Tri(0, c.y0, 4, c.y0, 0, c.y1);
        Tri(4, c.y0, 4, c.y1, 0, c.y1);
        for (int y = 0; y < 10; ++y)
            for (int x : {0, 2, 3})
                EXPECT_EQ(Count(x, y), (y >= c.first && y < c.last) ? 1u : 0u) << "y0=" << c.y0 << " row " << y;
    }
}

TEST_F(CoverageTest, SharedEdgesAreDrawnExactlyOnce) {
    // A fan of eight triangles around an off-grid centre, and a square split on both diagonals:
    // every pixel inside is covered once, none twice, none missed.
    const float cx = 7.3f, cy = 6.6f;
    const float ring[8][2] = {{1, 1}, {7.3f, 0.5f}, {14, 1}, {14.5f, 6.6f}, {14, 13}, {7.3f, 13.5f}, {1, 13}, {0.5f, 6.6f}};
    for (int i = 0; i < 8; ++i) {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % 8];
        if (i % 2) Tri(cx, cy, a[0], a[1], b[0], b[1]);
        else Tri(b[0], b[1], a[0], a[1], cx, cy);  // mixed windings
    }
    const auto px = ReadBackBuffer(dev.get());
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 13; ++x) EXPECT_EQ(px[y * 16 + x] & 0xFF, 1u) << x << "," << y;
    for (uint32_t v : px) EXPECT_LE(v & 0xFF, 1u);
}

TEST_F(CoverageTest, CullingFollowsScreenWinding) {
    // (0,0) (8,0) (0,8) is clockwise on the screen: culled by CW, kept by CCW and NONE.
    const uint32_t modes[] = {CullMode::None, CullMode::CW, CullMode::CCW};
    const uint32_t expect[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        SetUp();
        dev->SetRenderState(RenderState::CullMode, modes[i]);
        Tri(0, 0, 8, 0, 0, 8);
        EXPECT_EQ(Count(1, 1), expect[i]) << "mode " << modes[i];
    }
}

// The column bounds of a run of rows worked out at once (eight rows a vector where the
// processor has AVX-512, else a row at a time) are the exact floors, over the whole range they
// are asked for: numerators on and next to multiples of the divisor (where a double's quotient
// rounds to either side), divisors of whole and fractional pixels, steps either way, bounds
// already lower, and runs that end inside a vector.
TEST(RowQuotientsTest, AreExactFloorsOfEveryRow) {
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); };
    uint64_t seed = 99;
    const auto next = [&] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
    for (uint32_t limit : {512u, 256u}) {
        SetSpanVectorLimit(limit);
        for (int trial = 0; trial < 3000; ++trial) {
            const int64_t d = trial % 2 ? int64_t(next() % (1u << 20) + 1) * 256 : int64_t(next() % (1u << 30) + 1);
            const int32_t n = int32_t(next() % 37) + 1;
            const int64_t reach = (kRowQuotientLimit - 1) / 2;
            const int64_t step = int64_t(next() % uint64_t(2 * d * 64 + 1)) - d * 64;
            const int64_t m = int64_t(next() % uint64_t(2 * (reach / d) + 1)) - reach / d;
            const int64_t offsets[] = {0, 1, -1, d - 1};
            const int64_t k = m * d + offsets[next() % 4];
            if (k + n * step >= kRowQuotientLimit || k + n * step <= -kRowQuotientLimit) continue;
            std::vector<int64_t> bound(size_t(n) + 1), expect(size_t(n) + 1);
            for (int32_t i = 0; i <= n; ++i) {
                // Some rows' bounds lower than their quotient already; one past the run untouched.
                const int64_t q = floorDiv(k + i * step, d);
                bound[i] = next() % 4 == 0 ? q - 3 : INT64_MAX;
                expect[i] = i == n ? bound[i] : std::min(bound[i], q);
            }
            LowerToRowQuotients(k, step, d, n, bound.data());
            ASSERT_EQ(bound, expect) << "k " << k << " step " << step << " d " << d << " rows " << n << " vectors "
                                     << limit;
        }
    }
    SetSpanVectorLimit(512);
}

}  // namespace
}  // namespace gfxtest
