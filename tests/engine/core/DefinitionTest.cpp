/*
 * Checks how definition files are registered, ranked and looked up, down to the bytes a lookup
 * hands out. Each test writes a text description as real files into a temporary folder, registers
 * them with a DataFileLoader (in one case a SourceFileManager) and queries by id. In the effect,
 * record and template tests the higher priority wins, while a file with an unsupported kind or
 * version is passed over whatever its priority. Effect configurations can be found only after
 * Preload, whereas sound lists, part tables and templates are found without that call.
 */
#include <gtest/gtest.h>

#include <FreeImage.h>

#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/SourceFileManager.h"
#include "platform/gfx/Device.h"
#include "tests/engine/core/Fixtures.h"

using namespace quillon;
using namespace quillon::test;
namespace gfx = platform::gfx;

namespace {
// The member order matters: loader is destroyed before dir, so the folder outlives the loader that
// was given paths into it.
struct Loader {
    TempDir dir;
    DataFileLoader loader;
    // Takes a bare file name and registers its full path. The sound list test passes mode 7; the
    // other calls keep 6.
    void Add(const std::string& file, int mode = 6) { loader.AddDefinitionFile(mode, dir.File(file)); }
};
}  // namespace

// A higher priority replaces an effect as a whole, not layer by layer. Effect 2 comes from b.cfg,
// so a.cfg's layer 5 (DD) is gone and layer 5 falls back to b.cfg's layer 100 (EE). c.cfg has the
// highest priority, but its version rules it out, so effect 1 keeps a.cfg's data.
TEST(DefinitionTest, EffectConfigsByLayerWithFallback) {
    Loader l;
    WriteData(l.dir.Path(), R"(
cfg a.cfg priority=1
  effect id=1 values=7,8
    layer n=100 data=AA
    layer n=3 data=BBCC
  effect id=2
    layer n=5 data=DD
  effect id=4
    layer n=100 data=
cfg b.cfg priority=2 kind=49
  effect id=2
    layer n=100 data=EE
cfg c.cfg priority=9 version=1
  effect id=1
    layer n=100 data=FF
)");
    for (const char* f : {"a.cfg", "b.cfg", "c.cfg"}) l.Add(f);
    uint32_t pair[2] = {0, 0};
    const uint8_t* data = nullptr;
    uint32_t len = 0;
    // Layer 3 of effect 1 exists in a.cfg, so the miss below comes from the missing Preload and
    // not from the layer.
    l.loader.SetCurrentMapLayer(3);
    // Before the start the configurations are not read yet.
    EXPECT_FALSE(l.loader.FindEffectConfig(1, &data, &len));
    l.loader.Preload();
    // Layer 3 has its own data for effect 1, while layer 4 has none and gets layer 100's AA.
    // Effect 3 is not defined anywhere, and effect 4 has only an empty entry, which counts as not
    // found.
    struct {
        int32_t layer;
        uint32_t id;
        bool found;
        std::vector<uint8_t> bytes;
    } cases[] = {{3, 1, true, {0xBB, 0xCC}}, {4, 1, true, {0xAA}}, {5, 2, true, {0xEE}}, {6, 2, true, {0xEE}},
                 {0, 3, false, {}},          {0, 4, false, {}}};
    for (const auto& c : cases) {
        // The layer is state of the loader and not a lookup argument, so it has to be set before
        // each query.
        l.loader.SetCurrentMapLayer(c.layer);
        bool found = l.loader.FindEffectConfig(c.id, &data, &len, pair);
        EXPECT_EQ(found, c.found) << c.id << "/" << c.layer;
        if (found) {
            EXPECT_EQ(std::vector<uint8_t>(data, data + len), c.bytes) << c.id << "/" << c.layer;
        }
    }
}

// With equal priorities the file added first keeps the id: list 10 stays a.sdc's and never shows
// b.sdc's key 7. For list 12, d.sdc is left out by its version although its priority 9 is above
// c.sdc's 6.
TEST(DefinitionTest, SoundListsWithPriorities) {
    Loader l;
    WriteData(l.dir.Path(), R"(
sdc a.sdc priority=5
  list id=10
    group key=1 b2=2 b3=3
      entry sound=1001 flag=1
      entry sound=1002
    group key=2
    group key=1
      entry sound=9999
  list id=11
sdc b.sdc priority=5
  list id=10
    group key=7
      entry sound=1
sdc c.sdc priority=6 kind=48
  list id=12
    group key=3
      entry sound=0x01020304
sdc d.sdc priority=9 version=2
  list id=12
    group key=4
      entry sound=5
)");
    for (const char* f : {"a.sdc", "b.sdc", "c.sdc", "d.sdc"}) l.Add(f, 7);
    const SoundList* s10 = l.loader.FindSoundList(10);
    ASSERT_NE(s10, nullptr);
    // The empty group is skipped; the repeated key keeps both its groups in file order, and a
    // lookup by the key finds the first.
    ASSERT_EQ(s10->size(), 2u);
    EXPECT_EQ(s10->groups[0].key, 1);
    EXPECT_EQ(s10->groups[1].key, 1);
    ASSERT_EQ(s10->groups[1].entries.size(), 1u);
    // Only the second group with key 1 holds 9999, so this proves that the two groups were neither
    // merged nor swapped.
    EXPECT_EQ(s10->groups[1].entries[0].SoundNumber(), 9999u);
    ASSERT_EQ(s10->Find(1), &s10->groups[0]);
    EXPECT_EQ(s10->Find(2), nullptr);
    const SoundListGroup& g = *s10->Find(1);
    EXPECT_EQ(g.byte2, 2);
    EXPECT_EQ(g.byte3, 3);
    ASSERT_EQ(g.entries.size(), 2u);
    EXPECT_EQ(g.entries[0].SoundNumber(), 1001u);
    EXPECT_EQ(g.entries[0].Flag(), 1);
    EXPECT_EQ(l.loader.FindSoundList(11), nullptr);  // no groups
    ASSERT_NE(l.loader.FindSoundList(12), nullptr);
    ASSERT_NE(l.loader.FindSoundList(12)->Find(3), nullptr);
    // Four different bytes make a swapped byte order show up as a wrong number.
    EXPECT_EQ(l.loader.FindSoundList(12)->Find(3)->entries[0].SoundNumber(), 0x01020304u);
}

// Lookups without a match have fixed results: GetPartValue gives 128, MapPartId returns the id it
// was given and FindLookRedirect returns 0. The first two are checked before any file is added.
TEST(DefinitionTest, LookRedirectsAndPartTable) {
    Loader l;
    EXPECT_EQ(l.loader.GetPartValue(8, 1, 2, 3), 128);  // no .mmc
    EXPECT_EQ(l.loader.MapPartId(16, 0x0102, 0), 0x0102u);
    WriteData(l.dir.Path(), R"(
mmc a.mmc
  redirects kind=16
    row v=0 s=0x0102 t=0x0305
    row v=0 s=0x0102 t=0x0999
  redirects kind=8
    row v=2 s=1 t=7
  parts kind=8
    row r0=0x10005 r1=9 r2=77
      item value=-3 key=0x0104
      item value=44 key=5
      item value=55 key=5
    row r0=6 r1=0
      item value=1 key=1
mmc b.mmc
  parts kind=8
    row r0=5 r1=9
      item value=99 key=4
mmc c.mmc version=1
  redirects kind=16
    row v=1 s=1 t=1
)");
    for (const char* f : {"a.mmc", "b.mmc", "c.mmc"}) l.Add(f);
    EXPECT_EQ(l.loader.MapPartId(16, 0x0102, 0), 0x0305u);  // first row wins
    EXPECT_EQ(l.loader.MapPartId(16, 1, 1), 1u);            // c.mmc ignored
    // The row v=2 s=1 t=7 replaces only the middle part of the table id; 8 and 2 carry over.
    EXPECT_EQ(l.loader.FindLookRedirect(ResourceKey::MakeTableId(8, 1, 2)), ResourceKey::MakeTableId(8, 7, 2));
    EXPECT_EQ(l.loader.FindLookRedirect(12345), 0u);
    // The row was written with r0=0x10005 but is found as 5. b.mmc holds 99 for the same row and
    // key 4, yet the value from a.mmc, which was added first, stays.
    EXPECT_EQ(l.loader.GetPartValue(8, 5, 9, 4), -3);  // key byte is the low byte of the word
    EXPECT_EQ(l.loader.GetPartValue(8, 5, 9, 5), 44);  // first value wins
    EXPECT_EQ(l.loader.GetPartValue(8, 5, 9, 0), 0);   // the row key itself
    EXPECT_EQ(l.loader.GetPartValue(8, 6, 0, 1), 1);
    EXPECT_EQ(l.loader.GetPartValue(8, 6, 0, 0), 128);  // R1 = 0 files no row key
    EXPECT_EQ(l.loader.GetPartValue(8, 5, 9, 6), 128);
}

// The redirect table and the pack go into the same manager. The last argument of GetPicture turns
// redirection on, so the same key fails without it and succeeds with it.
TEST(DefinitionTest, RedirectedLookupFindsTheReplacementPack) {
    Loader l;
    WriteData(l.dir.Path(), R"(
mmc a.mmc
  redirects kind=16
    row v=0 s=1 t=5
pack looks kind=16
  block ref=k16:0x500
    clip
      frame code=0x000102 value=42
        piece image=png:1x1:FF000000
)");
    SourceFileManager m;
    m.AddSource(l.dir.File("a.mmc").c_str(), 0, 0, 0, 0);
    m.AddSource(l.dir.File("looks.pdp").c_str(), 0, 0, 0, 0);
    m.AddSource(l.dir.File("looks.vnp").c_str(), 0, 0, 0, 0);
    // Pack 0x100 (table id 1 * 256 + 0) is redirected to pack 5 * 256 + 0.
    ResourceKey key = ResourceKey::FrameKey({16, 0x100}, 0x000102);
    // No source holds pack 0x100 itself, so without redirection there is nothing to find.
    EXPECT_EQ(m.GetPicture(SourceFileManager::INFINITE_WAIT, key, false), nullptr);
    FrameRecord* f = m.GetPicture(SourceFileManager::INFINITE_WAIT, key, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->headerValue, 42);
    EXPECT_EQ(key, ResourceKey::FrameKey({16, 0x500}, 0x000102));  // the caller's key is rewritten
}

// Record 1 comes from b.ptb, whose priority 2 beats a.ptb's 1. c.ptb would win with 3, but its
// kind rules it out. An empty record counts as not found.
TEST(DefinitionTest, PreloadedRecordsAndIgnoredFiles) {
    Loader l;
    WriteData(l.dir.Path(), R"(
ptb a.ptb priority=1
  record id=1 data=010203
  record id=2 data=
ptb b.ptb priority=2 kind=51
  record id=1 data=0A0B
ptb c.ptb priority=3 kind=20
  record id=1 data=FF
)");
    for (const char* f : {"a.ptb", "b.ptb", "c.ptb"}) l.Add(f);
    // The file does not exist; adding it must not keep the others from loading.
    l.Add("missing.ptb");
    l.loader.Preload();
    const uint8_t* data;
    uint32_t len;
    ASSERT_TRUE(l.loader.FindRecordData(1, &data, &len));
    EXPECT_EQ(std::vector<uint8_t>(data, data + len), (std::vector<uint8_t>{0x0A, 0x0B}));
    EXPECT_FALSE(l.loader.FindRecordData(2, &data, &len));
}

// Templates are read at the first LoadCachedObject call, without Preload. A template that is
// listed but unreadable is remembered as failed, while an unknown id leaves no cache entry.
TEST(DefinitionTest, TemplatesLoadOnDemandWithPriorities) {
    Loader l;
    WriteData(l.dir.Path(), R"(
pte a.pte priority=2
  template id=1 kind=241 body=00112233
  template id=2 kind=242 groups=10,20 tail=6
    image id=3 type=2 spec=png:2x2:FF00FF00
    image id=4 type=7 spec=bytes:7:0102
  template id=3 kind=240
  template id=4 kind=242
    section kind=1 extra=CAFE
      mesh id=0x105 body=000000000100000004000000AABBCCDD000000000000000000000000
      mesh id=6 body=
  template id=5 kind=242
    section kind=4
pte b.pte priority=1 kind=50
  template id=1 kind=242
)");
    l.Add("a.pte");
    l.Add("b.pte");
    ParticleTemplate* t1 = l.loader.LoadCachedObject(1);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->recordKind, 241);  // b.pte's lower priority entry is ignored
    EXPECT_EQ(t1->record.size(), 20u);  // no image: the whole record

    ParticleTemplate* t2 = l.loader.LoadCachedObject(2);
    ASSERT_NE(t2, nullptr);
    // The size is checked before the images are indexed, because operator[] on a map adds a
    // missing entry and would change the count.
    ASSERT_EQ(t2->images.size(), 2u);
    ASSERT_NE(t2->images[3].bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(t2->images[3].bitmap), 2u);
    EXPECT_EQ(t2->images[4].bitmap, nullptr);  // unknown format: filed without a bitmap
    // The sum is 10 + 20 + 72 + 6 = 108 bytes, with the last 6 matching tail=6 in the description.
    EXPECT_EQ(t2->record.size(), 10u + 20u + (2 + 2 + 2) * 12u + 6u);

    EXPECT_EQ(l.loader.LoadCachedObject(3), nullptr);  // wrong record kind
    EXPECT_TRUE(l.loader.IsCached(3));                  // cached as failed
    EXPECT_EQ(l.loader.LoadCachedObject(99), nullptr);
    EXPECT_FALSE(l.loader.IsCached(99));

    ParticleTemplate* t4 = l.loader.LoadCachedObject(4);
    ASSERT_NE(t4, nullptr);
    EXPECT_EQ(t4->sectionKind, 1);
    EXPECT_EQ(t4->extraData, (std::vector<uint8_t>{0xCA, 0xFE}));
    ASSERT_EQ(t4->meshes.size(), 1u);  // the short mesh is left out
    ASSERT_TRUE(t4->meshes.count(5));  // filed under the low byte of its id
    // The expected vertex data is the four bytes that follow the first three 32-bit words of the
    // mesh body.
    EXPECT_EQ(t4->meshes[5]->vertexData, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));

    EXPECT_EQ(l.loader.LoadCachedObject(5), nullptr);  // section kind 4
}

// An image of type 2 loads as a bitmap without a device, but type 1 becomes a texture and needs
// one. Failing to create it fails the whole template, unlike the unknown type 7, which is merely
// filed empty.
TEST(DefinitionTest, TemplateTexturesNeedADevice) {
    Loader l;
    WriteData(l.dir.Path(), R"(
pte a.pte
  template id=1 kind=242
    image id=1 type=1 spec=png:2x2:FF00FF00
)");
    l.Add("a.pte");
    EXPECT_EQ(l.loader.LoadCachedObject(1), nullptr);  // no device: the texture fails the template

    gfx::PresentParameters pp;
    pp.backBufferWidth = pp.backBufferHeight = 16;
    gfx::RefPtr<gfx::IDevice> device;
    ASSERT_EQ(gfx::CreateDevice(0, 0, &pp, device.put()), gfx::kOk);
    // The device is fixed at construction, so a second loader is needed. It is declared after
    // device and therefore destroyed first, while the reference still holds the device.
    DataFileLoader withDevice(device.get());
    withDevice.AddDefinitionFile(6, l.dir.File("a.pte"));
    ParticleTemplate* t = withDevice.LoadCachedObject(1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->images[1].texture, nullptr);
    gfx::SurfaceDesc desc;
    t->images[1].texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.width, 2u);
}
