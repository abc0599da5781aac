// The glyphs the font manager has loaded, kept so that a text drawn or measured again is not
// hinted and rasterised through FreeType again. A glyph is kept per face and size, load flags,
// style (bold and italic change the image) and character: its metrics, its bitmap's size and,
// once asked for, its 8-bit image as GlyphBitmap::Make made it, so a cached text has the pixels
// of an uncached one. Bounded by a glyph count and by the bytes of the images; the glyph used
// longest ago goes first. A limit of 0 keeps nothing: every request loads through FreeType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

struct FIBITMAP;

namespace quillon {

class GlyphCache {
public:
    static constexpr size_t kDefaultGlyphLimit = 4096;
    static constexpr size_t kDefaultByteLimit = size_t{4} << 20;

    // Style bits that change a glyph's image (the font manager's bold and italic bits).
    static constexpr uint8_t kBold = 4;
    static constexpr uint8_t kItalic = 2;

    struct Glyph {
        bool loaded = false;  // FT_Load_Char succeeded
        FT_Glyph_Metrics metrics{};
        int32_t bitmapWidth = 0, bitmapRows = 0;  // the rendered bitmap (0 without FT_LOAD_RENDER)
        bool hasImage = false;                    // `image` was asked for and made
        FIBITMAP* image = nullptr;                // null for a glyph without ink
    };

    struct Stats {
        uint64_t hits = 0, misses = 0, evictions = 0;
    };

    explicit GlyphCache(size_t glyphLimit = kDefaultGlyphLimit, size_t byteLimit = kDefaultByteLimit);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The glyph of `code` in `face` loaded with `loadFlags`; with `image`, its image in `style`
    // (kBold, kItalic) too. Good until the next call.
    const Glyph& Load(FT_Library library, FT_Face face, FT_Int32 loadFlags, char16_t code, uint8_t style, bool image);

    // Drops every glyph (and keeps the limits); a face about to be closed must not stay behind.
    void Clear();
    // New limits; glyphs past them go at once. 0 turns the cache off.
    void SetLimits(size_t glyphLimit, size_t byteLimit);

    size_t Count() const { return entries_.size(); }
    size_t Bytes() const { return bytes_; }
    const Stats& Statistics() const { return stats_; }

private:
    struct Key {
        FT_Face face;
        FT_Fixed xScale, yScale;  // the face's size when loaded
        FT_Int32 loadFlags;
        char16_t code;
        uint8_t style;
        bool operator==(const Key& o) const {
            return face == o.face && xScale == o.xScale && yScale == o.yScale && loadFlags == o.loadFlags &&
                   code == o.code && style == o.style;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        Glyph glyph;
        size_t bytes = 0;
    };
    using EntryList = std::list<Entry>;

    // Loads `code` into `glyph` through FreeType; the image too with `image`.
    static void Fill(Glyph& glyph, FT_Library library, FT_Face face, FT_Int32 loadFlags, char16_t code,
                     uint8_t style, bool image);
    static void Unload(Glyph& glyph);
    static size_t ImageBytes(const Glyph& glyph);
    void Trim();

    size_t glyphLimit_, byteLimit_;
    size_t bytes_ = 0;
    EntryList entries_;  // most recently used first
    std::unordered_map<Key, EntryList::iterator, KeyHash> index_;
    Glyph scratch_;  // the answer while the cache is off
    Stats stats_;
};

}  // namespace quillon
