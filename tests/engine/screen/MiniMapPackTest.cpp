// Mini-map tag pictures made from icons of group 3 in a pack: one texture per actor kind, the
// kind 0 icon as the avatar marker, kinds without an icon skipped.
#include <cstring>

#include "engine/core/resources/SourceFileManager.h"
#include "engine/world/MiniMap.h"
#include "tests/engine/core/Fixtures.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

const char* kTags = R"(
pack tags kind=64 priority=1
  block ref=icon:3:10
    clip
      frame
        piece x=0 y=0 image=png:12x10:FFFF0000
  block ref=icon:3:20
    clip
      frame
        piece x=0 y=0 image=png:6x4:FF00FF00
)";

class MiniMapPackTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteData(dir.Path(), kTags);
        sources.AddSource(dir.File("tags.pdp").c_str(), 0, 0, 0, 0);
        sources.AddSource(dir.File("tags.vnp").c_str(), 0, 0, 0, 0);
    }
    // The texel at (x, y) of a 32-bit texture as 0xAARRGGBB.
    static uint32_t Texel(gfx::ITexture* t, int x, int y) {
        gfx::LockedRect r;
        uint32_t v = 0;
        if (t && gfx::Succeeded(t->LockRect(0, &r, nullptr, gfx::LockFlags::ReadOnly))) {
            std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
            t->UnlockRect(0);
        }
        return v;
    }
    TempDir dir;
    SourceFileManager sources;
};

TEST_F(MiniMapPackTest, TagTableBecomesOneTexturePerKind) {
    MiniMap mini(*queue);
    mini.Init(0, 0, 100);
    mini.SetNpcTag(7, 10);
    mini.SetNpcTag(2, 10);   // the same icon for another kind: a texture of its own
    mini.SetNpcTag(5, 99);   // no such icon: skipped
    mini.SetNpcTag(0, 20);   // the avatar marker
    mini.SetNpcTag(7, 20);   // a known kind keeps its first number
    mini.LoadTagPictures();

    const auto& tags = mini.GetTags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].kind, 2);  // in ascending order of kind
    EXPECT_EQ(tags[1].kind, 7);
    for (const MiniMapTag& tag : tags) {
        SCOPED_TRACE(tag.kind);
        EXPECT_EQ(tag.width, 12);
        EXPECT_EQ(tag.height, 10);
        EXPECT_EQ(tag.halfWidth, 6);
        EXPECT_EQ(tag.halfHeight, 5);
        EXPECT_TRUE(tag.visible);
        ASSERT_TRUE(tag.texture);
        EXPECT_EQ(Texel(tag.texture.get(), 5, 5), 0xFFFF0000u);
    }
    EXPECT_NE(tags[0].texture.get(), tags[1].texture.get());

    const MiniMapMarker& marker = mini.GetMarker();
    ASSERT_TRUE(marker.texture);
    EXPECT_TRUE(marker.visible);
    EXPECT_EQ(marker.width, 6);
    EXPECT_EQ(marker.height, 4);
    EXPECT_EQ(Texel(marker.texture.get(), 1, 1), 0xFF00FF00u);
    ASSERT_TRUE(marker.screenPoint.has_value());
    EXPECT_EQ(marker.screenPoint->x, 50 - 3);
    EXPECT_EQ(marker.screenPoint->y, 50 - 2);

    mini.SetTagVisible(7, false);
    EXPECT_FALSE(mini.GetTags()[1].visible);
    EXPECT_TRUE(mini.GetTags()[0].visible);
}

}  // namespace
}  // namespace quillon::test
