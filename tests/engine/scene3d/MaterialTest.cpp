// Materials: automatic names, pass indexes, the colour-operation shortcut, the texture-matrix
// rebuild and textures made from picture bytes.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cmath>
#include <vector>

#include "engine/scene3d/Material.h"
#include "engine/scene3d/Texture.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

// Pins down the values that materials, passes and texture units start with or derive, and how a
// Texture takes its picture. A Material creates techniques, a technique creates passes and a pass
// creates units, and each child points back to its parent. Units are also made alone with a null
// parent, so that the colour shortcut or a matrix rebuild can be checked by itself. PngBytes makes
// the picture for the texture test in memory, so no file is needed.
TEST(MaterialTest, AutomaticNamesAndPassIndexes) {
    Material m("m");
    m.CreateTechnique("");
    m.CreateTechnique("lit");
    Technique* third = m.CreateTechnique("");
    // The number counts all techniques made so far, named ones too: this is the second unnamed one
    // but the third in all.
    EXPECT_EQ(third->GetName(), "TechInteralName_3");
    EXPECT_EQ(m.GetFirstTechnique()->GetName(), "TechInteralName_1");
    Pass* seven = third->CreatePass("7");
    Pass* unnamed = third->CreatePass("");
    Pass* word = third->CreatePass("glow");
    // The index is read from the name and not from the position; an empty name or a word gives 0.
    EXPECT_EQ(seven->index, 7);
    EXPECT_EQ(unnamed->index, 0);
    EXPECT_EQ(unnamed->GetName(), "PassInteralName_2");
    EXPECT_EQ(word->index, 0);
    TextureUnit* unit = seven->CreateTextureUnit("");
    EXPECT_EQ(unit->GetName(), "TexUnitInteralName_1");
    EXPECT_EQ(unit->GetParent(), seven);
    EXPECT_EQ(seven->GetParent(), third);
    EXPECT_EQ(third->GetParent(), &m);
}

TEST(MaterialTest, NewPassAndUnitDefaults) {
    Material m;
    Pass* p = m.CreateTechnique("")->CreatePass("");
    EXPECT_FLOAT_EQ(p->shininess, 50.0f);
    EXPECT_EQ(p->depthFunction, 4);
    EXPECT_EQ(p->alphaFunction, 2);
    EXPECT_EQ(p->alphaReference, 128u);
    EXPECT_EQ(p->cullMode, 1);
    EXPECT_TRUE(p->lighting && p->depthCheck && p->depthWrite && p->colourWrite && p->secondDraw);
    TextureUnit* u = p->CreateTextureUnit("a");
    EXPECT_EQ(u->colourBlend.blendType, 0);
    EXPECT_EQ(u->alphaBlend.blendType, 1);
    EXPECT_EQ(u->colourBlend.operation, 3);
    EXPECT_EQ(u->colourBlend.source1, 2);
    EXPECT_EQ(u->colourBlend.source2, 3);
    EXPECT_EQ(u->addressU, 1);
    EXPECT_EQ(u->minFilter, 2);
    EXPECT_EQ(u->sceneBlendSource, 8);
    EXPECT_EQ(u->sceneBlendDest, 10);
    EXPECT_EQ(u->GetCurrentFrameTexture(), nullptr);
}

TEST(MaterialTest, ColourOperationShortcut) {
    struct Case {
        int32_t code, op, src, dst;
    } cases[] = {{0, 1, 1, 2}, {1, 6, 1, 1}, {2, 3, 3, 2}, {3, 11, 8, 10}};
    for (const auto& c : cases) {
        TextureUnit u(nullptr, "u");
        // This and the factor are set away from the expected 1.0 and 0.0, so the checks below show
        // that SetColourOperation resets them.
        u.colourBlend.colourArg1 = {0.5f, 0.5f, 0.5f, 0.5f};
        u.colourBlend.factor = 0.7f;
        u.SetColourOperation(c.code);
        EXPECT_EQ(u.colourBlend.operation, c.op) << c.code;
        EXPECT_EQ(u.colourBlend.source1, 2);
        EXPECT_EQ(u.colourBlend.source2, 1);
        EXPECT_FLOAT_EQ(u.colourBlend.colourArg1.r, 1.0f);
        EXPECT_FLOAT_EQ(u.colourBlend.factor, 0.0f);
        EXPECT_EQ(u.sceneBlendSource, c.src);
        EXPECT_EQ(u.sceneBlendDest, c.dst);
    }
    TextureUnit u(nullptr, "u");
    u.SetColourOperation(4);
    // A new unit has operation 3 and source2 3; an accepted code would have set source2 to 1.
    EXPECT_EQ(u.colourBlend.operation, 3) << "other codes change nothing";
    EXPECT_EQ(u.colourBlend.source2, 3);
}

TEST(MaterialTest, TextureMatrixRebuild) {
    TextureUnit u(nullptr, "u");
    u.scaleU = 2.0f;
    u.rebuildTextureMatrix = true;
    u.RebuildTextureMatrix();
    EXPECT_FALSE(u.rebuildTextureMatrix);
    EXPECT_FLOAT_EQ(u.textureMatrix[0][0], 0.5f);
    // The scale works about the centre: the factor is 1 / 2 and the offset 0.5 - 0.5 * 0.5 = 0.25,
    // so 0.5 stays at 0.5.
    EXPECT_FLOAT_EQ(u.textureMatrix[0][3], 0.25f);
    EXPECT_FLOAT_EQ(u.textureMatrix[1][1], 1.0f);
    EXPECT_FLOAT_EQ(u.textureMatrix[1][3], 0.0f);

    TextureUnit r(nullptr, "r");
    r.rotation = 1.5707963267948966f;
    r.RebuildTextureMatrix();
    // A quarter turn about the centre makes the new u equal to 1 - v. The checks allow a small
    // error because the cosine of a float quarter turn is not exactly zero.
    EXPECT_NEAR(r.textureMatrix[0][3], 1.0f, 1e-6f);
    EXPECT_NEAR(r.textureMatrix[1][3], 0.0f, 1e-6f);
    EXPECT_NEAR(r.textureMatrix[0][1], -1.0f, 1e-6f);

    // Scroll after scale: the translation adds to the scale's centring.
    TextureUnit s(nullptr, "s");
    s.scaleV = 4.0f;
    s.scrollU = 0.1f;
    s.scrollV = 0.2f;
    s.RebuildTextureMatrix();
    EXPECT_FLOAT_EQ(s.textureMatrix[0][3], 0.1f);
    // Centring gives 0.5 - 0.5 * 0.25 = 0.375, and the scroll of 0.2 is added whole, not
    // multiplied by 0.25.
    EXPECT_FLOAT_EQ(s.textureMatrix[1][3], 0.2f + 0.375f);
    EXPECT_FLOAT_EQ(s.textureMatrix[1][1], 0.25f);
}

std::vector<uint8_t> PngBytes(int w, int h) {
    FIBITMAP* bmp = FreeImage_Allocate(w, h, 32);
    FIMEMORY* mem = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, bmp, mem, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    // The data belongs to the memory stream, so it is copied before FreeImage_CloseMemory frees
    // it.
    std::vector<uint8_t> bytes(data, data + size);
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(bmp);
    return bytes;
}

TEST(MaterialTest, TextureFromMemoryOnlyOnce) {
    test::RecordingDevice device(16, 16);
    const std::vector<uint8_t> png = PngBytes(8, 4);
    Texture t(&device, "skin");
    ASSERT_TRUE(t.LoadFromMemory(png.data(), png.size()));
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.GetWidth(), 8u);
    EXPECT_EQ(t.GetHeight(), 4u);
    EXPECT_EQ(t.GetLevelCount(), 1u);
    EXPECT_NE(t.GetActiveTexture(), nullptr);
    EXPECT_FALSE(t.LoadFromMemory(png.data(), png.size())) << "already made";

    Texture waiting(&device);
    waiting.state = 1;
    // The same bytes loaded well above, so the refusal comes from the state alone.
    EXPECT_FALSE(waiting.LoadFromMemory(png.data(), png.size()));
    Texture broken(&device);
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(broken.LoadFromMemory(junk, sizeof junk));
    EXPECT_EQ(broken.GetActiveTexture(), nullptr);
}

}  // namespace
}  // namespace quillon
