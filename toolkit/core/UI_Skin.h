// Skins: one bitmap holding the pictures of all skinned controls and an XML document that cuts
// it into named elements of seven sections. Loaded skins live in SkinTable (index 0 empty).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

enum class SkinSection : int { Forms = 0, Buttons, ScrollBars, ToolTips, ProgressBars, ComBoxs, Others };
constexpr int kSkinSectionCount = 7;
constexpr int kSkinSlots = 10;

// Highest element number of each section, in SkinSection order.
constexpr std::array<int, kSkinSectionCount> kSkinSectionLimits = {15, 165, 5, 1, 35, 5, 100};

struct SkinElement {
    std::u16string name;
    std::array<BitmapPtr, kSkinSlots> pieces;   // Forms, ScrollBars, ToolTips, ComBoxs, Others
    std::array<TextureRef, kSkinSlots> textures;  // Buttons and ProgressBars
    std::array<int16_t, kSkinSlots> widths{};
    std::array<int16_t, kSkinSlots> heights{};
    uint32_t NormalColor = 0, HoverColor = 0, DownColor = 0, DisabledColor = 0;
};

struct SkinEntry {
    SkinEntry();
    BitmapPtr SkinDIB;
    std::u16string name;
    // Every section from index 0 to its limit; index 0 stays empty.
    std::array<std::vector<SkinElement>, kSkinSectionCount> sections;
};

// "r,g,b" -> ARGB(255, r, g, b); empty or fewer than three parts -> 0.
uint32_t ParseSkinColor(std::u16string_view text);

// Parses the skin document text into a new SkinTable entry that owns `skinDIB`. A document
// that does not load still gives an entry with name and bitmap and no elements.
void ParseSkinText(std::u16string_view xmlText, std::u16string_view skinName, FIBITMAP* skinDIB);
// The same from an XML file.
void ParseSkinFile(const std::string& path, std::u16string_view skinName, FIBITMAP* skinDIB);

// The element of the first skin named `skinName`, in `section`, named `elementName`; null
// when there is none (empty names match nothing).
const SkinElement* FindSkinElement(std::u16string_view skinName, SkinSection section,
                                   std::u16string_view elementName);

// Element names of one section ("Form", "Button", "ScrollBar", "ProgressBar", "ComboBox",
// "Tooltip", "Other") of every skin named `skinName`; index 0 is an empty item.
std::vector<std::u16string> GetSkinInfo(std::u16string_view skinName, std::u16string_view controlName);

// Releases every skin (textures, piece bitmaps, skin bitmaps); one empty entry stays.
void UnLoadSkin();

}  // namespace toolkit
