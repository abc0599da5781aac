// Shared pieces of the font tests: Debian's CJK fonts, a font manager per test, pixel access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/resources/FontManager.h"
#include "platform/text/TextCodec.h"

struct FIBITMAP;

namespace quillon::test {

// WenQuanYi Micro Hei (the toolkit's "msyh.ttf") and Zen Hei (the engine's "simsun.ttc").
std::string MicroHeiPath();
std::string ZenHeiPath();

// GBK bytes of a UTF-8 literal.
inline std::string Gbk(const char* utf8) { return platform::text::Utf8ToGbk(utf8); }

// Pixel (x, y) of a 32-bit bitmap, y counted from the top, as 0xAARRGGBB.
uint32_t PixelAt(FIBITMAP* bitmap, int x, int y);
unsigned Width(FIBITMAP* bitmap);
unsigned Height(FIBITMAP* bitmap);

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const;
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// A manager with two fonts registered: "雅黑<size>" (Micro Hei) and "宋体<size>" (Zen Hei)
// for the sizes listed, keys in GBK as the clients make them.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override;
    static std::string YaHei(int size) { return Gbk("雅黑") + std::to_string(size); }
    static std::string SongTi(int size) { return Gbk("宋体") + std::to_string(size); }

    std::unique_ptr<FontManager> fonts;
};

}  // namespace quillon::test
