/*
 * Keeps loaded glyphs in a list ordered by last use, with a hash index from key to list position.
 * Load answers from the list when it can, otherwise has Fill ask FreeType, adds the glyph's bytes
 * to the running total and lets Trim drop entries from the back. List, index and byte total
 * describe the same set of entries and have to change together. With a limit of 0 the list is
 * bypassed and one scratch glyph is refilled for each request.
 */
#include "engine/core/resources/GlyphCache.h"

#include <FreeImage.h>

#include <functional>

#include "engine/core/resources/GlyphBitmap.h"

namespace quillon {

size_t GlyphCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.face);
    auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<uint64_t>(k.xScale) << 32 ^ static_cast<uint64_t>(k.yScale));
    // Code takes bits 0 to 15, style bits 16 to 23 and the load flags start at bit 24, so the
    // three never overlap before hashing.
    mix(static_cast<uint64_t>(static_cast<uint32_t>(k.loadFlags)) << 24 ^ uint64_t{k.style} << 16 ^ k.code);
    return h;
}

GlyphCache::GlyphCache(size_t glyphLimit, size_t byteLimit) : glyphLimit_(glyphLimit), byteLimit_(byteLimit) {}

GlyphCache::~GlyphCache() {
    Clear();
    // The scratch glyph is not in the list, so Clear does not reach its image.
    Unload(scratch_);
}

void GlyphCache::Unload(Glyph& glyph) {
    if (glyph.image) FreeImage_Unload(glyph.image);
    glyph = Glyph{};
}

size_t GlyphCache::ImageBytes(const Glyph& glyph) {
    if (!glyph.image) return 0;
    return static_cast<size_t>(FreeImage_GetPitch(glyph.image)) * FreeImage_GetHeight(glyph.image);
}

void GlyphCache::Fill(Glyph& glyph, FT_Library library, FT_Face face, FT_Int32 loadFlags, char16_t code,
                      uint8_t style, bool image) {
    Unload(glyph);
    if (FT_Load_Char(face, code, loadFlags) != 0) {
        // Marking a failed load as having its image lets Load count later requests as hits instead
        // of asking FreeType again.
        glyph.hasImage = true;  // nothing to draw, now or later
        return;
    }
    const FT_GlyphSlot slot = face->glyph;
    glyph.loaded = true;
    glyph.metrics = slot->metrics;
    glyph.bitmapWidth = static_cast<int32_t>(slot->bitmap.width);
    glyph.bitmapRows = static_cast<int32_t>(slot->bitmap.rows);
    if (image) {
        glyph.image = GlyphBitmap::Make(library, slot->bitmap, (style & kBold) != 0, (style & kItalic) != 0);
        glyph.hasImage = true;
    }
}

const GlyphCache::Glyph& GlyphCache::Load(FT_Library library, FT_Face face, FT_Int32 loadFlags, char16_t code,
                                          uint8_t style, bool image) {
    // Drops bits that don't alter the image, so bold with underline (12) becomes 4 and shares the
    // entry of plain bold.
    style &= kBold | kItalic;
    if (glyphLimit_ == 0 || byteLimit_ == 0) {
        ++stats_.misses;
        Fill(scratch_, library, face, loadFlags, code, style, image);
        return scratch_;
    }
    // The scales are part of the key because one face can be set to another size, which gives
    // different glyphs for the same character.
    const Key key{face, face->size ? face->size->metrics.x_scale : 0, face->size ? face->size->metrics.y_scale : 0,
                  loadFlags, code, style};
    auto found = index_.find(key);
    if (found != index_.end()) {
        EntryList::iterator it = found->second;
        // Splicing moves the node without invalidating its iterator, so the index needs no update.
        if (it != entries_.begin()) entries_.splice(entries_.begin(), entries_, it);
        if (!image || it->glyph.hasImage) {
            ++stats_.hits;
            return it->glyph;
        }
        // Measured before, drawn now: load it again for its image.
        ++stats_.misses;
        // The old size must leave the total before Fill replaces the image and the entry is
        // measured again.
        bytes_ -= it->bytes;
        Fill(it->glyph, library, face, loadFlags, code, style, true);
        it->bytes = sizeof(Entry) + ImageBytes(it->glyph);
        bytes_ += it->bytes;
        Trim();
        return entries_.front().glyph;
    }
    ++stats_.misses;
    entries_.emplace_front();
    Entry& entry = entries_.front();
    entry.key = key;
    Fill(entry.glyph, library, face, loadFlags, code, style, image);
    entry.bytes = sizeof(Entry) + ImageBytes(entry.glyph);
    bytes_ += entry.bytes;
    index_.emplace(key, entries_.begin());
    Trim();
    return entries_.front().glyph;
}

void GlyphCache::Trim() {
    // The newest glyph stays even when it alone is past the byte limit: the caller holds it.
    while (entries_.size() > 1 && (entries_.size() > glyphLimit_ || bytes_ > byteLimit_)) {
        Entry& last = entries_.back();
        // The key is stored in the entry itself, so the index is cleaned before the entry is
        // popped.
        index_.erase(last.key);
        bytes_ -= last.bytes;
        Unload(last.glyph);
        entries_.pop_back();
        ++stats_.evictions;
    }
}

void GlyphCache::Clear() {
    for (Entry& entry : entries_) Unload(entry.glyph);
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void GlyphCache::SetLimits(size_t glyphLimit, size_t byteLimit) {
    glyphLimit_ = glyphLimit;
    byteLimit_ = byteLimit;
    if (glyphLimit_ == 0 || byteLimit_ == 0) Clear();
    else Trim();
}

}  // namespace quillon
