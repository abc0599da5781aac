// Icon fonts: characters drawn as kind-64 group-26 pictures from a pack.
#include <FreeImage.h>

#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/Fixtures.h"
#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

// Colours are 0xAARRGGBB, the same digits that end the png entries of the pack below.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00;

// Icon number 9 of group 26: "中" is a 6 x 10 red picture, "A" a 4 x 8 green one.
const char* kIconFont = R"(
pack iconfont kind=64 priority=1
  block ref=icon:26:9
    clip code=0
      frame code=0x4E2D
        piece image=png:6x10:FFFF0000
      frame code=0x41
        piece image=png:4x8:FF00FF00
)";

// Registers one icon font for each test. Neither sources nor groups is passed to the font manager,
// yet the tests depend on what they hold, so both must exist before it is used. Members are
// destroyed in reverse order, the font manager first.
class IconFont : public ::testing::Test {
protected:
    void SetUp() override {
        WriteData(dir.Path(), kIconFont);
        sources.AddSource(dir.File("iconfont.pdp").c_str(), 0, 0, 0, 0);
        sources.AddSource(dir.File("iconfont.vnp").c_str(), 0, 0, 0, 0);
        // The empty path marks an icon font; 5 is the source id given to CreateMyFont, and 9 the
        // icon number from the pack's ref.
        sources.AddSource("", FontManager::FONT_CATEGORY, 5, 9, 0);   // icon font 9
        sources.AddSource("", FontManager::FONT_CATEGORY, 6, 99, 0);  // no such icons
        fonts = std::make_unique<FontManager>();
        ASSERT_EQ(1, fonts->CreateMyFont(5, "icons", 0, 0));
    }

    TempDir dir;
    SourceFileManager sources;
    ResourceGroupManager groups;
    std::unique_ptr<FontManager> fonts;
};

TEST_F(IconFont, RegistersOnlyExistingIconNumbers) {
    EXPECT_TRUE(fonts->IsIconFont("icons"));
    EXPECT_FALSE(fonts->HasFace("icons"));
    EXPECT_EQ(1, fonts->CreateMyFont(5, "icons", 0, 0));
    // Source 6 names icon 99, which the pack lacks, so creation fails and the key stays
    // unregistered.
    EXPECT_EQ(0, fonts->CreateMyFont(6, "none", 0, 0));
    EXPECT_FALSE(fonts->IsIconFont("none"));
    EXPECT_NE(nullptr, groups.FindGroup("icon"));
}

TEST_F(IconFont, StringIgnoresBoxStyleAndColours) {
    // 中, a blank (5), A, an ideographic blank (10), 中, and a character without picture.
    std::string text = Gbk("中 A\u3000中X");
    // Bold, italic, box, outline and both colours are all requested, and none may show in the
    // result.
    Bitmap bmp(fonts->GetStringFiImg("icons", text.c_str(), 0xFF0000FF, 4 | 2, 1, 1, 0xFFFFFFFF));
    ASSERT_TRUE(bmp);
    // The sum is 31: X has no picture and adds no width. The height is that of the tallest
    // picture.
    ASSERT_EQ(6u + 5 + 4 + 10 + 6, Width(bmp.get()));
    ASSERT_EQ(10u, Height(bmp.get()));
    EXPECT_EQ(RED, PixelAt(bmp.get(), 0, 0));
    EXPECT_EQ(RED, PixelAt(bmp.get(), 5, 9));
    EXPECT_EQ(0u, PixelAt(bmp.get(), 6, 0) >> 24);
    // A starts at 6 + 5 = 11 and covers columns 11 to 14 and rows 0 to 7.
    EXPECT_EQ(GREEN, PixelAt(bmp.get(), 11, 0));
    EXPECT_EQ(GREEN, PixelAt(bmp.get(), 14, 7));
    EXPECT_EQ(0u, PixelAt(bmp.get(), 14, 8) >> 24);  // glyphs hang from the top
    // The last picture starts at 6 + 5 + 4 + 10 = 25.
    EXPECT_EQ(RED, PixelAt(bmp.get(), 25, 0));
    // Nothing drawable: no bitmap.
    EXPECT_EQ(nullptr, fonts->GetStringFiImg("icons", "XY", 0, 0, 0, 0, 0));
}

TEST_F(IconFont, BoxAndMinimumSize) {
    Bitmap boxed(fonts->RenderIconString(u"中", 9, true, 0, 0));
    ASSERT_TRUE(boxed);
    // The box adds 4 pixels on each side: 6 + 8 = 14 and 10 + 8 = 18, with the picture's corner at
    // (4, 4).
    EXPECT_EQ(14u, Width(boxed.get()));
    EXPECT_EQ(18u, Height(boxed.get()));
    EXPECT_EQ(FontManager::BOX_BORDER, PixelAt(boxed.get(), 3, 0));
    EXPECT_EQ(RED, PixelAt(boxed.get(), 4, 4));
    Bitmap wide(fonts->RenderIconString(u"中", 9, true, 30, 30));
    ASSERT_TRUE(wide);
    EXPECT_EQ(30u, Width(wide.get()));
    EXPECT_EQ(30u, Height(wide.get()));
    EXPECT_EQ(RED, PixelAt(wide.get(), 12, 10));  // (30 - 6 - 8) / 2 + 4 = 12, (30 - 10 - 8) / 2 + 4 = 10
    // Column 11 lies just left of the picture, so background here shows that it starts exactly at
    // 12.
    EXPECT_EQ(FontManager::BOX_BACKGROUND, PixelAt(wide.get(), 11, 10));
}

TEST_F(IconFont, AtMost128Characters) {
    Bitmap bmp(fonts->RenderIconString(std::u16string(200, u'中'), 9, false, 0, 0));
    ASSERT_TRUE(bmp);
    // Characters after the 128th are dropped: the width is 768, not the 1200 that all 200 would
    // need.
    EXPECT_EQ(128u * 6, Width(bmp.get()));
}

}  // namespace
}  // namespace quillon::test
