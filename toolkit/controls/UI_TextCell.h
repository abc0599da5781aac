// The records of the text box: one cell of an input box's content, and the history lines and
// laid-out runs of a message list.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// One character or face of an input box (Styles 1 and 2). Cell 0 is the origin: no text, no
// texture, width 0; its X and Y mark where the first cell starts.
struct UI_TextCell {
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    TextureRef Texture;
    int16_t Frame = 0;
    std::u16string Text;  // the character, or the face key of a face cell
    int32_t Row = 0;      // Style 2: row number from 0
    uint8_t Kind = 0;     // 0 character, 1 face
    int16_t FaceIndex = 0;
    float Scale = 1;
    int16_t LineHeight = 0;
    int16_t IsLink = kFalse;
    std::u16string LinkSpec;
    int16_t LinkHead = 0;  // -1 on the first cell of a link
    int16_t LinkLength = 0;
    int32_t OffsetY = 0;  // glyph offset against the reference character, for a shared baseline
};

// One message of a message list's history.
struct UI_MessageLine {
    std::u16string Text;  // without CR and LF
    int16_t Type = 0;
    uint32_t Color = 0;
    uint32_t LinkColor = 0;
    int32_t FirstRun = 0, LastRun = 0;
};

// One laid-out piece of a message line: a run of rendered text or one row slice of a face.
struct UI_MessageRun {
    enum SliceKind : uint8_t { kNone = 0, kTopSlice = 1, kMiddleSlice = 2, kBottomSlice = 3, kWholeFace = 4 };
    std::u16string Text;
    int16_t FaceIndex = 0;  // 0 for text
    int32_t SliceTop = 0;
    uint8_t Kind = kNone;
    int32_t SliceHeight = 0;
    int16_t Frame = 0;
    int16_t Type = 0;
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    uint32_t Color = 0;
    std::u16string Link;  // the link's whole content for a link's text
    TextureRef Texture;
    int32_t Row = 0;  // from 0 at the top; a hidden run holds its row minus kHiddenRowShift
};

constexpr int32_t kHiddenRowShift = 20000;

}  // namespace toolkit
