// A face whose glyph outlines are damaged: every glyph fails to load, and texts measure and
// render as nothing in both families.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

// Assembles four big-endian bytes into one number: 00 01 02 03 gives 0x00010203. Each byte goes
// through uint8_t first, because a signed char of 0x80 or more would otherwise spread its sign
// over the higher bits. The caller must make sure that at + 3 is inside the buffer.
uint32_t Be32(const std::vector<char>& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// DejaVu Sans with its "glyf" table overwritten by 0xFF bytes, written to a temporary file.
std::string WriteBrokenFont() {
    const char* source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(source, std::ios::binary);
    std::vector<char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A font file that cannot be opened leaves the vector empty and ends here too; the empty path
    // then makes the test skip.
    if (font.size() < 12) return {};
    uint32_t tables = uint32_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
    for (uint32_t i = 0; i < tables; ++i) {
        // The table directory follows the 12-byte header in entries of 16 bytes: tag, checksum,
        // offset (at 8), length (at 12). Entry 2 thus starts at 44.
        size_t entry = 12 + 16 * size_t(i);
        if (entry + 16 > font.size()) return {};
        if (std::string(&font[entry], 4) != "glyf") continue;
        uint32_t offset = Be32(font, entry + 8), length = Be32(font, entry + 12);
        if (size_t(offset) + length > font.size()) return {};
        std::fill(font.begin() + offset, font.begin() + offset + length, char(0xFF));
        auto path = std::filesystem::temp_directory_path() / ("qx_fonts_broken_" + std::to_string(getpid()) + ".ttf");
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before its path is used.
        std::ofstream(path, std::ios::binary).write(font.data(), std::streamsize(font.size()));
        return path.string();
    }
    return {};
}

TEST(BrokenGlyphs, TextWhoseGlyphsAllFailIsNothing) {
    std::string path = WriteBrokenFont();
    if (path.empty()) GTEST_SKIP() << "DejaVu Sans not installed";
    FontManager fonts;
    ASSERT_EQ(1, fonts.CreateMyFontEx(path.c_str(), "broken", 12, 12));
    // The intact face is the control: the same text must measure above 0 there, so the zeros below
    // come from the damaged outlines.
    ASSERT_EQ(1, fonts.CreateMyFontEx("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "good", 12, 12));
    int32_t w = 9, h = 9;
    EXPECT_GT(fonts.GetCharSize("good", "AB", &w, &h, 0, 0), 0);
    EXPECT_EQ(0, fonts.GetCharSize("broken", "AB", &w, &h, 0, 1));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_EQ(nullptr, fonts.GetCharFiImg("broken", "AB", 0xFFFFFFFF, 1, 1, 0, 0));
    EXPECT_EQ(0, fonts.GetStringSize("broken", "AB", &w, &h, 0));
    EXPECT_EQ(nullptr, fonts.GetStringFiImg("broken", "AB", 0xFFFFFFFF, 0, 1, 1, 0));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace quillon::test
