// The engine's fonts: FreeType faces registered under text keys (font name followed by the
// size), icon fonts drawn from kind-64 group-26 pictures, and the two text layouts built on
// them, kept apart on purpose:
//  - the text family (MeasureText/RenderText, behind QL_GetCharSize and QL_GetCharFiImg) lays
//    glyphs out by FreeType advances and bearings in 26.6 units;
//  - the string family (MeasureString/RenderString, behind QL_GetStringSize, QL_GetStringFiImg
//    and the engine's own text textures) lays glyphs out by rendered bitmap widths plus 2
//    pixels, with italic shear and an optional framed box.
// Results are 32-bit FreeImage bitmaps (colour 0xAARRGGBB, alpha = glyph coverage) that the
// caller frees with FreeImage_Unload. Texts arrive as GBK bytes at the export-shaped entry
// points and as UTF-16 inside the engine. Everything runs on the clients' thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/resources/GlyphCache.h"

struct FIBITMAP;

namespace platform::gfx {
class IDevice;
class ITexture;
}  // namespace platform::gfx

namespace quillon {

class FontManager {
public:
    // Style bits.
    static constexpr uint8_t STYLE_ITALIC = 2;     // string family only
    static constexpr uint8_t STYLE_BOLD = 4;
    static constexpr uint8_t STYLE_UNDERLINE = 8;  // string family: only inside a box

    static constexpr uint32_t BOX_BACKGROUND = 0xB4000000u;
    static constexpr uint32_t BOX_BORDER = 0xFFE5BD26u;
    static constexpr uint32_t CLEAR_BOX_BORDER = 0x00E5BD26u;
    static constexpr int32_t FONT_CATEGORY = 12;  // loose sources holding fonts
    static constexpr int32_t ICON_KIND = 64;
    static constexpr uint64_t ICON_FONT_GROUP = 26;
    static constexpr size_t MAX_ICON_CHARS = 128;

    explicit FontManager(platform::gfx::IDevice* device = nullptr);
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;
    static FontManager* Instance();

    // -- registration
    // Opens `path` (GBK, backslashes allowed, case-insensitive match) under `key` at `size`
    // points at 96 dpi; a face of fixed bitmap sizes takes the size nearest to
    // `fixedTarget` * 72 / 96 pixels. 1 on success or when the key is known, else 0.
    int32_t LoadFace(const std::string& path, const std::string& key, int32_t size, int32_t fixedTarget);
    // Every category-12 loose source whose first number is `fontId`: a path is loaded as a
    // face, an empty path makes an icon font of the second number. The last one's result.
    int32_t CreateFont(int32_t fontId, const std::string& key, int32_t fixedTarget, int32_t size);
    int32_t AddIconFont(const std::string& key, int32_t number);
    bool HasFace(const std::string& key) const { return faces_.count(key) != 0; }
    bool IsIconFont(const std::string& key) const { return iconFonts_.count(key) != 0; }
    // The glyphs both families have loaded (limits, statistics).
    GlyphCache& Glyphs() { return glyphs_; }

    // -- text family (26.6 units)
    // Ascent + pad, with the text's width and height; 0 when nothing can be measured.
    int32_t MeasureText(const std::u16string& text, const std::string& key, uint8_t style, bool outline,
                        bool monochrome, int32_t* width, int32_t* height);
    FIBITMAP* RenderText(const std::string& key, const std::u16string& text, uint32_t colour, uint8_t style,
                         bool outline, bool monochrome, uint32_t outlineColour);

    // -- string family (pixels)
    // Baseline row, with width and height; 0 when nothing can be measured.
    int32_t MeasureString(const std::u16string& text, const std::string& key, uint8_t style, int32_t* width,
                          int32_t* height);
    FIBITMAP* RenderString(const std::string& key, const std::u16string& text, uint32_t colour, uint8_t style,
                           bool box, bool outline, uint32_t outlineColour, int32_t minBoxWidth = 0,
                           int32_t minBoxHeight = 0, uint8_t boxStyle = 0);
    FIBITMAP* RenderIconString(const std::u16string& text, int32_t number, bool box, int32_t minBoxWidth = 0,
                               int32_t minBoxHeight = 0);

    // A managed A8R8G8B8 texture of one level holding the rendered string (style 1, or the icon
    // font of `key`), with the bitmap's and the texture's sizes. Null on failure.
    platform::gfx::ITexture* MakeTextTexture(const std::string& key, const std::u16string& text, uint32_t colour,
                                             bool box, bool outline, uint32_t outlineColour, int32_t minBoxWidth,
                                             int32_t minBoxHeight, uint8_t boxStyle, int32_t* width,
                                             int32_t* height, int32_t* textureWidth, int32_t* textureHeight);

    // -- the export-shaped entry points (texts and keys are GBK)
    int32_t CreateMyFontEx(const char* path, const char* key, int32_t fixedTarget, int32_t size);
    int32_t CreateMyFont(int32_t fontId, const char* key, int32_t fixedTarget, int32_t size);
    int32_t GetStringSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style);
    FIBITMAP* GetStringFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t box,
                             uint8_t outline, uint32_t outlineColour);
    int32_t GetCharSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style,
                        uint8_t outline);
    FIBITMAP* GetCharFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t outline,
                           uint8_t monochrome, uint32_t outlineColour);

    // -- drawing helpers
    // A framed box: background fill (inset by 1 with an underline), border, cut corners when
    // both sides exceed 6 pixels, and with `underline` a line in `underlineColour` on scan
    // line 1 from the bottom, columns 4 to width - 5.
    static FIBITMAP* MakeTextBox(int32_t width, int32_t height, bool underline, uint32_t background,
                                 uint32_t border, uint32_t underlineColour);
    // The same frame, transparent but for the underline.
    static FIBITMAP* MakeClearTextBox(int32_t width, int32_t height, bool underline, uint32_t underlineColour);
    // A one-pixel outline around the coverage of `coverage` (8-bit, same size) on `bitmap`.
    static void DrawOutline(FIBITMAP* bitmap, FIBITMAP* coverage, uint32_t outlineColour);

private:
    FT_Face FindFace(const std::string& key) const;
    // A 32-bit bitmap of `colour` with alpha 0, and its alpha channel as 8-bit coverage.
    static bool MakeCanvas(int32_t width, int32_t height, uint32_t colour, FIBITMAP** bitmap, FIBITMAP** coverage);
    static FIBITMAP* MakeBox(int32_t width, int32_t height, bool underline, uint32_t background, uint32_t border,
                             uint32_t corner, uint32_t underlineColour);
    FIBITMAP* LoadIconGlyph(int32_t number, char16_t c);

    platform::gfx::IDevice* device_;
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
    std::map<std::string, int32_t> iconFonts_;
    std::vector<FT_Face> unregistered_;  // faces whose size could not be set (kept open)
    bool hasIconGroup_ = false;  // the "icon" texture group was made for us
    GlyphCache glyphs_;
};

}  // namespace quillon
