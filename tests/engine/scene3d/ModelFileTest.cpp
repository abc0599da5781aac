// Model files and link tables made by the writer: what they yield, the edge cases of the format
// and malformed files refused cleanly.
#include <gtest/gtest.h>

#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/Texture.h"
#include "engine/scene3d/TextureUnit.h"
#include "tests/engine/scene3d/ModelFixtures.h"
#include "tools/packwriter/ImageMaker.h"

namespace quillon {
namespace {

namespace mw = qx::modelwriter;

// Builds one technique with one pass and the given unit. The first test reads these values back,
// and shininess 12 later tells the first of two equal ids from the second.
mw::MaterialSpec OnePass(uint16_t id, mw::UnitSpec unit = {}) {
    mw::MaterialSpec m;
    m.id = id;
    mw::PassSpec p;
    p.diffuse[1] = 0.5f;
    p.shininess = 12.0f;
    p.depthCheck = 1;
    p.alphaFunction = 5;
    p.alphaReference = 100;
    p.units.push_back(unit);
    m.techniques.push_back({{p}});
    return m;
}

std::unique_ptr<Model> Load(const std::vector<uint8_t>& b) { return ModelFile::LoadFromBytes(b.data(), b.size()); }

TEST(ModelFile, MaterialsTexturesAndTheirRecords) {
    test::Scene3D scene;
    mw::ModelSpec spec;
    spec.version = 3;
    spec.textures.push_back({5, qx::packwriter::MakeImage("png", 4, 2, {0xFF102030u}), -1, -1});
    spec.textures.push_back({6, {1, 2, 3}, -1, -1});  // not a picture: kept without device texture
    mw::UnitSpec unit;
    unit.textureId = 5;
    unit.colourOp = 2;
    unit.colourSource1 = 2;
    unit.colourSource2 = 3;
    unit.alphaOp = 4;
    unit.alphaArg1 = 0.25f;
    unit.effectKind = 5;
    // Speeds are stored in thousandths: 1500 and 2500 are read back as 1.5 and 2.5, while
    // effect[2] arrives as the first of the record's values.
    unit.effect[0] = 1500;
    unit.effect[1] = 2500;
    unit.effect[2] = 7;
    unit.effect[3] = 8;
    spec.materials.push_back(OnePass(3, unit));
    mw::UnitSpec frames;
    frames.textureId = 0;  // version 3: id 0 gives no frame
    frames.frames = true;
    // Texture id 0 leaves no frame, so the listed ids fill the slots from 0: texture 6, texture 5,
    // and a null slot for 99, which names no texture but still counts.
    frames.frameIds = {6, 5, 99};
    frames.frameMode = 9;  // any other value means 1
    frames.frameLow = frames.frameHigh = 100;
    spec.materials.push_back(OnePass(4, frames));
    mw::UnitSpec kept;  // the texture id's frame stays where a listed id names no texture
    kept.textureId = 5;
    kept.frames = true;
    // Slot 0 already holds texture 5 when the list is read. Id 99 names nothing and leaves that
    // slot alone, and 6 goes to slot 1, so the result is {5, 6}.
    kept.frameIds = {99, 6};
    spec.materials.push_back(OnePass(5, kept));
    auto model = Load(mw::BuildModel(spec));
    ASSERT_NE(model, nullptr);

    ASSERT_EQ(model->textures.size(), 2u);
    EXPECT_TRUE(model->FindTexture(5)->IsLoaded());
    EXPECT_EQ(model->FindTexture(5)->GetWidth(), 4u);
    EXPECT_FALSE(model->FindTexture(6)->IsLoaded());

    // at() throws on a missing key, which fails the test, where [] would quietly add a null entry.
    Material* m3 = model->materials.at(3);
    ASSERT_NE(m3, nullptr);
    Pass& pass = *m3->GetFirstTechnique()->GetPasses()[0];
    EXPECT_EQ(m3->GetFirstTechnique()->GetName(), "0");
    EXPECT_EQ(pass.GetName(), "0");
    EXPECT_FLOAT_EQ(pass.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(pass.shininess, 12.0f);
    EXPECT_TRUE(pass.depthCheck);
    EXPECT_EQ(pass.alphaFunction, 5);
    EXPECT_EQ(pass.alphaReference, 100u);
    const TextureUnit& u = *pass.GetTextureUnits()[0];
    ASSERT_EQ(u.frames.size(), 1u);
    EXPECT_EQ(u.frames[0], model->FindTexture(5));
    EXPECT_EQ(u.colourBlend.operation, 2);  // the code itself, after the shortcut
    EXPECT_EQ(u.colourBlend.source2, 3);
    EXPECT_EQ(u.sceneBlendSource, 3);      // the shortcut's scene blend for code 2
    EXPECT_EQ(u.alphaBlend.operation, 4);
    EXPECT_FLOAT_EQ(u.alphaBlend.alphaArg1, 0.25f);
    EXPECT_TRUE(u.textureEffect.set);
    EXPECT_EQ(u.textureEffect.uvKind, 1u);  // file kind 5 -> record kind 1
    EXPECT_EQ(u.textureEffect.values[0], 7u);
    EXPECT_FLOAT_EQ(u.textureEffect.speedMin, 1.5f);
    EXPECT_FLOAT_EQ(u.textureEffect.speedMax, 2.5f);

    const TextureUnit& f = *model->materials.at(4)->GetFirstTechnique()->GetPasses()[0]->GetTextureUnits()[0];
    ASSERT_EQ(f.frames.size(), 3u);
    EXPECT_EQ(f.frames[0], model->FindTexture(6));
    EXPECT_EQ(f.frames[1], model->FindTexture(5));
    EXPECT_EQ(f.frames[2], nullptr);
    EXPECT_EQ(f.frameMode, 1);
    EXPECT_EQ(f.frameTime, 100u);
    const TextureUnit& k = *model->materials.at(5)->GetFirstTechnique()->GetPasses()[0]->GetTextureUnits()[0];
    EXPECT_EQ(k.frames, (std::vector<Texture*>{model->FindTexture(5), model->FindTexture(6)}));
}

TEST(ModelFile, FormatEdgeCases) {
    test::Scene3D scene;
    // The 0xFFFF entry resolves to the lowest material; duplicate ids keep the first.
    mw::ModelSpec spec;
    mw::MaterialSpec placeholder;
    placeholder.id = 0xFFFF;
    mw::MaterialSpec first = OnePass(3), second = OnePass(3);
    // The second material 3 differs in shininess alone, 99 against 12, so the check below shows
    // which of the two was kept.
    second.techniques[0].passes[0].shininess = 99.0f;
    spec.materials = {placeholder, first, second, OnePass(8)};
    auto model = Load(mw::BuildModel(spec));
    ASSERT_NE(model, nullptr);
    // Four specs make three entries: 0xFFFF, 3 and 8.
    EXPECT_EQ(model->materials.size(), 3u);
    // The order of these checks matters: the entry is null after loading, and GetDefaultMaterial
    // fills it in with material 3, the lowest id present, and returns true.
    EXPECT_EQ(model->materials.at(0xFFFF), nullptr);
    EXPECT_TRUE(model->GetDefaultMaterial());
    EXPECT_EQ(model->materials.at(0xFFFF), model->materials.at(3));
    EXPECT_FLOAT_EQ(model->materials.at(3)->GetFirstTechnique()->GetPasses()[0]->shininess, 12.0f);

    // No 0xFFFF entry: no default material.
    mw::ModelSpec plain;
    plain.materials = {OnePass(1)};
    // The temporary model lives to the end of the full expression, so calling through it is valid.
    EXPECT_FALSE(Load(mw::BuildModel(plain))->GetDefaultMaterial());

    // A version 2 pass whose depth check byte is 2 has depth check off.
    mw::ModelSpec v2;
    v2.materials = {OnePass(1)};
    v2.materials[0].techniques[0].passes[0].depthCheck = 2;
    EXPECT_FALSE(Load(mw::BuildModel(v2))->materials.at(1)->GetFirstTechnique()->GetPasses()[0]->depthCheck);

    // Frame times: low = high is that time; otherwise from low up to (not including) high.
    for (int run = 0; run < 20; ++run) {
        // The time is drawn when the file is loaded, so each round builds and loads anew; with
        // twenty rounds a value outside 100 to 199 is more likely to show than with one.
        mw::ModelSpec v3;
        v3.version = 3;
        mw::UnitSpec u;
        u.frames = true;
        u.frameLow = 100;
        u.frameHigh = 200;
        v3.materials = {OnePass(1, u)};
        auto m = Load(mw::BuildModel(v3));
        const uint32_t t = m->materials.at(1)->GetFirstTechnique()->GetPasses()[0]->GetTextureUnits()[0]->frameTime;
        EXPECT_GE(t, 100u);
        EXPECT_LT(t, 200u);
    }

    // Bad magic or version.
    mw::ModelSpec bad = plain;
    bad.magic = 770;
    EXPECT_EQ(Load(mw::BuildModel(bad)), nullptr);
    // Copying plain again restores the magic, so the version is the one thing wrong.
    bad = plain;
    bad.version = 4;
    EXPECT_EQ(Load(mw::BuildModel(bad)), nullptr);
}

TEST(ModelFile, MalformedFilesAreRefused) {
    test::Scene3D scene;
    // Holds a texture, a frames block and two materials, so that cut or altered files can fail in
    // each of these parts.
    mw::ModelSpec good;
    good.version = 3;
    good.textures.push_back({5, qx::packwriter::MakeImage("png", 2, 2, {0xFF102030u}), -1, -1});
    mw::UnitSpec u;
    u.textureId = 5;
    u.frames = true;
    u.frameIds = {5};
    good.materials = {OnePass(1, u), OnePass(2)};
    const std::vector<uint8_t> bytes = mw::BuildModel(good);
    ASSERT_NE(Load(bytes), nullptr);
    // Every file cut short is refused.
    EXPECT_EQ(test::CountAcceptedPrefixes(bytes, [](const std::vector<uint8_t>& b) { return Load(b) != nullptr; }), 0);

    // Two of the offsets lie just below the 32-bit limit. At 0xFFFFFFF0 an image of 16 bytes or
    // more (a PNG is longer) ends beyond it, where a 32-bit sum would wrap to a small number that
    // looks in range; such a file must still be refused.
    struct Case {
        const char* what;
        void (*change)(mw::ModelSpec&);
    } cases[] = {
        {"material count past the file", [](mw::ModelSpec& s) { s.materialCountOverride = 0x7FFFFFFF; }},
        {"block offset past the file", [](mw::ModelSpec& s) { s.materials[1].blockOffsetOverride = 0xFFFFFF00u; }},
        {"image offset past the file", [](mw::ModelSpec& s) { s.textures[0].offsetOverride = 0xFFFFFFF0u; }},
        {"image longer than the file", [](mw::ModelSpec& s) { s.textures[0].sizeOverride = 0x10000000; }},
        {"frames block past the file",
         [](mw::ModelSpec& s) { s.materials[0].techniques[0].passes[0].units[0].framesOffsetOverride = 0xFFFFFF; }},
    };
    for (const Case& c : cases) {
        mw::ModelSpec s = good;
        c.change(s);
        EXPECT_EQ(Load(mw::BuildModel(s)), nullptr) << c.what;
    }
    // A frames block (the file's last 37 bytes) announcing more frames than the file holds.
    std::vector<uint8_t> many = bytes;
    // Sets the high byte of the count word at the start of the block, turning 1 frame into
    // 0x40000001. The distance of 37 bytes holds while the last frames block lists one id; a
    // longer frameIds above needs another number.
    many[many.size() - 37 + 3] = 0x40;
    EXPECT_EQ(Load(many), nullptr);
}

TEST(LinkTable, PointsAliasesAndBadOffsets) {
    mw::LinkEntrySpec e;
    e.id = 4;
    e.value = 77;
    mw::LinkPointSpec p;
    p.key = 10;
    p.bone = 3;
    p.position[2] = 1.5f;
    // The file keeps w first: index 0 is w and index 1 is x, which is why x is read back as 1.
    p.orientation[0] = 0.0f;
    p.orientation[1] = 1.0f;
    e.points.push_back(p);
    // 0x103 & 0xFF = 3, so the alias is looked up under 3 below and leads to the point with key
    // 10.
    e.aliases = {{0x103, 10}, {5, 99}};  // only the low byte of a code counts; key 99 names nothing
    // An entry with neither points nor aliases still counts, so the table has two.
    mw::LinkEntrySpec empty;
    empty.id = 9;
    const std::vector<uint8_t> bytes = mw::BuildLinkTable({e, empty});
    auto table = ModelFile::LoadLinkTableFromBytes(bytes.data(), bytes.size());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->entries.size(), 2u);
    const LinkTableEntry& entry = table->entries.at(4);
    EXPECT_EQ(entry.value, 77u);
    LinkPoint* point = entry.set->FindByCode(3);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->bone, 3u);
    EXPECT_FLOAT_EQ(point->position.z, 1.5f);
    EXPECT_FLOAT_EQ(point->orientation.x, 1.0f);
    // Null for two different reasons: code 5 is listed but its key 99 has no point, and code 6 is
    // not listed at all.
    EXPECT_EQ(entry.set->FindByCode(5), nullptr);
    EXPECT_EQ(entry.set->FindByCode(6), nullptr);

    EXPECT_EQ(test::CountAcceptedPrefixes(bytes,
                                          [](const std::vector<uint8_t>& b) {
                                              return ModelFile::LoadLinkTableFromBytes(b.data(), b.size()) != nullptr;
                                          }),
              0);
    std::vector<uint8_t> bad = bytes;
    bad[8 + 6] = 0;  // data offset 0: before the table
    bad[8 + 7] = bad[8 + 8] = bad[8 + 9] = 0;
    EXPECT_EQ(ModelFile::LoadLinkTableFromBytes(bad.data(), bad.size()), nullptr);
}

}  // namespace
}  // namespace quillon
