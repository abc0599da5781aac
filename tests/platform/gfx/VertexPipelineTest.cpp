// Unlit transformed vertices whose stages read only the vertex's own coordinates take a short
// loop; any stage that needs camera-space normals sends the draw through the full loop. Stage
// 0's results must not depend on which loop ran: position, colours and coordinates compared
// bit for bit, over vertex layouts with and without colours, coordinate sets of one to four
// floats, sets the vertex lacks, generated-coordinate flags the loops read as a set, and the
// texture matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/Clipper.h"
#include "platform/gfx/ColorMath.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/VertexPipeline.h"

namespace gfxtest {
namespace {

struct LayoutCase {
    const char* name;
    uint32_t fvf;
    uint32_t texCoordIndex;  // stage 0
    bool textureMatrix;      // stage 0
};

// Stage 1 either reads set 0 (the short loop) or camera-space normals (the full loop).
std::vector<ProcessedVertex> ProcessAll(const LayoutCase& c, bool fullLoop, const std::vector<uint8_t>& data,
                                        uint32_t count) {
    DeviceState st;
    st.SetDefaults(true, 64, 64);
    st.renderStates[uint32_t(RenderState::Lighting)] = 0;
    st.world[0] = MatrixMultiply(MatrixRotationZ(0.3f), MatrixTranslation(1.5f, -2.0f, 3.0f));
    st.view = MatrixTranslation(0.25f, 0.5f, 40.0f);
    st.projection = MatrixPerspectiveFovLH(0.9f, 1.25f, 1.0f, 500.0f);
    st.stageStates[0][uint32_t(TextureStageState::TexCoordIndex)] = c.texCoordIndex;
    st.stageStates[0][uint32_t(TextureStageState::TextureTransformFlags)] = c.textureMatrix ? 2 : 0;
    st.textureMatrices[0] = MatrixMultiply(MatrixScaling(2.0f, 0.5f, 1.0f), MatrixTranslation(0.125f, 0.75f, 0));
    st.stageStates[1][uint32_t(TextureStageState::TexCoordIndex)] =
        fullLoop ? TexCoordIndexFlags::CameraSpaceNormal : 0u;
    VertexPipeline vp(st, c.fvf, 2);
    std::vector<ProcessedVertex> out(count);
    vp.Process(data.data(), FvfVertexSize(c.fvf), count, out.data());
    return out;
}

TEST(VertexPipelineTest, ShortUnlitLoopGivesTheFullLoopsValues) {
    constexpr uint32_t kTexSize1 = 3u << 16, kTexSize3 = 1u << 16, kTexSize4 = 2u << 16;  // set 0's floats
    const LayoutCase cases[] = {
        {"particle", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1, 0, false},
        {"no colours", Fvf::Xyz | Fvf::Tex1, 0, false},
        {"diffuse and specular", Fvf::Xyz | Fvf::Diffuse | Fvf::Specular | Fvf::Tex1, 0, false},
        {"second set", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex2, 1, false},
        {"missing set", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1, 3, false},
        {"no sets", Fvf::Xyz | Fvf::Diffuse, 0, false},
        {"one float", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1 | kTexSize1, 0, false},
        {"three floats", Fvf::Xyz | Fvf::Tex1 | kTexSize3, 0, true},
        {"four floats", Fvf::Xyz | Fvf::Specular | Fvf::Tex1 | kTexSize4, 0, true},
        {"texture matrix", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1, 0, true},
        {"sphere-map flag reads the set", Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1, 0x40000u, false},
        {"normal unused when unlit", Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1, 0, false},
    };
    constexpr uint32_t kCount = 37;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every float field a value of its own, colours of every byte, some channels 0 and 255.
        const uint32_t size = FvfVertexSize(c.fvf);
        std::vector<uint8_t> data(size_t(size) * kCount);
        uint32_t seed = 99;
        for (uint32_t i = 0; i < kCount * size / 4; ++i) {
            const float f = float(int32_t(NextRandom(seed) >> 12) - 524288) / 65536.0f;
            std::memcpy(data.data() + 4 * i, &f, 4);
        }
        if (c.fvf & (Fvf::Diffuse | Fvf::Specular)) {
            const uint32_t colourAt = 12 + ((c.fvf & Fvf::Normal) ? 12 : 0);
            const uint32_t colours = ((c.fvf & Fvf::Diffuse) ? 1 : 0) + ((c.fvf & Fvf::Specular) ? 1 : 0);
            for (uint32_t v = 0; v < kCount; ++v)
                for (uint32_t k = 0; k < colours; ++k) {
                    uint32_t colour = NextRandom(seed);
                    if (v % 5 == 0) colour = (colour & 0x00FF00FFu) | 0xFF00FF00u;
                    std::memcpy(data.data() + size_t(v) * size + colourAt + 4 * k, &colour, 4);
                }
        }
        const std::vector<ProcessedVertex> plain = ProcessAll(c, false, data, kCount);
        const std::vector<ProcessedVertex> full = ProcessAll(c, true, data, kCount);
        const uint32_t colourAt = 12 + ((c.fvf & Fvf::Normal) ? 12 : 0);
        for (uint32_t v = 0; v < kCount; ++v) {
            // The diffuse bytes as the unlit pipeline passes them on (white without a colour).
            uint32_t diffuse = 0xFFFFFFFFu;
            if (c.fvf & Fvf::Diffuse) std::memcpy(&diffuse, data.data() + size_t(v) * size + colourAt, 4);
            const uint32_t bytes[4] = {diffuse >> 16 & 0xFF, diffuse >> 8 & 0xFF, diffuse & 0xFF, diffuse >> 24};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(plain[v].attr[kAttrDiffuse + k], float(FloatToByte(float(bytes[k]) / 255.0f)));
            EXPECT_EQ(std::memcmp(&plain[v].x, &full[v].x, 4 * sizeof(float)), 0) << "position of vertex " << v;
            EXPECT_EQ(std::memcmp(plain[v].attr, full[v].attr, (kAttrTex + 4) * sizeof(float)), 0)
                << "colours or stage 0 coordinates of vertex " << v;
        }
    }
}

// Particle corners worked out four at a time give what the full loop gives each vertex (clip
// position, diffuse bytes, u and v), and their clip codes flag what ClipCodeOf flags: positions
// inside, on the planes, past the guard band, behind the eye, and not numbers, through an
// orthographic and a perspective projection.
TEST(VertexPipelineTest, FourCornersAtOnceGiveTheFullLoopsValues) {
    constexpr uint32_t kFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;
    struct Corner {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    };
    const float inf = INFINITY, nan = std::nanf("");
    std::vector<Corner> corners;
    uint32_t seed = 7;
    for (int i = 0; i < 64; ++i) {
        const float x = float(int32_t(NextRandom(seed) % 4001) - 2000) / 3.0f;
        const float y = float(int32_t(NextRandom(seed) % 4001) - 2000) / 7.0f;
        const float z = float(int32_t(NextRandom(seed) % 3001) - 600) / 5.0f;
        corners.push_back({x, y, z, NextRandom(seed) * 2654435761u, x / 64.0f, -y / 32.0f});
    }
    const float special[][3] = {{0, 0, -40}, {0, 0, 500}, {0, 0, -0.0f}, {1e30f, 0, 0}, {0, -1e30f, 0},
                                {inf, 0, 0}, {0, 0, -inf}, {nan, 0, 0}, {0, nan, 0}, {0, 0, nan}};
    for (const auto& p : special) corners.push_back({p[0], p[1], p[2], 0xFF00FF00u, 0.5f, 0.25f});
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        DeviceState st;
        st.SetDefaults(true, 64, 64);
        st.renderStates[uint32_t(RenderState::Lighting)] = 0;
        st.world[0] = MatrixMultiply(MatrixRotationZ(0.3f), MatrixTranslation(1.5f, -2.0f, 3.0f));
        st.view = MatrixTranslation(0.25f, 0.5f, 40.0f);
        st.projection = perspective ? MatrixPerspectiveFovLH(0.9f, 1.25f, 1.0f, 500.0f)
                                    : MatrixOrthoLH(640.0f, 480.0f, 3.0f, 300.0f);
        VertexPipeline vp(st, kFvf, 1);
        ASSERT_TRUE(vp.cornerReady());
        std::vector<ProcessedVertex> full(corners.size());
        vp.Process(reinterpret_cast<const uint8_t*>(corners.data()), sizeof(Corner), uint32_t(corners.size()),
                   full.data());
        for (size_t first = 0; first + 4 <= corners.size(); first += 3) {  // overlapping fours, every lane
            const uint8_t* at[4];
            for (int k = 0; k < 4; ++k) at[k] = reinterpret_cast<const uint8_t*>(&corners[first + k]);
            float clip[4][4], u[4], v[4];
            Color diffuse[4];
            vp.ProcessCorners4(at, clip, diffuse, u, v);
            uint32_t outside = 0;
            for (int k = 0; k < 4; ++k) {
                const ProcessedVertex& f = full[first + k];
                const float mine[4] = {clip[0][k], clip[1][k], clip[2][k], clip[3][k]};
                EXPECT_EQ(std::memcmp(mine, &f.x, sizeof mine), 0) << "position of corner " << first + k;
                EXPECT_EQ(diffuse[k], corners[first + k].diffuse) << "corner " << first + k;
                EXPECT_EQ(std::memcmp(&u[k], &f.attr[kAttrTex], 4), 0) << "u of corner " << first + k;
                EXPECT_EQ(std::memcmp(&v[k], &f.attr[kAttrTex + 1], 4), 0) << "v of corner " << first + k;
                outside |= uint32_t(ClipCodeOf(&f.x) != 0) << k;
            }
            EXPECT_EQ(OutsideOf4(clip[0], clip[1], clip[2], clip[3]), outside) << "corners from " << first;
        }
    }
}

}  // namespace
}  // namespace gfxtest
