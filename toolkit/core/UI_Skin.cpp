/*
 * Cuts a skin bitmap into numbered pieces as its XML document directs, and looks the resulting
 * elements up by name. Both public parsers end in ParseSkin, which appends an entry to SkinTable,
 * walks the sections in SkinSection order and hands each piece to ParsePiece. A piece number that
 * does not fit costs that piece alone, while a bad section count ends the walk and leaves what was
 * read before it. Lookups read the same table, so a pointer from FindSkinElement is good at
 * longest until UnLoadSkin.
 */
#include "toolkit/core/UI_Skin.h"

#include <optional>

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;
using platform::xml::Element;

namespace {

// The names that differ between sections; ParseSkin and ParsePiece build element and attribute
// names by adding a number to them, such as "Forms" + "1" or "FormBaseLeft" + "2".
struct SectionInfo {
    const char16_t* name;    // section element, and prefix of its element names
    const char16_t* prefix;  // attribute prefix
    const char16_t* split;   // attribute of the slot number of piece j
    const char16_t* infoName;  // GetSkinInfo's name of the section
};

constexpr SectionInfo kSections[kSkinSectionCount] = {
    {u"Forms", u"FormBase", u"FormBaseSplit", u"Form"},
    {u"Buttons", u"ButtonBase", u"ButtonBaseStyle", u"Button"},
    {u"ScrollBars", u"ScrollBarBase", u"ScrollBarBaseSplit", u"ScrollBar"},
    {u"ToolTips", u"ToolTipBase", u"ToolTipBaseSplit", u"Tooltip"},
    {u"ProgressBars", u"ProgressBarBase", u"ProgressBarBaseSplit", u"ProgressBar"},
    {u"ComBoxs", u"ComBoxBase", u"ComBoxBaseSplit", u"ComboBox"},
    {u"Others", u"OtherBase", u"OtherBaseSplit", u"Other"},
};

// A null parent gives a null element and Attr turns that into empty text, so a missing section or
// element reads as zeros and needs no check by the caller.
Element Child(const Element& parent, std::u16string_view name) {
    if (parent.IsNull()) return {};
    for (const Element& e : parent.ChildElements())
        if (e.Name() == name) return e;
    return {};
}

std::u16string Attr(const Element& e, std::u16string_view name) {
    if (e.IsNull()) return {};
    return e.Attribute(name).value_or(u"");
}

// The leading number of an attribute (absent or empty: 0) taken to the nearest whole number,
// halves to even; nothing when it does not fit `bits` bits.
std::optional<int32_t> ReadWhole(const Element& e, std::u16string_view name, int bits) {
    try {
        const double v = txt::RoundHalfEven(txt::Val(Attr(e, name)));
        // The range is tested after rounding: for 16 bits 32767.4 becomes 32767 and fits, while
        // 32767.5 becomes 32768 and is refused.
        const double limit = bits == 16 ? 32768.0 : 2147483648.0;
        if (v < -limit || v > limit - 1) return std::nullopt;
        return static_cast<int32_t>(v);
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

bool TexturedSection(SkinSection s) { return s == SkinSection::Buttons || s == SkinSection::ProgressBars; }

// The byte count is taken off before the reset because it is worked out from the texture itself.
void ReleaseTexture(TextureRef& texture) {
    if (texture && UI().UILogOn) SubTextureBytes(texture.get());
    texture.reset();
}

// One piece j of an element. False ends the whole parse (the skin became unnamed).
bool ParsePiece(SkinEntry& entry, SkinSection section, SkinElement& element, const Element& node, int j) {
    const SectionInfo& info = kSections[static_cast<int>(section)];
    const std::u16string js = txt::CStr(static_cast<int32_t>(j));
    const auto raw = ReadWhole(node, info.split + js, 16);
    if (!raw) {
        ReportIgnored("ParseSkin", "UI_clsInit", 6, "skin piece slot out of range");
        return true;
    }
    // Buttons number their slots from 0 and most other sections from 1. Scroll bars use codes
    // instead: 2 goes to slot 0, 8 to slot 1, 5 to slot 3 and any other number to slot 2.
    int32_t slot;
    if (section == SkinSection::Buttons) {
        slot = *raw;
    } else if (section == SkinSection::ScrollBars) {
        slot = *raw == 2 ? 0 : *raw == 8 ? 1 : *raw == 5 ? 3 : 2;
    } else {
        slot = *raw - 1;
    }
    // A scroll-bar code maps to slot 3 at most, so the limit is tested on the number as written.
    // In Forms 10 is still good (slot 9) and 11 ends the parse; in ScrollBars 10 already does.
    const int32_t tested = section == SkinSection::ScrollBars ? *raw : slot;
    if (tested >= 10) {
        // FindSkinElement refuses empty names, so a skin cut short here can no longer be found by
        // it, though its entry stays in the table.
        entry.name.clear();
        return false;
    }
    // An absent slot attribute reads as 0, which becomes -1 in the sections that count from 1, so
    // such a piece is passed over. For Buttons it means slot 0.
    if (slot < 0) return true;
    const auto left = ReadWhole(node, info.prefix + (u"Left" + js), 32);
    const auto top = ReadWhole(node, info.prefix + (u"Top" + js), 32);
    const auto width = ReadWhole(node, info.prefix + (u"Width" + js), 16);
    const auto height = ReadWhole(node, info.prefix + (u"Height" + js), 16);
    if (!left || !top || !width || !height) {
        ReportIgnored("ParseSkin", "UI_clsInit", 6, "skin piece rectangle out of range");
        return true;
    }
    // The size is stored before the cut is tried, so it is there even when the slot ends up
    // without a picture.
    element.widths[slot] = static_cast<int16_t>(*width);
    element.heights[slot] = static_cast<int16_t>(*height);
    if (*width < 1 || *height < 1) return true;
    FIBITMAP* dib = entry.SkinDIB.get();
    if (!dib) return true;
    // The sums are made in 64 bits because left or top may be near the 32-bit limit, where adding
    // the width would overflow before the bounds test.
    const int64_t right = static_cast<int64_t>(*left) + *width, bottom = static_cast<int64_t>(*top) + *height;
    if (*left < 0 || *top < 0 || right > FreeImage_GetWidth(dib) || bottom > FreeImage_GetHeight(dib))
        return true;  // the cut fails: no bitmap, the size stays stored
    // Right and bottom are exclusive: left 10 with width 5 copies columns 10 to 14.
    BitmapPtr cut(FreeImage_Copy(dib, *left, *top, static_cast<int>(right), static_cast<int>(bottom)));
    if (!cut) return true;
    // A 32-bit cut is handed over as it is; otherwise the converted copy is kept and the cut is
    // freed on return.
    BitmapPtr piece(FreeImage_GetBPP(cut.get()) == 32 ? cut.release() : FreeImage_ConvertTo32Bits(cut.get()));
    if (!piece) return true;
    if (TexturedSection(section)) {
        int32_t w = 0, h = 0;
        // Two pieces may name the same slot. The later one replaces the earlier, whose bytes must
        // leave the count first.
        ReleaseTexture(element.textures[slot]);
        element.textures[slot] = BitmapToTexture(piece.get(), &w, &h);
        element.pieces[slot].reset();
    } else {
        element.pieces[slot] = std::move(piece);
    }
    return true;
}

void ParseSkin(const platform::xml::Document& document, std::u16string_view skinName, FIBITMAP* skinDIB) {
    auto& table = UI().SkinTable;
    table.emplace_back();
    SkinEntry& entry = table.back();
    // The entry owns the bitmap from here on, so the caller must not free it, even when the
    // document turns out to be empty.
    entry.SkinDIB.reset(skinDIB);
    entry.name = skinName;
    const Element root = document.Root();
    if (root.IsNull()) return;
    for (int s = 0; s < kSkinSectionCount; ++s) {
        const SkinSection section = static_cast<SkinSection>(s);
        const SectionInfo& info = kSections[s];
        const Element sectionNode = Child(root, info.name);
        const auto num = ReadWhole(sectionNode, u"Num", 16);
        // Element numbers index the section's vector, so a count above its limit must not reach
        // the loop. Forms with Num 16 (limit 15) ends the parse and leaves the later sections
        // empty; a missing section reads as 0 and is just passed over.
        if (!num || *num > kSkinSectionLimits[s]) return;
        auto& elements = entry.sections[s];
        for (int32_t i = 1; i <= *num; ++i) {
            const Element node = Child(sectionNode, info.name + txt::CStr(i));
            SkinElement& element = elements[i];
            element.name = Attr(node, u"Name");
            const auto pieces = ReadWhole(node, info.prefix + std::u16string(u"Num"), 16);
            // An unreadable piece count is taken as 0: the element keeps its name but gets no
            // pieces.
            const int32_t n = pieces.value_or(0);
            for (int32_t j = 1; j <= n; ++j) {
                if (!ParsePiece(entry, section, element, node, j)) return;
                if (section == SkinSection::Buttons && j <= 4) {
                    const uint32_t colour = ParseSkinColor(Attr(node, u"ButtonBaseColor" + txt::CStr(j)));
                    // Pieces 1 to 4 carry the colours in the order normal, disabled, down, hover.
                    // The null at index 0 only lets j index the array directly.
                    uint32_t* targets[] = {nullptr, &element.NormalColor, &element.DisabledColor, &element.DownColor,
                                           &element.HoverColor};
                    *targets[j] = colour;
                }
            }
        }
    }
}

}  // namespace

uint32_t ParseSkinColor(std::u16string_view text) {
    if (text.empty()) return 0;
    const auto parts = txt::Split(text, u",");
    if (parts.size() < 3) return 0;
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        double v;
        try {
            v = txt::RoundHalfEven(txt::Val(parts[i]));
        } catch (const platform::sys::VbError&) {
            return 0;
        }
        if (v < -32768 || v > 32767) return 0;
        // Components outside 0..255 keep their low byte, as a byte store would.
        rgb[i] = static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF;
    }
    // "255,128,0" gives 0xFFFF8000. A component of 300 is stored as 44 and one of -1 as 255.
    return 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

void ParseSkinText(std::u16string_view xmlText, std::u16string_view skinName, FIBITMAP* skinDIB) {
    ParseSkin(platform::xml::Document::Parse(xmlText), skinName, skinDIB);
}

void ParseSkinFile(const std::string& path, std::u16string_view skinName, FIBITMAP* skinDIB) {
    ParseSkin(platform::xml::Document::LoadFile(path), skinName, skinDIB);
}

const SkinElement* FindSkinElement(std::u16string_view skinName, SkinSection section, std::u16string_view elementName) {
    if (skinName.empty() || elementName.empty()) return nullptr;
    for (const SkinEntry& entry : UI().SkinTable) {
        if (entry.name != skinName) continue;
        const auto& elements = entry.sections[static_cast<int>(section)];
        for (size_t i = 1; i < elements.size(); ++i)
            if (elements[i].name == elementName) return &elements[i];
        // Only the first skin of that name is searched; a second one loaded under the same name
        // stays hidden behind it.
        return nullptr;
    }
    return nullptr;
}

std::vector<std::u16string> GetSkinInfo(std::u16string_view skinName, std::u16string_view controlName) {
    std::vector<std::u16string> names(1);
    int section = -1;
    for (int s = 0; s < kSkinSectionCount; ++s)
        if (controlName == kSections[s].infoName) section = s;
    if (section < 0) return names;
    for (const SkinEntry& entry : UI().SkinTable) {
        if (entry.name != skinName) continue;
        // Unlike FindSkinElement this goes on through all skins of the name, so an element name
        // can appear more than once in the list.
        for (const SkinElement& e : entry.sections[section])
            if (!e.name.empty()) names.push_back(e.name);
    }
    return names;
}

void UnLoadSkin() {
    auto& table = UI().SkinTable;
    // Clearing the table would free the textures too, but without taking their bytes off the
    // count, so they go through ReleaseTexture first.
    for (SkinEntry& entry : table)
        for (auto& elements : entry.sections)
            for (SkinElement& e : elements)
                for (TextureRef& t : e.textures) ReleaseTexture(t);
    table.clear();
    // Index 0 is put back so that the next skin loaded lands at index 1 again.
    table.emplace_back();
}

SkinEntry::SkinEntry() {
    // Elements are numbered from 1, hence one more than the limit: Forms gets 16 items for
    // elements 1 to 15.
    for (int s = 0; s < kSkinSectionCount; ++s) sections[s].resize(kSkinSectionLimits[s] + 1);
}

}  // namespace toolkit
