// Applying passes and drawing render operations, recorded call by call on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderOperation.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Renderable.h"
#include "engine/scene3d/Texture.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
using test::RecordingDevice;

// Spells a state call the way RecordingDevice writes it, so expected and recorded calls compare as
// strings; the space and the '=' have to match the recorder exactly.
std::string RS(gfx::RenderState s, uint32_t v) {
    return "RS " + std::to_string(static_cast<uint32_t>(s)) + "=" + std::to_string(v);
}
// As RS, with the stage and a dot before the state. The dot ends the stage number, so the prefix
// "TSS 4." selects the calls of stage 4.
std::string TSS(uint32_t stage, gfx::TextureStageState s, uint32_t v) {
    return "TSS " + std::to_string(stage) + "." + std::to_string(static_cast<uint32_t>(s)) + "=" + std::to_string(v);
}

// Looks for the exact text anywhere in the list, so it says nothing about order or repeats.
bool Has(const std::vector<std::string>& calls, const std::string& c) {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
}
// Counts by leading text: "XF 25" takes in 256, 257 and 258, and "D" takes in both DP and DIP.
int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The device is declared first because the render system and the buffer manager are given its
// address when they are built; it is also destroyed after them.
class PassApplication : public ::testing::Test {
protected:
    PassApplication() : device(64, 64), system(&device), buffers(&device, gfx::Format::D24S8) {}
    gfx::ITexture* MakeTexture(Texture& t) {
        gfx::ITexture* made = nullptr;
        // Created on the inner device, past the recorder, so making a texture leaves no entry in
        // the call list.
        device.Inner()->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &made);
        t.Adopt(made);
        return made;
    }
    RecordingDevice device;
    RenderSystem system;
    HardwareBufferManager buffers;
};

// The whole state sequence of a lit pass with one textured unit, in the order it is issued.
TEST_F(PassApplication, PassIssuesItsStateSequence) {
    Material m;
    Pass* pass = m.CreateTechnique("")->CreatePass("");
    pass->alphaFunction = 7;
    // Does not fit in a byte; 0xFF is what reaches the device.
    pass->alphaReference = 0x1FF;
    pass->cullMode = 3;
    pass->depthWrite = false;
    TextureUnit* unit = pass->CreateTextureUnit("");
    Texture texture(&device);
    MakeTexture(texture);
    unit->frames.push_back(&texture);
    unit->texCoordSet = 1;
    unit->addressV = 3;
    // Take hands over the calls so far and empties the list; calls left from the set-up would
    // otherwise stand in front of the sequence.
    device.Take();
    system.ApplyPass(*pass, nullptr, nullptr, nullptr);
    using S = gfx::RenderState;
    using T = gfx::TextureStageState;
    // The whole list is compared, so an extra, missing or moved call fails the test. The codes set
    // above arrive as device values: alpha function 7 as GreaterEqual, cull mode 3 as CW, address
    // mode 3 as Clamp.
    const std::vector<std::string> expected = {
        "MAT",
        RS(S::Lighting, 1),
        RS(S::AlphaBlendEnable, 1),
        RS(S::SrcBlend, gfx::Blend::SrcAlpha),
        RS(S::DestBlend, gfx::Blend::InvSrcAlpha),
        RS(S::ZEnable, 1),
        RS(S::ZWriteEnable, 0),
        RS(S::ZFunc, gfx::CmpFunc::LessEqual),
        RS(S::AlphaTestEnable, 1),
        RS(S::AlphaFunc, gfx::CmpFunc::GreaterEqual),
        RS(S::AlphaRef, 0xFF),
        RS(S::ColorWriteEnable, 15),
        RS(S::CullMode, gfx::CullMode::CW),
        RS(S::ShadeMode, gfx::ShadeMode::Gouraud),
        RS(S::FillMode, gfx::FillMode::Solid),
        RS(S::NormalizeNormals, 0),
        RS(S::DitherEnable, 0),
        RS(S::SpecularEnable, 0),
        RS(S::Clipping, 1),
        "TEX 0=tex",
        TSS(0, T::MinFilter, gfx::TextureFilter::Linear),
        TSS(0, T::MagFilter, gfx::TextureFilter::Linear),
        TSS(0, T::MipFilter, gfx::TextureFilter::None),
        TSS(0, T::TexCoordIndex, 1),
        TSS(0, T::ColorOp, gfx::TextureOp::Modulate),
        TSS(0, T::ColorArg1, gfx::TextureArg::Texture),
        TSS(0, T::ColorArg2, gfx::TextureArg::Diffuse),
        TSS(0, T::AlphaOp, gfx::TextureOp::Modulate),
        TSS(0, T::AlphaArg1, gfx::TextureArg::Texture),
        TSS(0, T::AlphaArg2, gfx::TextureArg::Diffuse),
        TSS(0, T::AddressU, gfx::TextureAddress::Wrap),
        TSS(0, T::AddressV, gfx::TextureAddress::Clamp),
        TSS(0, T::AddressW, gfx::TextureAddress::Wrap),
        TSS(0, T::TextureTransformFlags, gfx::TextureTransformFlagsValue::Disable),
    };
    EXPECT_EQ(device.Take(), expected);
    gfx::Material mat;
    device.GetMaterial(&mat);
    // The test sets neither emissive nor shininess: these are the values a new pass starts with.
    EXPECT_FLOAT_EQ(mat.emissive.r, 1.0f);
    EXPECT_FLOAT_EQ(mat.power, 50.0f);

    // Unlit, no colour writes, unknown codes: no material; the odd codes pass through.
    pass->lighting = false;
    pass->colourWrite = false;
    pass->alphaFunction = 2;
    // Codes without a mapping end up differently: fill 0 becomes 0x7FFFFFFF, shading 9 becomes
    // Flat, and cull mode 0 and depth function 99 become 0.
    pass->fill = 0;
    pass->shading = 9;
    pass->cullMode = 0;
    pass->depthFunction = 99;
    system.ApplyPass(*pass, nullptr, nullptr, nullptr);
    const auto calls = device.Take();
    // An unlit pass sends no material, so lighting is now the first call.
    EXPECT_EQ(calls.front(), RS(S::Lighting, 0));
    EXPECT_TRUE(Has(calls, RS(S::AlphaTestEnable, 0)));
    EXPECT_TRUE(Has(calls, RS(S::ColorWriteEnable, 0)));
    EXPECT_TRUE(Has(calls, RS(S::FillMode, 0x7FFFFFFF)));
    EXPECT_TRUE(Has(calls, RS(S::ShadeMode, gfx::ShadeMode::Flat)));
    EXPECT_TRUE(Has(calls, RS(S::CullMode, 0)));
    EXPECT_TRUE(Has(calls, RS(S::ZFunc, 0)));
}

TEST_F(PassApplication, UnitsTakeStagesInOrderAndStageEightGetsNoTexture) {
    Material m;
    Pass* four = m.CreateTechnique("")->CreatePass("");
    for (int i = 0; i < 4; ++i) four->CreateTextureUnit("");
    device.Take();
    system.ApplyPass(*four, nullptr, nullptr, nullptr);
    auto calls = device.Take();
    // A unit without frames still sets its stage, to null, so a texture left from an earlier pass
    // cannot stay bound there.
    EXPECT_EQ(Count(calls, "TEX "), 4);
    EXPECT_TRUE(Has(calls, "TEX 3=null"));
    EXPECT_EQ(Count(calls, "TSS 4."), 0) << "stages past the units stay as they were";

    Pass* nine = m.GetFirstTechnique()->CreatePass("");
    // Nine units take stages 0 to 8. Textures are set for stages 0 to 7, but the state calls still
    // go out for the last one.
    for (int i = 0; i < 9; ++i) nine->CreateTextureUnit("");
    system.ApplyPass(*nine, nullptr, nullptr, nullptr);
    calls = device.Take();
    EXPECT_EQ(Count(calls, "TEX "), 8);
    EXPECT_GT(Count(calls, "TSS 8."), 10) << "stage 8 gets its states";
}

TEST_F(PassApplication, LayerBlendArgumentsFactorsAndOverrides) {
    using T = gfx::TextureStageState;
    // Operation 13 blends by a constant, and source 5 is a manual colour; both go through the
    // device's single texture factor.
    LayerBlendMode colour;
    colour.blendType = 0;
    colour.operation = 13;
    colour.factor = 0.5f;
    colour.source1 = 5;
    // Channels are clamped and rounded to bytes in ARGB order: alpha 2.0 gives FF, red 1.0 FF,
    // green 0.5 gives 127.5 and so 80, blue 00, together 0xFFFF8000.
    colour.colourArg1 = {1.0f, 0.5f, 0.0f, 2.0f};
    colour.source2 = 1;
    device.Take();
    system.ApplyLayerBlend(colour, 2);
    // The factor 0.5 is sent first as alpha, 0.5 x 255 rounding to 128, and is then overwritten by
    // the manual colour, so the order of these calls decides which value is left for drawing.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{
                                  RS(gfx::RenderState::TextureFactor, 128u << 24),
                                  TSS(2, T::ColorOp, gfx::TextureOp::BlendFactorAlpha),
                                  RS(gfx::RenderState::TextureFactor, 0xFFFF8000u),
                                  TSS(2, T::ColorArg1, gfx::TextureArg::TFactor),
                                  TSS(2, T::ColorArg2, gfx::TextureArg::Current),
                              }));
    EXPECT_FLOAT_EQ(system.GetManualColour(2, 0).g, 0.5f);

    // An alpha blend packs its alpha with the stage's manual colour; the last factor set wins.
    LayerBlendMode alpha;
    alpha.blendType = 1;
    alpha.operation = 1;
    alpha.source1 = 5;
    // 0.25 x 255 = 63.75 rounds to 64, or 0x40, and is packed with the FF8000 remembered for stage
    // 2, giving 0x40FF8000.
    alpha.alphaArg1 = 0.25f;
    system.ApplyLayerBlend(alpha, 2);
    uint32_t factor = 0;
    device.GetRenderState(gfx::RenderState::TextureFactor, &factor);
    EXPECT_EQ(factor, 0x40FF8000u);

    // Lerp takes the diffuse colour as its third argument (our device lists lerp).
    LayerBlendMode lerp;
    lerp.operation = 15;
    device.Take();
    system.ApplyLayerBlend(lerp, 0);
    auto calls = device.Take();
    EXPECT_EQ(calls.front(), TSS(0, T::ColorOp, gfx::TextureOp::Lerp));
    EXPECT_EQ(calls.back(), TSS(0, T::ColorArg0, gfx::TextureArg::Diffuse));

    // Overrides replace the unit's own modes.
    Material m;
    Pass* pass = m.CreateTechnique("")->CreatePass("");
    pass->CreateTextureUnit("");
    LayerBlendMode select;
    select.operation = 1;
    LayerBlendMode alphaSelect;
    // This field picks the colour or the alpha states, so an alpha override has to carry 1; the
    // colour one above keeps the default.
    alphaSelect.blendType = 1;
    alphaSelect.operation = 2;
    system.ApplyPass(*pass, &select, &alphaSelect, nullptr);
    calls = device.Take();
    EXPECT_TRUE(Has(calls, TSS(0, T::ColorOp, gfx::TextureOp::SelectArg1)));
    EXPECT_TRUE(Has(calls, TSS(0, T::AlphaOp, gfx::TextureOp::SelectArg2)));
}

TEST_F(PassApplication, DeviceWithoutDot3LerpOrBorderTakesTheFallBacks) {
    // Starts from the adapter's caps and clears three bits, so that what goes missing is dot3,
    // lerp and border addressing.
    device.overrideCaps = true;
    gfx::GetAdapterCaps(&device.caps);
    device.caps.textureOpCaps &= ~(gfx::Caps::TextureOpCap(gfx::TextureOp::DotProduct3) |
                                   gfx::Caps::TextureOpCap(gfx::TextureOp::Lerp));
    device.caps.textureAddressCaps &= ~gfx::Caps::AddressCapsBorder;
    // A new render system is made after the caps are changed; the fixture's own one was built
    // before that.
    RenderSystem bare(&device);
    Material m;
    TextureUnit* unit = m.CreateTechnique("")->CreatePass("")->CreateTextureUnit("");
    // Code 14 is dot3, 15 lerp and address mode 4 border. Colour and alpha have separate
    // operations, so one unit tries all three fall-backs.
    unit->colourBlend.operation = 14;
    unit->alphaBlend.operation = 15;
    unit->addressU = 4;
    device.Take();
    bare.ApplyTextureUnit(*unit, 0, nullptr, nullptr, nullptr);
    const auto calls = device.Take();
    using T = gfx::TextureStageState;
    EXPECT_TRUE(Has(calls, TSS(0, T::ColorOp, gfx::TextureOp::Modulate)));
    EXPECT_TRUE(Has(calls, TSS(0, T::AlphaOp, gfx::TextureOp::Modulate)));
    // With Modulate in place of lerp there is no use for a third argument, and none is sent.
    EXPECT_FALSE(Has(calls, TSS(0, T::AlphaArg0, gfx::TextureArg::Diffuse)));
    EXPECT_TRUE(Has(calls, TSS(0, T::AddressU, gfx::TextureAddress::Clamp)));
    // With the full device the same unit gets dot3 and border.
    device.overrideCaps = false;
    RenderSystem full(&device);
    full.ApplyTextureUnit(*unit, 0, nullptr, nullptr, nullptr);
    const auto fullCalls = device.Take();
    EXPECT_TRUE(Has(fullCalls, TSS(0, T::ColorOp, gfx::TextureOp::DotProduct3)));
    EXPECT_TRUE(Has(fullCalls, TSS(0, T::AddressU, gfx::TextureAddress::Border)));
}

TEST_F(PassApplication, TextureMatrixGoesOverWithRowsSwapped) {
    Material m;
    TextureUnit* unit = m.CreateTechnique("")->CreatePass("")->CreateTextureUnit("");
    unit->scrollU = 0.25f;
    unit->scrollV = 0.5f;
    // With this flag set the matrix is rebuilt from the scroll values; applying the unit clears
    // it, as checked below.
    unit->rebuildTextureMatrix = true;
    device.Take();
    system.ApplyTextureUnit(*unit, 1, nullptr, nullptr, nullptr);
    const auto calls = device.Take();
    EXPECT_EQ(calls[calls.size() - 2], TSS(1, gfx::TextureStageState::TextureTransformFlags, 3));
    EXPECT_EQ(calls.back(), "XF 17");
    EXPECT_FALSE(unit->rebuildTextureMatrix);
    gfx::Matrix d;
    device.GetTransform(gfx::TextureMatrix(1), &d);
    // The translation sits in the third row, where two-component coordinates meet it.
    EXPECT_FLOAT_EQ(d.m[2][0], 0.25f);
    EXPECT_FLOAT_EQ(d.m[2][1], 0.5f);
    // The third and fourth rows trade places: the translation row (0.25, 0.5, 0, 1) is now row 2
    // and the identity's (0, 0, 1, 0) row 3, so m[2][2] is 0 and m[3][2] is 1.
    EXPECT_FLOAT_EQ(d.m[2][2], 0.0f);
    EXPECT_FLOAT_EQ(d.m[3][2], 1.0f);
}

TEST_F(PassApplication, OverlayTextureAndPassTexturesOnly) {
    Material m;
    Pass* pass = m.CreateTechnique("")->CreatePass("");
    TextureUnit* unit = pass->CreateTextureUnit("");
    unit->currentFrame = 3;  // past its frames: no texture
    Texture overlay(&device);
    MakeTexture(overlay);
    device.Take();
    system.ApplyTextureUnit(*unit, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(device.Take().front(), "TEX 0=null");
    system.ApplyTextureUnit(*unit, 0, &overlay, nullptr, nullptr);
    EXPECT_EQ(device.Take().front(), "TEX 0=tex");

    // Sends the unit's texture, addressing and transform flags, but none of its filters or blends.
    // The overlay from the call before has left no trace: the unit's own null is bound again.
    system.ApplyPassTextures(m);
    const auto calls = device.Take();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "TEX 0=null",
                         TSS(0, gfx::TextureStageState::AddressU, 1),
                         TSS(0, gfx::TextureStageState::AddressV, 1),
                         TSS(0, gfx::TextureStageState::AddressW, 1),
                         TSS(0, gfx::TextureStageState::TextureTransformFlags, 0),
                     }));

    // The pair 1, 2 means no blending, so the factors are not sent at all.
    system.SetSceneBlending(1, 2);
    EXPECT_EQ(device.Take(), (std::vector<std::string>{RS(gfx::RenderState::AlphaBlendEnable, 0)}));
    // Code 8 is source alpha; 42 has no mapping and goes over as 0x7FFFFFFF.
    system.SetSceneBlending(8, 42);
    EXPECT_EQ(device.Take(), (std::vector<std::string>{RS(gfx::RenderState::AlphaBlendEnable, 1),
                                                       RS(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha),
                                                       RS(gfx::RenderState::DestBlend, 0x7FFFFFFF)}));
}

TEST_F(PassApplication, RenderOperationsBindStreamsAndCountPrimitives) {
    VertexDeclaration* decl = buffers.CreateVertexDeclaration();
    decl->SetFormat(gfx::VertexXyzNormalTex1::kFvf);
    HardwareVertexBuffer* a = buffers.CreateVertexBuffer(32, 8, 6, 0);
    HardwareVertexBuffer* b = buffers.CreateVertexBuffer(12, 8, 6, 0);
    HardwareIndexBuffer* ib = buffers.CreateIndexBuffer(0, 7, 6, 0);
    const uint16_t idx[7] = {0, 1, 2, 2, 1, 3, 0};
    ib->WriteData(0, sizeof idx, idx, false);
    VertexBinding* two = buffers.CreateVertexBinding();
    two->SetBinding(0, a);
    two->SetBinding(2, b);
    VertexBinding* one = buffers.CreateVertexBinding();
    one->SetBinding(0, a);

    RenderOperation op;
    op.vertexBinding = two;
    op.vertexDeclaration = decl;
    op.indexBuffer = ib;
    op.useIndexes = true;
    // Seven indexes are one more than two triangles need: 7 / 3 = 2, and the odd one is dropped.
    op.indexCount = 7;
    op.vertexCount = 4;
    op.vertexStart = 0;
    op.operationType = RenderOperation::TRIANGLE_LIST;
    device.Take();
    system.DrawRenderOperation(op);
    // Stream 1 has no binding, and the gap is filled with an explicit null. The draw reads:
    // triangle list (4), lowest index 0, 4 vertices, first index 0, 2 primitives.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"VS " + std::to_string(gfx::VertexXyzNormalTex1::kFvf),
                                                       "SS 0=buf/32", "SS 1=null/0", "SS 2=buf/12", "IB set 0",
                                                       "DIP 4 0 4 0 2"}));
    // Highest stream plus one, gap included; the next draw has to unbind up to there.
    EXPECT_EQ(system.GetBoundStreamCount(), 3u);

    // Fewer streams than last time: the ones no longer used are unbound.
    op.vertexBinding = one;
    op.useIndexes = false;
    op.operationType = RenderOperation::TRIANGLE_STRIP;
    system.DrawRenderOperation(op);
    // Three streams were bound and one is needed, so 1 and 2 are cleared. A strip of 4 vertices
    // makes 4 - 2 = 2 triangles.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"VS " + std::to_string(gfx::VertexXyzNormalTex1::kFvf),
                                                       "SS 0=buf/32", "SS 1=null/0", "SS 2=null/0", "DP 5 0 2"}));
    EXPECT_EQ(system.GetBoundStreamCount(), 1u);

    // No vertices: nothing at all, indexed or not. An unknown type binds but draws nothing.
    op.vertexCount = 0;
    op.useIndexes = true;
    system.DrawRenderOperation(op);
    EXPECT_TRUE(device.Take().empty());
    op.vertexCount = 4;
    op.operationType = 9;
    system.DrawRenderOperation(op);
    EXPECT_EQ(Count(device.Take(), "D"), 0);
}

// A renderable whose answers are plain fields the test sets. The overloads that take a number
// ignore it, so all operations of one renderable draw the same data.
class FakeRenderable : public Renderable {
public:
    Material* GetMaterial() override { return material; }
    Technique* GetTechnique() override { return material ? material->GetFirstTechnique() : nullptr; }
    void GetRenderOperation(RenderOperation& o) override { o = op; }
    void GetRenderOperation(uint32_t, RenderOperation& o) override { o = op; }
    // Writes one matrix per transform, so out needs room for that many. Matrix i moves by i + 1
    // along x, which lets a test tell which one arrived.
    void GetWorldTransforms(Matrix4* out) override {
        for (uint16_t i = 0; i < transforms; ++i) {
            out[i] = Matrix4::IDENTITY;
            out[i][0][3] = static_cast<float>(i + 1);
        }
    }
    void GetWorldTransforms(uint32_t, Matrix4* out) override { GetWorldTransforms(out); }
    uint16_t GetNumWorldTransforms() override { return transforms; }
    uint16_t GetNumWorldTransforms(uint32_t) override { return transforms; }
    Quaternion GetWorldOrientation() override { return Quaternion::IDENTITY; }
    Vector3 GetWorldPosition() override { return Vector3::ZERO; }
    float GetSquaredViewDepth() override { return 0; }
    uint32_t GetNumRenderOperations() override { return operations; }
    bool UsesIndexedRenderOperations() override { return indexed; }
    uint32_t GetVertexBlendWeightCount() override { return weights; }
    Material* material = nullptr;
    RenderOperation op;
    uint16_t transforms = 1;
    uint32_t operations = 1;
    bool indexed = false;
    uint32_t weights = 0;
};

// Holds its sub-entities without owning them and counts UpdateAnimation calls, so a test can see
// whether DrawEntity asked for one.
class FakeEntity : public DrawableEntity {
public:
    void UpdateAnimation() override { ++updates; }
    uint32_t GetNumSubEntities() override { return static_cast<uint32_t>(subs.size()); }
    Renderable* GetSubEntity(uint32_t i) override { return subs[i]; }
    std::vector<Renderable*> subs;
    int updates = 0;
};

TEST_F(PassApplication, RenderablesSetWorldMatricesAndEntitiesDrawTwiceWithAnOverlay) {
    HardwareVertexBuffer* vb = buffers.CreateVertexBuffer(32, 3, 6, 0);
    VertexBinding* binding = buffers.CreateVertexBinding();
    binding->SetBinding(0, vb);
    FakeRenderable r;
    r.op.vertexBinding = binding;
    r.op.vertexCount = 3;
    r.op.operationType = RenderOperation::TRIANGLE_LIST;
    device.Take();
    system.DrawRenderable(r);
    auto calls = device.Take();
    EXPECT_EQ(calls.front(), RS(gfx::RenderState::VertexBlend, 0));
    EXPECT_EQ(calls[1], "XF 256");
    EXPECT_EQ(calls.back(), "TEX 1=null");
    gfx::Matrix world;
    device.GetTransform(gfx::TransformState::World, &world);
    // Matrix4 keeps the translation in the last column, [0][3]; on the device it sits in the last
    // row, m[3][0].
    EXPECT_FLOAT_EQ(world.m[3][0], 1.0f) << "handed over transposed";

    // Blending over three matrices, two operations.
    r.indexed = true;
    r.operations = 2;
    r.transforms = 3;
    // The blend state takes the weight count, 2, while one matrix more is sent, 3: the last weight
    // is what the others leave of 1.
    r.weights = 2;
    system.DrawRenderable(r);
    calls = device.Take();
    EXPECT_EQ(calls.front(), RS(gfx::RenderState::VertexBlend, 2));
    // Three matrices for each of the two operations.
    EXPECT_EQ(Count(calls, "XF 25"), 6);  // world matrices 256..258, twice
    EXPECT_EQ(Count(calls, "DP 4 0 1"), 2);
    device.GetTransform(gfx::WorldMatrix(2), &world);
    EXPECT_FLOAT_EQ(world.m[3][0], 3.0f);

    // An entity: each pass once, and again with the overlay where the pass allows.
    Material m;
    Technique* t = m.CreateTechnique("");
    // The first pass keeps secondDraw as a new pass has it; the second turns it off.
    t->CreatePass("")->CreateTextureUnit("");
    Pass* single = t->CreatePass("");
    single->secondDraw = false;
    single->CreateTextureUnit("");
    r.material = &m;
    r.indexed = false;
    r.transforms = 1;
    FakeEntity entity;
    entity.subs = {&r};
    Texture overlay(&device);
    MakeTexture(overlay);
    // Both passes draw once and the first again with the overlay, 2 + 1 = 3 draws. The units have
    // no frames of their own, so the one texture bound at stage 0 is the overlay.
    system.DrawEntity(true, entity, nullptr, nullptr, &overlay);
    calls = device.Take();
    EXPECT_EQ(entity.updates, 1);
    EXPECT_EQ(Count(calls, "DP "), 3);
    EXPECT_EQ(Count(calls, "TEX 0=tex"), 1);
    EXPECT_EQ(calls.back(), RS(gfx::RenderState::VertexBlend, 0));
    // With false the animation is not updated, and without an overlay there is no second draw: 2
    // draws, and the update count stays at 1.
    system.DrawEntity(false, entity, nullptr, nullptr, nullptr);
    EXPECT_EQ(Count(device.Take(), "DP "), 2);
    EXPECT_EQ(entity.updates, 1);
}

}  // namespace
}  // namespace quillon
