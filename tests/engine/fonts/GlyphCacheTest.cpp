// The glyph cache under both text families: a text drawn from cached glyphs has the pixels and
// the measure of the same text drawn by a manager that loads every glyph through FreeType, in
// every face, size and style, also when glyphs are evicted on the way.
#include <FreeImage.h>

#include <cstring>
#include <memory>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

// Same size and the same bytes.
::testing::AssertionResult SamePixels(FIBITMAP* a, FIBITMAP* b) {
    if (!a && !b) return ::testing::AssertionSuccess();
    if (!a || !b) return ::testing::AssertionFailure() << (a ? "uncached" : "cached") << " bitmap missing";
    if (Width(a) != Width(b) || Height(a) != Height(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return ::testing::AssertionFailure() << Width(a) << "x" << Height(a) << " against " << Width(b) << "x"
                                             << Height(b);
    const size_t rowBytes = size_t{Width(a)} * FreeImage_GetBPP(a) / 8;
    for (unsigned y = 0; y < Height(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        rowBytes) != 0)
            return ::testing::AssertionFailure() << "scan line " << y << " differs";
    return ::testing::AssertionSuccess();
}

// One request of either family.
struct TextCase {
    const char* name;
    bool stringFamily;
    int style;
    bool outline, monochrome, box;
};

constexpr TextCase kCases[] = {
    {"text plain", false, 1, false, false, false},      {"text bold", false, 4, false, false, false},
    {"text underline", false, 8, false, false, false},  {"text outline", false, 1, true, false, false},
    {"text monochrome", false, 1, false, true, false},  {"text bold monochrome", false, 5, false, true, false},
    {"string plain", true, 0, false, false, false},     {"string italic", true, 2, false, false, false},
    {"string bold", true, 4, false, false, false},      {"string bold italic", true, 6, false, false, false},
    {"string boxed outline", true, 8, true, false, true},
};

class GlyphCacheTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        uncached_ = std::make_unique<FontManager>();
        uncached_->Glyphs().SetLimits(0, 0);
        for (int size : {9, 10, 12, 16, 24}) {
            ASSERT_EQ(1, uncached_->CreateMyFontEx(MicroHeiPath().c_str(), YaHei(size).c_str(), size, size));
            ASSERT_EQ(1, uncached_->CreateMyFontEx(ZenHeiPath().c_str(), SongTi(size).c_str(), size, size));
        }
    }

    static FIBITMAP* Draw(FontManager& m, const TextCase& c, const std::string& key, const std::string& text) {
        return c.stringFamily ? m.GetStringFiImg(key.c_str(), text.c_str(), 0xFF3366CC, c.style, c.box, c.outline,
                                                 0xFF000000)
                              : m.GetCharFiImg(key.c_str(), text.c_str(), 0xFF3366CC, c.style, c.outline, c.monochrome,
                                               0xFF000000);
    }
    struct Measure {
        int32_t result = 0, width = 0, height = 0;
        bool operator==(const Measure& o) const {
            return result == o.result && width == o.width && height == o.height;
        }
    };
    static Measure Size(FontManager& m, const TextCase& c, const std::string& key, const std::string& text) {
        Measure s;
        s.result = c.stringFamily ? m.GetStringSize(key.c_str(), text.c_str(), &s.width, &s.height, c.style)
                                  : m.GetCharSize(key.c_str(), text.c_str(), &s.width, &s.height, c.style, c.outline);
        return s;
    }
    // Measured, drawn and drawn again by the caching manager, each against the uncached one.
    void ExpectSameAsUncached(const TextCase& c, const std::string& key, const std::string& text) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Size(*fonts, c, key, text) == Size(*uncached_, c, key, text));
        Bitmap expected(Draw(*uncached_, c, key, text));
        Bitmap first(Draw(*fonts, c, key, text));
        Bitmap again(Draw(*fonts, c, key, text));
        EXPECT_TRUE(SamePixels(first.get(), expected.get()));
        EXPECT_TRUE(SamePixels(again.get(), expected.get()));
    }

    std::unique_ptr<FontManager> uncached_;
};

TEST_F(GlyphCacheTest, CachedTextHasThePixelsOfUncachedText) {
    // Every style of every size goes through the one cache in turn: a glyph kept under too
    // short a key would hand a bold, sheared, monochrome or other-size image to the next case.
    for (const std::string& key : {YaHei(9), YaHei(12), SongTi(10), YaHei(16), SongTi(24)}) {
        SCOPED_TRACE(key);
        for (const TextCase& c : kCases)
            for (const char* utf8 : {"Hello gy", "游戏大厅 Lobby", " "}) ExpectSameAsUncached(c, key, Gbk(utf8));
    }
    EXPECT_GT(fonts->Glyphs().Statistics().hits, 0u);
    EXPECT_EQ(0u, uncached_->Glyphs().Count());
}

TEST_F(GlyphCacheTest, ATextDrawnAgainLoadsNoGlyph) {
    const std::string key = YaHei(12), text = Gbk("排行榜 Rank 42");
    Bitmap first(fonts->GetCharFiImg(key.c_str(), text.c_str(), 0xFFFFFFFF, 1, 0, 0, 0));
    const GlyphCache::Stats before = fonts->Glyphs().Statistics();
    Bitmap again(fonts->GetCharFiImg(key.c_str(), text.c_str(), 0xFFFFFFFF, 1, 0, 0, 0));
    EXPECT_EQ(before.misses, fonts->Glyphs().Statistics().misses);
    EXPECT_GT(fonts->Glyphs().Statistics().hits, before.hits);
    EXPECT_TRUE(SamePixels(first.get(), again.get()));
}

TEST_F(GlyphCacheTest, LimitsEvictTheOldestGlyphsAndKeepThePixels) {
    struct Limit {
        size_t glyphs, bytes;
    };
    // Fewer glyphs than one text holds; fewer bytes than one image.
    for (Limit limit : {Limit{6, GlyphCache::kDefaultByteLimit}, Limit{GlyphCache::kDefaultGlyphLimit, 64}}) {
        SCOPED_TRACE(limit.glyphs);
        fonts->Glyphs().SetLimits(limit.glyphs, limit.bytes);
        const std::string text = Gbk("一二三四五六七八九十 abcdefgh");
        for (const TextCase& c : kCases) {
            ExpectSameAsUncached(c, YaHei(16), text);
            EXPECT_LE(fonts->Glyphs().Count(), limit.glyphs);
        }
        EXPECT_GT(fonts->Glyphs().Statistics().evictions, 0u);
    }
    // Limits lowered below what is kept drop the surplus at once; 0 keeps nothing.
    fonts->Glyphs().SetLimits(100, GlyphCache::kDefaultByteLimit);
    ExpectSameAsUncached(kCases[0], SongTi(24), Gbk("一二三四五六七八九十"));
    EXPECT_GT(fonts->Glyphs().Count(), 3u);
    fonts->Glyphs().SetLimits(3, GlyphCache::kDefaultByteLimit);
    EXPECT_EQ(3u, fonts->Glyphs().Count());
    fonts->Glyphs().SetLimits(0, 0);
    EXPECT_EQ(0u, fonts->Glyphs().Count());
    EXPECT_EQ(0u, fonts->Glyphs().Bytes());
    ExpectSameAsUncached(kCases[1], SongTi(24), Gbk("十"));
    EXPECT_EQ(0u, fonts->Glyphs().Count());
}

}  // namespace
}  // namespace quillon::test
