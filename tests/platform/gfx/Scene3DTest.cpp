// Transformed geometry: a depth-tested, lit, textured triangle pair; perspective-correct
// texturing; clipping at the near plane; texture coordinates generated from camera space.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace gfxtest {
namespace {

// Left-handed perspective, 90 degrees, aspect 1, near 1, far 10 (row-vector convention).
Matrix Perspective() {
    Matrix m;
    m.m[0][0] = 1;
    m.m[1][1] = 1;
    m.m[2][2] = 10.0f / 9.0f;
    m.m[2][3] = 1;
    m.m[3][2] = -10.0f / 9.0f;
    return m;
}

class Scene3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev = MakeDevice(16, 16, true);
        const Matrix proj = Perspective(), id = Matrix::Identity();
        dev->SetTransform(TransformState::Projection, &proj);
        dev->SetTransform(TransformState::View, &id);
        dev->SetTransform(TransformState::World, &id);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        white = MakeTexture(dev.get(), 1, 1, {0xFFFFFFFFu});
        dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0, 1.0f, 0);
    }
    void TearDown() override { dev->SetTexture(0, nullptr); }
    // A quad at depth z from x0 to x1 (full height of the view at that depth), normal nz.
    void Quad(float x0, float x1, float z, float nz) {
        const float h = z;  // 90 degrees: the view at depth z spans -z..z
        const VertexXyzNormalTex1 v[4] = {{x0, h, z, 0, 0, nz, 0, 0},
                                          {x1, h, z, 0, 0, nz, 1, 0},
                                          {x0, -h, z, 0, 0, nz, 0, 1},
                                          {x1, -h, z, 0, 0, nz, 1, 1}};
        dev->SetVertexShader(VertexXyzNormalTex1::kFvf);
        ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(v[0])), kOk);
    }
    RefPtr<IDevice> dev;
    RefPtr<ITexture> white;
};

TEST_F(Scene3DTest, DepthTestedLitTexturedPair) {
    Light light;
    light.type = LightType::Directional;
    light.diffuse = ColorValue{0.4f, 0.4f, 0.4f, 1.0f};
    light.direction = Vector3{0, 0, 1};  // shining into the screen
    dev->SetLight(0, &light);
    dev->LightEnable(0, true);
    Material mat;
    mat.diffuse = ColorValue{1, 1, 1, 1};
    mat.ambient = ColorValue{1, 1, 1, 1};
    dev->SetMaterial(&mat);
    dev->SetRenderState(RenderState::Ambient, 0xFF202020u);
    dev->SetTexture(0, white.get());  // default stage 0: texture x lit colour

    // Near quad facing the light (lit: 0.4 + 32/255 = 134/255) on columns 0..7; far quad facing
    // away (ambient only) on columns 4..15, drawn after: the near one stays in front.
    Quad(-2, 0, 2, -1);
    Quad(-2, 4, 4, 1);
    auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[8 * 16 + 2], 0xFF868686u);
    EXPECT_EQ(px[8 * 16 + 6], 0xFF868686u);  // overlap: the nearer quad wins
    EXPECT_EQ(px[8 * 16 + 12], 0xFF202020u);

    // The other order gives the same picture.
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0, 1.0f, 0);
    Quad(-2, 4, 4, 1);
    Quad(-2, 0, 2, -1);
    EXPECT_EQ(ReadBackBuffer(dev.get()), px);

    // Without depth writes the later, farther quad covers the overlap.
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0, 1.0f, 0);
    dev->SetRenderState(RenderState::ZWriteEnable, 0);
    Quad(-2, 0, 2, -1);
    Quad(-2, 4, 4, 1);
    EXPECT_EQ(ReadBackBuffer(dev.get())[8 * 16 + 6], 0xFF202020u);
}

TEST_F(Scene3DTest, PerspectiveCorrectTexturing) {
    dev->SetRenderState(RenderState::Lighting, 0);
    auto stripes = MakeTexture(dev.get(), 2, 1, {0xFFFFFFFFu, 0xFF000000u});
    dev->SetTexture(0, stripes.get());
    // Slanted quad: left edge at depth 1.5, right edge at depth 6 (NDC x -1 .. 1). The texel
    // boundary (u = 0.5) lies at the 3D midpoint x = 2.25, z = 3.75: screen x = 12.8.
    const VertexXyzNormalTex1 v[4] = {{-1.5f, 1.5f, 1.5f, 0, 0, -1, 0, 0},
                                      {6, 6, 6, 0, 0, -1, 1, 0},
                                      {-1.5f, -1.5f, 1.5f, 0, 0, -1, 0, 1},
                                      {6, -6, 6, 0, 0, -1, 1, 1}};
    dev->SetVertexShader(VertexXyzNormalTex1::kFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(v[0])), kOk);
    const auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[8 * 16 + 8], 0xFFFFFFFFu);
    EXPECT_EQ(px[8 * 16 + 12], 0xFFFFFFFFu);
    EXPECT_EQ(px[8 * 16 + 13], 0xFF000000u);
}

TEST_F(Scene3DTest, NearPlaneClipping) {
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetTexture(0, white.get());
    // A triangle reaching behind the eye: only its part beyond the near plane is drawn, and
    // nothing wraps around.
    const VertexXyzNormalTex1 v[3] = {{-4, -1, 4, 0, 0, -1, 0, 0}, {4, -1, 4, 0, 0, -1, 0, 0},
                                      {0, -1, -4, 0, 0, -1, 0, 0}};
    dev->SetVertexShader(VertexXyzNormalTex1::kFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(v[0])), kOk);
    const auto px = ReadBackBuffer(dev.get());
    EXPECT_EQ(px[0], 0xFF000000u);  // above the floor: the clear colour
    EXPECT_EQ(px[15 * 16 + 8], 0xFFFFFFFFu);  // the floor near the viewer
}

TEST_F(Scene3DTest, CameraSpacePositionProjectedThroughTextureMatrix) {
    // Stage 0 coordinates from the camera-space position, transformed by projection x bias and
    // divided by w: the texture lands on the screen 1:1 whatever the geometry's depth.
    dev->SetRenderState(RenderState::Lighting, 0);
    std::vector<uint32_t> grid(16 * 16);
    for (uint32_t i = 0; i < grid.size(); ++i) grid[i] = 0xFF000000u | (i * 0x010101u);
    auto screen = MakeTexture(dev.get(), 16, 16, grid);
    dev->SetTexture(0, screen.get());
    dev->SetTextureStageState(0, TextureStageState::TexCoordIndex, TexCoordIndexFlags::CameraSpacePosition);
    dev->SetTextureStageState(0, TextureStageState::TextureTransformFlags,
                              TextureTransformFlagsValue::Count4 | TextureTransformFlagsValue::Projected);
    Matrix bias;
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = -0.5f;
    bias.m[2][2] = 1.0f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    bias.m[3][3] = 1.0f;
    Matrix proj;
    dev->GetTransform(TransformState::Projection, &proj);
    Matrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) t.m[i][j] += proj.m[i][k] * bias.m[k][j];
    dev->SetTransform(TextureMatrix(0), &t);
    // Pixel centre x maps to u = x / 16 (the left edge of texel x): allow the neighbour.
    Quad(-3, 3, 3, -1);
    const auto px = ReadBackBuffer(dev.get());
    for (int x : {2, 7, 12}) {
        const uint32_t got = px[5 * 16 + x] & 0xFF, want = (5 * 16 + x) & 0xFF;
        EXPECT_TRUE(got == want || got == want - 1) << x << ": " << got << " vs " << want;
    }
}

TEST_F(Scene3DTest, CameraSpaceNormalsAsTextureCoordinates) {
    // The sphere-map set-up: u = 0.5 nx + 0.5, v = -0.5 ny + 0.5 from the camera-space normal.
    dev->SetRenderState(RenderState::Lighting, 0);
    auto ramp = MakeTexture(dev.get(), 2, 1, {0xFF000000u, 0xFFFFFFFFu});
    dev->SetTexture(0, ramp.get());
    dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
    dev->SetTextureStageState(0, TextureStageState::TexCoordIndex, TexCoordIndexFlags::CameraSpaceNormal);
    dev->SetTextureStageState(0, TextureStageState::TextureTransformFlags, TextureTransformFlagsValue::Count2);
    Matrix sphere;
    sphere.m[0][0] = 0.5f;
    sphere.m[1][1] = -0.5f;
    sphere.m[3][0] = 0.5f;
    sphere.m[3][1] = 0.5f;
    dev->SetTransform(TextureMatrix(0), &sphere);
    for (float nx : {-1.0f, 1.0f}) {
        dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF808080u, 1.0f, 0);
        const VertexXyzNormalTex1 v[3] = {{-2, -2, 2, nx, 0, 0, 0, 0}, {-2, 2, 2, nx, 0, 0, 0, 0},
                                          {2, 0, 2, nx, 0, 0, 0, 0}};
        dev->SetVertexShader(VertexXyzNormalTex1::kFvf);
        ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(v[0])), kOk);
        EXPECT_EQ(ReadBackBuffer(dev.get())[8 * 16 + 4], nx < 0 ? 0xFF000000u : 0xFFFFFFFFu) << nx;
    }
}

TEST_F(Scene3DTest, VertexBlendingWithTwoWorldMatrices) {
    // Position, one weight: weight 1 follows world matrix 0 (identity), weight 0 follows world
    // matrix 1 (moved 1 to the right: a quarter of the view's width at depth 2, 4 pixels).
    struct V {
        float x, y, z, beta;
    };
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
    Matrix moved = Matrix::Identity();
    moved.m[3][0] = 1.0f;
    dev->SetTransform(WorldMatrix(1), &moved);
    dev->SetRenderState(RenderState::VertexBlend, VertexBlendFlags::Weights1);
    dev->SetVertexShader(Fvf::XyzB1);
    const V tri[3] = {{-2, -2, 2, 1}, {-2, 2, 2, 1}, {-1, 0, 2, 0}};  // the tip blends fully to matrix 1
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V)), kOk);
    const auto px = ReadBackBuffer(dev.get());
    // The tip sits at x = 0 (NDC 0, pixel column 8) instead of x = -1 (column 4).
    EXPECT_EQ(px[8 * 16 + 7], 0xFFFFFFFFu);
    EXPECT_EQ(px[8 * 16 + 8], 0xFF000000u);
    // Without blending the tip stays at column 4.
    dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0, 1.0f, 0);
    dev->SetRenderState(RenderState::VertexBlend, VertexBlendFlags::Disable);
    ASSERT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V)), kOk);
    EXPECT_EQ(ReadBackBuffer(dev.get())[8 * 16 + 5], 0xFF000000u);
}

}  // namespace
}  // namespace gfxtest
