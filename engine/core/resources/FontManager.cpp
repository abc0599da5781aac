/*
 * Turns text into measurements, 32-bit bitmaps and device textures, from FreeType faces or icon
 * pictures registered under a caller's key. A key has to be registered before use; an unknown one
 * measures as 0 and renders as null. The text family works in 26.6 units and moves by glyph
 * advance, while the string family works in whole pixels and moves by glyph width. Both measure
 * first, draw the glyphs into an 8-bit coverage bitmap, copy that into the alpha channel and then
 * add the outline. Bitmaps and textures returned to a caller are the caller's to free.
 */
#include "engine/core/resources/FontManager.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/resources/GlyphBitmap.h"
#include "engine/core/resources/ImageUtil.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/resources/TextureSettings.h"
#include "platform/gfx/Device.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace {

// Not an owner: the manager constructed last puts itself here, and its destructor takes it out.
FontManager* g_fonts = nullptr;

constexpr int32_t kIconGroupPriority = 500;
constexpr int32_t kIconGroupLimit = 5000;
constexpr int32_t kBitmapLoad = 1;  // resource-group load type: colour and mask bitmaps

// 26.6 value to whole pixels, rounded up (also for negative values).
int32_t Ceil64(long v) { return v >= 0 ? static_cast<int32_t>((v + 63) / 64) : -static_cast<int32_t>(-v / 64); }

// Outputs are optional, so a null pointer is skipped.
void SetOut(int32_t* out, int32_t v) {
    if (out) *out = v;
}

uint32_t* Pixel(FIBITMAP* bitmap, int x, int yFromTop) {
    int h = static_cast<int>(FreeImage_GetHeight(bitmap));
    return reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, h - 1 - yFromTop)) + x;
}

// Blends `p` towards the outline colour at strength `a`.
uint32_t BlendOutline(uint32_t p, uint32_t outline, uint32_t a) {
    uint32_t pa = p >> 24;
    // A fully transparent pixel has no colour worth mixing, so it takes the outline colour with
    // `a` as its alpha.
    if (pa == 0) return (outline & 0x00FFFFFFu) | a << 24;
    // The new alpha lies between the old one and `a`: with pa 100 and a 255 it becomes 255, and
    // with both at 128 it stays 128.
    uint32_t out = (((255 - a) * pa + a * a) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t pc = p >> shift & 0xFF, oc = outline >> shift & 0xFF;
        out |= (((255 - a) * pc + a * oc) / 255) << shift;
    }
    return out;
}

// A null pointer becomes an empty string, which the measuring and rendering methods refuse.
std::u16string Wide(const char* gbk) { return gbk ? platform::text::FromGbk(gbk) : std::u16string(); }

}  // namespace

FontManager::FontManager(platform::gfx::IDevice* device) : device_(device) {
    // Without the library no face can be loaded or drawn, but icon fonts still work because they
    // do not use FreeType.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    // The flag records whether the group was made here. Icon glyphs are refused without it, and
    // the destructor destroys the group only when it is set.
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance())
        hasIconGroup_ = groups->CreateGroup("icon", kIconGroupPriority, kIconGroupLimit) != nullptr;
    g_fonts = this;
}

FontManager::~FontManager() {
    glyphs_.Clear();  // before the faces its keys name
    // Faces belong to the library, so they have to be closed before FT_Done_FreeType; that call
    // frees any that are left, and closing them afterwards would touch freed memory.
    for (auto& [key, face] : faces_) FT_Done_Face(face);
    for (FT_Face face : unregistered_) FT_Done_Face(face);
    faces_.clear();
    unregistered_.clear();
    iconFonts_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
    // The group manager may already be gone, so it is asked for again instead of being remembered
    // from the constructor.
    if (hasIconGroup_)
        if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->DestroyGroup("icon");
    hasIconGroup_ = false;
    // A manager constructed later may have taken the place; it must stay reachable when this one
    // goes.
    if (g_fonts == this) g_fonts = nullptr;
}

FontManager* FontManager::Instance() { return g_fonts; }

// Icon fonts are kept in a separate map, so a key registered only as an icon font gives null here.
FT_Face FontManager::FindFace(const std::string& key) const {
    auto it = faces_.find(key);
    return it == faces_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Registration

int32_t FontManager::LoadFace(const std::string& path, const std::string& key, int32_t size, int32_t fixedTarget) {
    // The first registration of a key wins: a repeat reports success without opening the path or
    // applying the new size.
    if (faces_.count(key)) return 1;
    if (!library_) return 0;
    std::string file = platform::sys::ResolvePath(platform::text::GbkToUtf8(path));
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), 0, &face) != 0) return 0;
    // Without a character map, character codes cannot be turned into glyphs, so the face is of no
    // use here.
    if (!face->charmap) {
        FT_Done_Face(face);
        return 0;
    }
    // The size is in points at 96 dpi, passed in 26.6 units: size 12 gives 12 * 96 / 72 = 16
    // pixels.
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_F26Dot6>(size) * 64, 96, 96) == 0) {
        faces_.emplace(key, face);
        return 1;
    }
    // A face of fixed bitmap sizes: the strike nearest to the target height (first on ties).
    int32_t target = fixedTarget * 72 / 96;
    // `chosen` stays 0 when the face has no strikes, which the check after the loop treats as
    // failure.
    int32_t best = 99999, chosen = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        // Strike sizes are 26.6 points, and the target was brought to points as well. A
        // fixedTarget of 16 gives 12, so among strikes of 9, 12 and 15 the distances are 3, 0 and
        // 3 and 12 is chosen.
        int32_t pixels = static_cast<int32_t>(face->available_sizes[i].size / 64);
        int32_t distance = std::abs(pixels - target);
        if (distance < best) {
            best = distance;
            chosen = pixels;
        }
    }
    // A width of 0 means the same as the height, and a resolution of 0 means 72 dpi, where one
    // point is one pixel.
    if (chosen <= 0 || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(chosen) * 64, 0, 0) != 0) {
        unregistered_.push_back(face);  // closed with the manager
        return 0;
    }
    faces_.emplace(key, face);
    return 1;
}

// Registers a key from the loose font sources listed under `fontId`. It answers 0 when there is no
// source manager, no list or no matching entry.
int32_t FontManager::CreateFont(int32_t fontId, const std::string& key, int32_t fixedTarget, int32_t size) {
    if (faces_.count(key)) return 1;
    SourceFileManager* sources = SourceFileManager::Instance();
    const std::vector<LooseSource>* list = sources ? sources->GetLooseSources(FONT_CATEGORY) : nullptr;
    if (!list) return 0;
    int32_t result = 0;
    // The loop does not stop at a match, so the result is that of the last matching source. A font
    // file that fails can be followed by one that loads; once the key has a face, later file
    // entries answer 1 without being opened.
    for (const LooseSource& source : *list) {
        if (source.n1 != fontId) continue;
        // An empty path marks an icon font, and n2 is then its number.
        result = source.path.empty() ? AddIconFont(key, source.n2) : LoadFace(source.path, key, size, fixedTarget);
    }
    return result;
}

int32_t FontManager::AddIconFont(const std::string& key, int32_t number) {
    if (iconFonts_.count(key)) return 1;
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!sources) return 0;
    // The group fills the upper half of the id and the number the lower half. The cast to uint32_t
    // keeps a negative number from spreading its sign bits over the group.
    ResourceKey clip(ICON_KIND, ICON_FONT_GROUP << 32 | static_cast<uint32_t>(number));
    // The picture only proves that the icon font exists. Just the number is stored, and glyph
    // pictures are requested one by one when text is drawn.
    if (!sources->GetPictureByKey(false, clip, SourceFileManager::INFINITE_WAIT)) return 0;
    iconFonts_.emplace(key, number);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Text family

int32_t FontManager::MeasureText(const std::u16string& text, const std::string& key, uint8_t style, bool outline,
                                 bool monochrome, int32_t* width, int32_t* height) {
    // The outputs are cleared before any check, so each refused call leaves 0 in them. On success
    // the sizes and the returned baseline, counted from the top, are in 26.6 units.
    SetOut(width, 0);
    SetOut(height, 0);
    FT_Face face = FindFace(key);
    if (!library_ || !face || text.empty()) return 0;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | (monochrome ? FT_LOAD_MONOCHROME : 0);
    // A lone blank has no ink; it is measured as the letter "h".
    bool lone = text.size() == 1 && (text[0] == u' ' || text[0] == u'\u3000');
    long ascent = 0, descent = 0, advance = 0;
    int glyphs = 0;
    for (char16_t c : text) {
        // A zero character inside the text ends it, here and in RenderText alike.
        if (c == 0) break;
        const GlyphCache::Glyph& glyph = glyphs_.Load(library_, face, flags, lone ? u'h' : c, 0, false);
        // A character that cannot be loaded is left out and takes no room.
        if (!glyph.loaded) continue;
        const FT_Glyph_Metrics& m = glyph.metrics;
        // horiBearingY reaches from the baseline to the top of the ink and the rest of the height
        // lies below: height 640 with bearing 512 gives a descent of 128, or 2 pixels.
        ascent = std::max<long>(ascent, m.horiBearingY);
        descent = std::max<long>(descent, m.height - m.horiBearingY);
        advance += m.horiAdvance;
        ++glyphs;
    }
    if (glyphs == 0) return 0;
    // The outline needs 2 pixels in width, one on each side, and 2 pixels both above and below.
    // With advance 1920, ascent 640 and descent 128, the result is width 2048, height 1024 and
    // baseline 768, or 32, 16 and 12 pixels.
    long pad = outline ? 128 : 0;
    SetOut(width, static_cast<int32_t>(advance + pad));
    SetOut(height, static_cast<int32_t>(descent + 2 * pad + ascent + ((style & STYLE_UNDERLINE) ? 64 : 0)));
    return static_cast<int32_t>(ascent + pad);
}

FIBITMAP* FontManager::RenderText(const std::string& key, const std::u16string& text, uint32_t colour, uint8_t style,
                                  bool outline, bool monochrome, uint32_t outlineColour) {
    FT_Face face = FindFace(key);
    if (!library_ || !face || text.empty()) return nullptr;
    // A transform stays on a face until it is replaced, so one set by an earlier user of this
    // shared face is removed first.
    FT_Set_Transform(face, nullptr, nullptr);
    int32_t width = 0, height = 0;
    int32_t baseline = MeasureText(text, key, style, outline, monochrome, &width, &height);
    // Covers text in which no glyph could be loaded, since the measured sizes are then 0.
    if (width <= 0 || height <= 0) return nullptr;
    FIBITMAP *bitmap = nullptr, *coverage = nullptr;
    if (!MakeCanvas(Ceil64(width), Ceil64(height), colour, &bitmap, &coverage)) return nullptr;

    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | (monochrome ? FT_LOAD_TARGET_MONO : 0);
    // The pen is in 26.6 units and starts one pixel in when outlined, leaving a column for the
    // outline on the left.
    long pen = outline ? 64 : 0;
    for (char16_t c : text) {
        if (c == 0) break;
        const GlyphCache::Glyph& glyph = glyphs_.Load(library_, face, flags, c, static_cast<uint8_t>(style & STYLE_BOLD), true);
        if (!glyph.loaded) continue;
        // A glyph without an image still moves the pen below. Positions are rounded only here, so
        // fractions do not add up along the line: pen 64 with bearing 40 gives 104, which is
        // column 2.
        if (glyph.image)
            ImageUtil::BlitBitmap(coverage, glyph.image, Ceil64(pen + glyph.metrics.horiBearingX),
                                  Ceil64(baseline - glyph.metrics.horiBearingY));
        pen += glyph.metrics.horiAdvance;
    }
    // The canvas already has the text colour everywhere, so setting alpha is what makes the glyphs
    // visible. It has to come before DrawOutline, which tells empty pixels by their alpha.
    FreeImage_SetChannel(bitmap, coverage, FICC_ALPHA);
    if (outline) DrawOutline(bitmap, coverage, outlineColour);
    // The outline pass still reads the coverage, so it is freed only after that.
    FreeImage_Unload(coverage);

    if (style & STYLE_UNDERLINE) {
        int row = Ceil64(outline ? 128 : 0);  // counted from the bottom
        if (row < static_cast<int>(FreeImage_GetHeight(bitmap))) {
            uint32_t* line = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, row));
            // Drawn after the outline and across the full width, so the line is solid and has no
            // outline of its own.
            std::fill(line, line + FreeImage_GetWidth(bitmap), colour | 0xFF000000u);
        }
    }
    return bitmap;
}

// ---------------------------------------------------------------------------------------------
// String family

int32_t FontManager::MeasureString(const std::u16string& text, const std::string& key, uint8_t style, int32_t* width,
                                   int32_t* height) {
    // Unlike MeasureText, this gives whole pixels, both in the outputs and in the returned
    // baseline.
    SetOut(width, 0);
    SetOut(height, 0);
    FT_Face face = FindFace(key);
    if (!library_ || !face || text.empty()) return 0;
    bool italic = (style & STYLE_ITALIC) != 0;
    long ascent = 0, descent = 0;
    int32_t steps = 0;
    int glyphs = 0;
    // Every character and then the terminating zero, which counts as a glyph like the others.
    for (size_t i = 0; i <= text.size(); ++i) {
        char16_t c = i < text.size() ? text[i] : 0;
        const GlyphCache::Glyph& glyph = glyphs_.Load(library_, face, FT_LOAD_FORCE_AUTOHINT, c, 0, false);
        if (!glyph.loaded) continue;
        const FT_Glyph_Metrics& m = glyph.metrics;
        // Each glyph takes its ink width rounded up plus a gap of 2, not its advance: a width of
        // 500 gives 8 + 2 = 10 pixels.
        steps += Ceil64(m.width) + 2;
        // Slanting pushes the top of a glyph sideways, so taller glyphs need more extra room.
        if (italic) steps += static_cast<int32_t>(std::ceil(m.height * GlyphBitmap::kItalicSlant / 64));
        ascent = std::max<long>(ascent, m.horiBearingY);
        descent = std::max<long>(descent, m.height - m.horiBearingY);
        ++glyphs;
        if (c == 0) break;
    }
    if (glyphs == 0) return 0;
    // The extra 2 is the left margin, matching the pen's start in RenderString.
    SetOut(width, 2 + steps);
    // With ascent 640 and descent 128 the height is 12 + 5 = 17 and the baseline 10 + 2 = 12. That
    // leaves 2 spare rows above the ink and 3 below.
    SetOut(height, Ceil64(ascent + descent) + 5);
    return Ceil64(ascent) + 2;
}

FIBITMAP* FontManager::RenderString(const std::string& key, const std::u16string& text, uint32_t colour, uint8_t style,
                                    bool box, bool outline, uint32_t outlineColour, int32_t minBoxWidth,
                                    int32_t minBoxHeight, uint8_t boxStyle) {
    FT_Face face = FindFace(key);
    if (!library_ || !face || text.empty()) return nullptr;
    FT_Set_Transform(face, nullptr, nullptr);
    int32_t width = 0, height = 0;
    int32_t baseline = MeasureString(text, key, style, &width, &height);
    if (width <= 0 || height <= 0) return nullptr;
    FIBITMAP *bitmap = nullptr, *coverage = nullptr;
    if (!MakeCanvas(width, height, colour, &bitmap, &coverage)) return nullptr;

    bool bold = (style & STYLE_BOLD) != 0, italic = (style & STYLE_ITALIC) != 0;
    int32_t pen = 2;
    // Underline is left out because it does not change a glyph's image; in this family it is drawn
    // only as part of the box.
    const auto imageStyle = static_cast<uint8_t>((bold ? STYLE_BOLD : 0) | (italic ? STYLE_ITALIC : 0));
    for (char16_t c : text) {
        if (c == 0) break;
        const GlyphCache::Glyph& glyph =
            glyphs_.Load(library_, face, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT, c, imageStyle, true);
        if (!glyph.loaded) continue;
        int32_t bitmapWidth = glyph.bitmapWidth;
        // The pen moves by the width of the rendered bitmap, in whole pixels.
        int32_t step = bitmapWidth + 2;
        if (italic) step += static_cast<int32_t>(std::ceil(bitmapWidth * GlyphBitmap::kItalicSlant));
        if (glyph.image)
            ImageUtil::BlitBitmap(coverage, glyph.image, pen,
                                  baseline - static_cast<int32_t>(glyph.metrics.horiBearingY / 64));
        pen += step;
    }
    FreeImage_SetChannel(bitmap, coverage, FICC_ALPHA);
    if (outline) DrawOutline(bitmap, coverage, outlineColour);
    FreeImage_Unload(coverage);
    // Without a box the underline style has no effect on the result.
    if (!box) return bitmap;

    int32_t boxWidth = width + 8, boxHeight = height + 8, x = 4, y = 4;
    // The minimum size counts only when both sides are large enough. Text of 40 x 17 needs a box
    // of 48 x 25; a minimum of 60 x 30 is used and puts the text at x 10, y 6, while 60 x 20 is
    // ignored.
    if (minBoxWidth >= boxWidth && minBoxHeight >= boxHeight) {
        boxWidth = minBoxWidth;
        boxHeight = minBoxHeight;
        x = (minBoxWidth - width - 8) / 2 + 4;
        y = (minBoxHeight - height - 8) / 2 + 4;
    }
    bool underline = (style & STYLE_UNDERLINE) != 0;
    uint32_t lineColour = colour | 0xFF000000u;
    FIBITMAP* frame = boxStyle == 0 ? MakeTextBox(boxWidth, boxHeight, underline, BOX_BACKGROUND, BOX_BORDER, lineColour)
                                    : MakeClearTextBox(boxWidth, boxHeight, underline, lineColour);
    // The frame replaces the text bitmap only once the text is in it; if the frame or the copy
    // fails, the caller gets the unframed text.
    if (frame && ImageUtil::BlitBitmap(frame, bitmap, x, y)) {
        FreeImage_Unload(bitmap);
        return frame;
    }
    if (frame) FreeImage_Unload(frame);
    return bitmap;
}

// ---------------------------------------------------------------------------------------------
// Icon fonts

FIBITMAP* FontManager::LoadIconGlyph(int32_t number, char16_t c) {
    // The group is looked up each time: it lives with the group manager, not with us.
    ResourceGroupManager* groups = ResourceGroupManager::Instance();
    ResourceGroup* group = hasIconGroup_ && groups ? groups->FindGroup("icon") : nullptr;
    if (!group) return nullptr;
    // The character takes the low 16 bits and the font number the 32 bits above: number 3 with
    // character 0x41 ends in 0x00030041.
    ResourceKey key(ICON_KIND, (ICON_FONT_GROUP << 32 | static_cast<uint32_t>(number)) << 16 | c);
    // From here on every path has to reach ReleaseResource below, so there is no early return in
    // between.
    group->RequestResource(nullptr, key, 0, kBitmapLoad, 0);
    FIBITMAP* out = nullptr;
    GroupEntry* entry = group->FindEntry(key);
    // A picture that is not complete at this point gives null, and RenderIconString then leaves
    // the character out.
    if (entry && entry->state == GroupEntry::COMPLETE && !entry->pieces.empty() && entry->pieces[0].colour) {
        // The conversion makes a separate bitmap, which stays valid after the group's entry is
        // released.
        out = FreeImage_ConvertTo32Bits(entry->pieces[0].colour);
        if (out && entry->pieces[0].mask) {
            FIBITMAP* mask = entry->pieces[0].mask;
            // The alpha channel needs an 8-bit source. Cloning a mask that already fits lets both
            // cases be unloaded alike without touching the group's own mask.
            FIBITMAP* grey = FreeImage_GetBPP(mask) == 8 ? FreeImage_Clone(mask) : FreeImage_ConvertToGreyscale(mask);
            if (grey) {
                FreeImage_SetChannel(out, grey, FICC_ALPHA);
                FreeImage_Unload(grey);
            }
        }
    }
    group->ReleaseResource(key, 0);
    return out;
}

FIBITMAP* FontManager::RenderIconString(const std::u16string& text, int32_t number, bool box, int32_t minBoxWidth,
                                        int32_t minBoxHeight) {
    // At most 128 characters; the rest of a longer text is not drawn.
    size_t count = std::min(text.size(), MAX_ICON_CHARS);
    std::vector<std::pair<FIBITMAP*, int32_t>> items;  // glyph, or a gap of the given width
    int32_t width = 0, height = 0;
    for (size_t i = 0; i < count; ++i) {
        char16_t c = text[i];
        // Blanks have no picture: a plain space is a gap of 5 pixels, the ideographic space one of
        // 10.
        if (c == u' ' || c == u'\u3000') {
            int32_t gap = c == u' ' ? 5 : 10;
            items.emplace_back(nullptr, gap);
            width += gap;
        } else if (FIBITMAP* glyph = LoadIconGlyph(number, c)) {
            int32_t w = static_cast<int32_t>(FreeImage_GetWidth(glyph));
            items.emplace_back(glyph, w);
            width += w;
            height = std::max(height, static_cast<int32_t>(FreeImage_GetHeight(glyph)));
        }
    }
    FIBITMAP* out = nullptr;
    int32_t x = 0, y = 0;
    // Text made only of blanks has a width but no height, so it gives null.
    if (width > 0 && height > 0) {
        if (!box) {
            out = FreeImage_Allocate(width, height, 32);
        } else {
            int32_t boxWidth = width + 8, boxHeight = height + 8;
            x = y = 4;
            // Each side is widened on its own here, unlike in RenderString. A width of 30 needs
            // 38; with a minimum of 50 the text starts at (50 - 38) / 2 + 4 = 10.
            if (boxWidth < minBoxWidth) {
                x = (minBoxWidth - width - 8) / 2 + 4;
                boxWidth = minBoxWidth;
            }
            if (minBoxHeight >= boxHeight) {
                y = (minBoxHeight - height - 8) / 2 + 4;
                boxHeight = minBoxHeight;
            }
            out = MakeTextBox(boxWidth, boxHeight, false, BOX_BACKGROUND, BOX_BORDER, 0);
        }
    }
    // Runs even when no output was made, because it also frees the glyph bitmaps. Glyphs share the
    // same y, so they line up at their tops.
    for (auto& [glyph, w] : items) {
        if (glyph) {
            if (out) ImageUtil::BlitBitmap(out, glyph, x, y);
            FreeImage_Unload(glyph);
        }
        x += w;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Textures

platform::gfx::ITexture* FontManager::MakeTextTexture(const std::string& key, const std::u16string& text,
                                                      uint32_t colour, bool box, bool outline, uint32_t outlineColour,
                                                      int32_t minBoxWidth, int32_t minBoxHeight, uint8_t boxStyle,
                                                      int32_t* width, int32_t* height, int32_t* textureWidth,
                                                      int32_t* textureHeight) {
    using namespace platform::gfx;
    // An icon font takes precedence over a face of the same key. Icon text keeps its own colours,
    // so the colour, outline and box style arguments do not apply to it.
    auto icon = iconFonts_.find(key);
    FIBITMAP* bitmap = icon != iconFonts_.end()
                           ? RenderIconString(text, icon->second, box, minBoxWidth, minBoxHeight)
                           : RenderString(key, text, colour, 1, box, outline, outlineColour, minBoxWidth, minBoxHeight,
                                          boxStyle);
    if (!bitmap) return nullptr;
    if (!device_) {
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    uint32_t w = FreeImage_GetWidth(bitmap), h = FreeImage_GetHeight(bitmap);
    ITexture* texture = nullptr;
    Result r = device_->CreateTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    if (r != kOk || !texture) {
        if (TextureSettings* settings = TextureSettings::Instance()) settings->CountTextureFailure(r);
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    SurfaceDesc desc;
    LockedRect locked;
    // The texture's real size is read back because it may differ from the size asked for. The lock
    // comes last in the chain, so a failure at any step leaves nothing to unlock.
    bool ok = texture->GetLevelDesc(0, &desc) == kOk && desc.width != 0 && desc.height != 0 &&
              texture->LockRect(0, &locked, nullptr, 0) == kOk;
    if (ok) {
        // Rows in the texture are `pitch` bytes apart, which may be more than the bitmap's row;
        // the last argument is the size of the whole locked area.
        ImageUtil::CopyBitmapToBuffer(locked.bits, bitmap, locked.pitch, static_cast<size_t>(locked.pitch) * desc.height);
        texture->UnlockRect(0);
    }
    FreeImage_Unload(bitmap);
    if (!ok) {
        texture->Release();
        return nullptr;
    }
    // The outputs are written only on success. The bitmap size and the texture size are given
    // separately, so a caller can work out which part of the texture holds the text.
    SetOut(width, static_cast<int32_t>(w));
    SetOut(height, static_cast<int32_t>(h));
    SetOut(textureWidth, static_cast<int32_t>(desc.width));
    SetOut(textureHeight, static_cast<int32_t>(desc.height));
    return texture;
}

// ---------------------------------------------------------------------------------------------
// Export-shaped entry points

int32_t FontManager::CreateMyFontEx(const char* path, const char* key, int32_t fixedTarget, int32_t size) {
    // Checked here because building a std::string from a null pointer is undefined.
    if (!path || !key) return 0;
    // LoadFace takes the size before the fixed target, the reverse of the order here. Both are
    // int32_t, so the compiler would not notice a swap.
    return LoadFace(path, key, size, fixedTarget);
}

int32_t FontManager::CreateMyFont(int32_t fontId, const char* key, int32_t fixedTarget, int32_t size) {
    if (!key) return 0;
    return CreateFont(fontId, key, fixedTarget, size);
}

// Looks only at faces: a key registered just as an icon font gives 0 for everything.
int32_t FontManager::GetStringSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style) {
    return MeasureString(Wide(text), key ? key : "", static_cast<uint8_t>(style), width, height);
}

FIBITMAP* FontManager::GetStringFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t box,
                                      uint8_t outline, uint32_t outlineColour) {
    std::string k = key ? key : "";
    auto icon = iconFonts_.find(k);
    // Icon text is drawn without a box here, and the colour, style and outline arguments are not
    // used.
    if (icon != iconFonts_.end()) return RenderIconString(Wide(text), icon->second, false);
    return RenderString(k, Wide(text), colour, static_cast<uint8_t>(style), box != 0, outline != 0, outlineColour);
}

int32_t FontManager::GetCharSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style,
                                 uint8_t outline) {
    int32_t w = 0, h = 0;
    int32_t ascent = MeasureText(Wide(text), key ? key : "", static_cast<uint8_t>(style), outline != 0, false, &w, &h);
    // Fractions are cut off, while RenderText rounds its canvas up: a width of 1990 is reported as
    // 31, but the bitmap is 32 pixels wide.
    SetOut(width, w / 64);
    SetOut(height, h / 64);
    return ascent / 64;
}

FIBITMAP* FontManager::GetCharFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t outline,
                                    uint8_t monochrome, uint32_t outlineColour) {
    return RenderText(key ? key : "", Wide(text), colour, static_cast<uint8_t>(style), outline != 0, monochrome != 0,
                      outlineColour);
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers

bool FontManager::MakeCanvas(int32_t width, int32_t height, uint32_t colour, FIBITMAP** bitmap, FIBITMAP** coverage) {
    *bitmap = FreeImage_Allocate(width, height, 32);
    if (!*bitmap) return false;
    // Every pixel gets the text colour with alpha 0. Glyph edges then fade in alpha alone, without
    // a dark fringe, and the coverage taken from this alpha channel starts empty.
    uint32_t clear = colour & 0x00FFFFFFu;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* line = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(*bitmap, y));
        std::fill(line, line + width, clear);
    }
    *coverage = FreeImage_GetChannel(*bitmap, FICC_ALPHA);
    // On failure neither bitmap is left to the caller; on success the caller has to unload both.
    if (!*coverage) {
        FreeImage_Unload(*bitmap);
        *bitmap = nullptr;
        return false;
    }
    return true;
}

// Draws in layers: background, straight border, corners, then underline. The order matters because
// each layer overwrites pixels of the one before.
FIBITMAP* FontManager::MakeBox(int32_t width, int32_t height, bool underline, uint32_t background, uint32_t border,
                               uint32_t corner, uint32_t underlineColour) {
    if (width <= 0 || height <= 0) return nullptr;
    FIBITMAP* box = FreeImage_Allocate(width, height, 32);
    if (!box) return nullptr;
    for (int32_t y = 0; y < height; ++y) std::memset(FreeImage_GetScanLine(box, y), 0, static_cast<size_t>(width) * 4);
    auto at = [&](int x, int y) -> uint32_t& { return *Pixel(box, x, y); };

    int inset = underline ? 1 : 0;
    for (int y = inset; y < height - inset; ++y)
        for (int x = inset; x < width - inset; ++x) at(x, y) = background;
    for (int y = 1; y < height - 1; ++y) at(0, y) = at(width - 1, y) = border;
    for (int x = 0; x < width; ++x) at(x, 0) = at(x, height - 1) = border;

    // Each corner covers 3 pixels, so a smaller box keeps square corners instead of having them
    // overlap.
    if (width > 6 && height > 6) {
        for (int y : {0, height - 1}) {
            // The corner is cut in steps: the outer row gives up 3 pixels, the next row 2 with the
            // border at x 2, and the third row 1 with the border at x 1. The other three corners
            // mirror this.
            for (int i = 0; i < 3; ++i) at(i, y) = at(width - 1 - i, y) = corner;
        }
        for (int y : {1, height - 2}) {
            for (int i = 0; i < 2; ++i) at(i, y) = at(width - 1 - i, y) = corner;
            at(2, y) = at(width - 3, y) = border;
        }
        for (int y : {2, height - 3}) {
            at(0, y) = at(width - 1, y) = corner;
            at(1, y) = at(width - 2, y) = border;
        }
    }
    if (underline && height >= 2) {
        // The line keeps 4 pixels clear at both ends: a width of 48 fills x 4 to 43, and a width
        // below 9 draws nothing.
        for (int x = 4; x <= width - 5; ++x) at(x, height - 2) = underlineColour;
    }
    return box;
}

FIBITMAP* FontManager::MakeTextBox(int32_t width, int32_t height, bool underline, uint32_t background, uint32_t border,
                                   uint32_t underlineColour) {
    // A corner value of 0 leaves the cut corners fully transparent, so the box looks rounded.
    return MakeBox(width, height, underline, background, border, 0, underlineColour);
}

FIBITMAP* FontManager::MakeClearTextBox(int32_t width, int32_t height, bool underline, uint32_t underlineColour) {
    // The inside stays transparent, and the corners get the border colour instead of being cut
    // away.
    return MakeBox(width, height, underline, 0, CLEAR_BOX_BORDER, CLEAR_BOX_BORDER, underlineColour);
}

void FontManager::DrawOutline(FIBITMAP* bitmap, FIBITMAP* coverage, uint32_t outlineColour) {
    // The passes below index raw rows of both bitmaps together, so the pixel formats and sizes
    // have to match; otherwise the bitmap is left unchanged.
    if (!bitmap || !coverage || FreeImage_GetBPP(bitmap) != 32 || FreeImage_GetBPP(coverage) != 8) return;
    int w = static_cast<int>(FreeImage_GetWidth(bitmap)), h = static_cast<int>(FreeImage_GetHeight(bitmap));
    if (static_cast<int>(FreeImage_GetWidth(coverage)) != w || static_cast<int>(FreeImage_GetHeight(coverage)) != h)
        return;
    auto row = [&](int r) { return reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, r)); };
    auto cov = [&](int r) { return static_cast<const uint8_t*>(FreeImage_GetScanLine(coverage, r)); };

    // Pass 1: glyph pixels mix towards the outline colour; their left and previous-line
    // neighbours without coverage take the outline at the glyph pixel's strength.
    for (int r = 1; r < h - 1; ++r) {
        uint32_t* p = row(r);
        // Scan lines run from the bottom up, so the previous line is the one below on screen.
        uint32_t* prev = row(r - 1);
        const uint8_t* c = cov(r);
        const uint8_t* cprev = cov(r - 1);
        for (int x = 0; x < w; ++x) {
            uint32_t a = c[x];
            if (a > 0) {
                // Glyph pixels become opaque, and their coverage sets the colour mix instead: a
                // 255 keeps the text colour, while a 128 with channel 255 over an outline of 0
                // gives 128.
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((a * (p[x] >> shift & 0xFF) + (255 - a) * (outlineColour >> shift & 0xFF)) / 255) << shift;
                p[x] = out;
                // Whether a neighbour is empty is read from the coverage, which does not change,
                // and not from the bitmap, which this loop is changing.
                if (x > 0 && c[x - 1] == 0) p[x - 1] = BlendOutline(p[x - 1], outlineColour, a);
                if (cprev[x] == 0) prev[x] = BlendOutline(prev[x], outlineColour, a);
            } else {
                // The mirror case: an empty pixel takes the outline from a glyph pixel on its left
                // or on the previous line. With the branch above, this covers all four direct
                // neighbours.
                if (x > 0 && c[x - 1] > 0) p[x] = BlendOutline(p[x], outlineColour, c[x - 1]);
                if (cprev[x] > 0) p[x] = BlendOutline(p[x], outlineColour, cprev[x]);
            }
        }
    }
    // Pass 2: diagonal neighbours still transparent take the outline colour.
    for (int r = 2; r < h; ++r) {
        // The glyph row is the middle one of three; starting at r = 2 keeps r - 2 inside the
        // bitmap.
        const uint8_t* m = cov(r - 1);
        for (int x = 1; x < w - 1; ++x) {
            if (m[x] == 0) continue;
            for (int rr : {r - 2, r}) {
                // Only pixels that still have alpha 0 are filled, so the outline from pass 1 is
                // not overwritten.
                uint32_t* q = row(rr);
                for (int xx : {x - 1, x + 1})
                    if ((q[xx] >> 24) == 0) q[xx] = (outlineColour & 0x00FFFFFFu) | uint32_t(m[x]) << 24;
            }
        }
    }
}

}  // namespace quillon
