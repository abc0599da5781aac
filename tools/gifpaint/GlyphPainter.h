// Captions for painted pictures: UTF-8 text rendered with FreeType from a font file of the
// installation (anti-aliased), measured for centring and blended onto a canvas.
#pragma once

#include <string>

#include "tools/skinpaint/Painter.h"

namespace qx::gifpaint {

class GlyphPainter {
public:
    // False from Ok() when the font file cannot be opened.
    explicit GlyphPainter(const std::string& fontFile);
    ~GlyphPainter();
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;
    bool Ok() const { return face_ != nullptr; }

    // Width in pixels of `utf8` at `pixelSize`.
    int Measure(const std::string& utf8, int pixelSize);
    // Draws `utf8` with its baseline at `baseline`, starting at `x`.
    void Draw(skinpaint::Canvas& canvas, int x, int baseline, const std::string& utf8, int pixelSize,
              const skinpaint::Colour& colour);
    // Draws centred in the box (x, y, w, h); `shadow` (alpha > 0) one pixel below and right first.
    void DrawCentred(skinpaint::Canvas& canvas, int x, int y, int w, int h, const std::string& utf8, int pixelSize,
                     const skinpaint::Colour& colour, const skinpaint::Colour& shadow = {0, 0, 0, 0});

private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

}  // namespace qx::gifpaint
