/*
 * Turns UTF-8 captions into anti-aliased pixels: a string is split into code points, FreeType
 * loads a glyph for each, and the glyph's coverage is blended onto the canvas. Measure and Draw
 * step by the same advances, so DrawCentred can place what Draw then paints. They share one face
 * and set its pixel size on each call.
 */
#include "tools/gifpaint/GlyphPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace qx::gifpaint {
namespace {

// The lead byte gives the length and its own low bits, and each byte after it adds six: E5 8F B7
// becomes 0x5, 0x14F, then 0x53F7. A sequence cut off by the string's end stops there.
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

FT_Face Face(void* f) { return static_cast<FT_Face>(f); }

}  // namespace

GlyphPainter::GlyphPainter(const std::string& fontFile) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    // Kept before the font is opened, so that the destructor frees the library even when face_
    // stays null.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, fontFile.c_str(), 0, &face) == 0) face_ = face;
}

GlyphPainter::~GlyphPainter() {
    // The face goes first, because FT_Done_FreeType also discards the library's faces.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int GlyphPainter::Measure(const std::string& utf8, int pixelSize) {
    if (!face_) return 0;
    FT_Face face = Face(face_);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    long advance = 0;
    for (char32_t cp : CodePoints(utf8)) {
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) continue;
        advance += face->glyph->advance.x;
    }
    // Advances are in 64ths of a pixel; adding 32 rounds to the nearest, so 100 gives 2.
    return static_cast<int>((advance + 32) >> 6);
}

void GlyphPainter::Draw(skinpaint::Canvas& canvas, int x, int baseline, const std::string& utf8, int pixelSize,
                        const skinpaint::Colour& colour) {
    if (!face_) return;
    FT_Face face = Face(face_);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    // The pen stays in 64ths and is rounded only to place a glyph, so rounding errors do not add
    // up.
    long pen = static_cast<long>(x) << 6;
    for (char32_t cp : CodePoints(utf8)) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        const int left = static_cast<int>((pen + 32) >> 6) + g->bitmap_left;
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col) {
                const unsigned char v = b.buffer[row * b.pitch + col];
                if (v) canvas.Blend(left + static_cast<int>(col), top + static_cast<int>(row), colour, v / 255.0);
            }
        pen += g->advance.x;
    }
}

void GlyphPainter::DrawCentred(skinpaint::Canvas& canvas, int x, int y, int w, int h, const std::string& utf8,
                               int pixelSize, const skinpaint::Colour& colour, const skinpaint::Colour& shadow) {
    if (!face_) return;
    FT_Face face = Face(face_);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-face->size->metrics.descender >> 6);
    const int width = Measure(utf8, pixelSize);
    const int left = x + (w - width) / 2;
    // With h = 32, ascender 15 and descender 4, 13 rows are spare: 6 go above, and the baseline is
    // y + 21.
    const int baseline = y + (h - (ascender + descender)) / 2 + ascender;
    if (shadow.a > 0) Draw(canvas, left + 1, baseline + 1, utf8, pixelSize, shadow);
    Draw(canvas, left, baseline, utf8, pixelSize, colour);
}

}  // namespace qx::gifpaint
