// Registering faces: by file, by font source, the first face of a key kept, fixed-size faces.
#include <FreeImage.h>

#include <unistd.h>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

TEST(FontRegistration, FirstFaceOfAKeyIsKept) {
    FontManager fonts;
    int32_t w12 = 0, h12 = 0, w24 = 0, h24 = 0;
    ASSERT_EQ(1, fonts.CreateMyFontEx(MicroHeiPath().c_str(), "a", 12, 12));
    ASSERT_EQ(1, fonts.CreateMyFontEx(MicroHeiPath().c_str(), "b", 24, 24));
    fonts.GetCharSize("a", "Hello", &w12, &h12, 0, 0);
    fonts.GetCharSize("b", "Hello", &w24, &h24, 0, 0);
    ASSERT_LT(w12, w24);

    // The same key again: success, and the text still measures with the first face.
    EXPECT_EQ(1, fonts.CreateMyFontEx(ZenHeiPath().c_str(), "a", 24, 24));
    EXPECT_EQ(1, fonts.CreateMyFontEx("/no/such/font.ttf", "a", 24, 24));
    int32_t w = 0, h = 0;
    fonts.GetCharSize("a", "Hello", &w, &h, 0, 0);
    EXPECT_EQ(w12, w);
    EXPECT_EQ(h12, h);
}

TEST(FontRegistration, FailuresRegisterNothing) {
    FontManager fonts;
    EXPECT_EQ(0, fonts.CreateMyFontEx("/no/such/font.ttf", "x", 12, 12));
    EXPECT_FALSE(fonts.HasFace("x"));
    // A file that is not a font.
    char self[] = "/proc/self/exe";
    EXPECT_EQ(0, fonts.CreateMyFontEx(self, "y", 12, 12));
    EXPECT_EQ(0, fonts.CreateMyFontEx(nullptr, "z", 12, 12));
    EXPECT_EQ(0, fonts.CreateMyFontEx(MicroHeiPath().c_str(), nullptr, 12, 12));

    // Unknown keys measure and render as nothing, with the outputs cleared.
    int32_t w = 7, h = 7;
    EXPECT_EQ(0, fonts.GetCharSize("x", "abc", &w, &h, 0, 0));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_EQ(nullptr, fonts.GetCharFiImg("x", "abc", 0xFFFFFFFF, 1, 0, 0, 0));
    EXPECT_EQ(0, fonts.GetStringSize("x", "abc", &w, &h, 0));
    EXPECT_EQ(nullptr, fonts.GetStringFiImg("x", "abc", 0xFFFFFFFF, 0, 1, 0, 0));
}

TEST(FontRegistration, PathsMatchWithoutRegardToCaseAndBackslashes) {
    FontManager fonts;
    std::string path = MicroHeiPath();
    std::string odd = "/usr/share/fonts/truetype/WQY\\WQY-MicroHei.TTC";
    ASSERT_NE(0, access(odd.c_str(), F_OK));  // precondition: not an exact name
    EXPECT_EQ(1, fonts.CreateMyFontEx(odd.c_str(), "k", 12, 12));
}

TEST(FontRegistration, FontSourcesOfCategory12) {
    FontManager fonts;
    // Without any font source nothing can be made.
    EXPECT_EQ(0, fonts.CreateMyFont(1, "screen", 24, 24));
    SourceFileManager sources;
    EXPECT_EQ(0, fonts.CreateMyFont(1, "screen", 24, 24));
    sources.AddSource(ZenHeiPath().c_str(), FontManager::FONT_CATEGORY, 1, 0, 0);
    sources.AddSource(MicroHeiPath().c_str(), FontManager::FONT_CATEGORY, 3, 0, 0);
    EXPECT_EQ(0, fonts.CreateMyFont(2, "other", 24, 24));  // no source with that id
    EXPECT_EQ(1, fonts.CreateMyFont(1, "screen", 24, 24));
    EXPECT_TRUE(fonts.HasFace("screen"));
    EXPECT_EQ(1, fonts.CreateMyFont(7, "screen", 24, 24));  // the key exists already
    // An empty path names an icon font; without its pictures it cannot be made.
    sources.AddSource("", FontManager::FONT_CATEGORY, 4, 9, 0);
    EXPECT_EQ(0, fonts.CreateMyFont(4, "icons", 24, 24));
    EXPECT_FALSE(fonts.IsIconFont("icons"));
}

TEST(FontRegistration, FixedSizeFaceWithoutAMatchingStrikeIsNotRegistered) {
    // X11's 10x20: one strike of 20 pixels whose nominal size is 19.9 points (1275 / 64).
    const char* pcf = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";
    if (access(pcf, R_OK) != 0) GTEST_SKIP() << "no X11 bitmap font installed";
    FontManager fonts;
    // 12 points at 96 dpi is 16 pixels, which the face lacks; the nearest strike's size
    // (19 when truncated) is no pixel size the face has either.
    EXPECT_EQ(0, fonts.CreateMyFontEx(pcf, "fixed", 26, 12));
    EXPECT_FALSE(fonts.HasFace("fixed"));
    int32_t w = 0, h = 0;
    EXPECT_EQ(0, fonts.GetCharSize("fixed", "AB", &w, &h, 0, 0));
    // The key stays free for a face that loads.
    EXPECT_EQ(1, fonts.CreateMyFontEx(MicroHeiPath().c_str(), "fixed", 12, 12));
}

}  // namespace
}  // namespace quillon::test
