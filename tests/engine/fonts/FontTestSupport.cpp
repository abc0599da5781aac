/*
 * Gives the font tests a manager that already holds two faces in five sizes, each under its own
 * key, and reads rendered bitmaps by coordinates counted from the top.
 */
#include "tests/engine/fonts/FontTestSupport.h"

#include <FreeImage.h>

namespace quillon::test {

std::string MicroHeiPath() { return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"; }
std::string ZenHeiPath() { return "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"; }

uint32_t PixelAt(FIBITMAP* bitmap, int x, int y) {
    int h = static_cast<int>(FreeImage_GetHeight(bitmap));
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(bitmap, h - 1 - y))[x];
}

unsigned Width(FIBITMAP* bitmap) { return FreeImage_GetWidth(bitmap); }
unsigned Height(FIBITMAP* bitmap) { return FreeImage_GetHeight(bitmap); }

void BitmapDeleter::operator()(FIBITMAP* bitmap) const {
    if (bitmap) FreeImage_Unload(bitmap);
}

void FontTest::SetUp() {
    fonts = std::make_unique<FontManager>();
    for (int size : {9, 10, 12, 16, 24}) {
        ASSERT_EQ(1, fonts->CreateMyFontEx(MicroHeiPath().c_str(), YaHei(size).c_str(), size, size));
        ASSERT_EQ(1, fonts->CreateMyFontEx(ZenHeiPath().c_str(), SongTi(size).c_str(), size, size));
    }
}

}  // namespace quillon::test
