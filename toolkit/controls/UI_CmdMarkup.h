// The block markup of the message panel: blocks <title>, <body> and <p> whose attributes style
// the whole block, and inside them colour, size, link, font, caption-box and picture elements
// and <en> line breaks. The reader turns a text into the panel's run list; the panel measures,
// places and draws the runs (UI_clsCmdFormat).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

enum CmdRunKind : uint8_t {
    kCmdNone = 0,
    kCmdText = 1,
    kCmdPicture = 2,
    kCmdCaption = 3,
    kCmdTitle = 4,
    kCmdLineBreak = 5,
};

// One run of the panel: a styled stretch of text, a picture, a caption box, a title text or a
// line break, with its laid-out rectangle.
struct CmdRun {
    static constexpr uint8_t kStyleLink = 4;      // drawn in the underlined glyph style
    static constexpr uint8_t kStyleBoxWidth = 8;  // the caption box has a width of its own

    int16_t FontSize = 0;
    uint32_t Color = 0;
    std::u16string FontName;
    std::u16string LinkKey;
    uint8_t Style = 0;
    int16_t CaptionType = 0;
    int16_t SpriteIndex = 0;
    std::u16string PictureName;
    int32_t Width = 0;
    int32_t Height = 0;
    std::u16string Align;
    std::u16string PictureKey;
    std::u16string RunText;
    int32_t RectLeft = 0, RectTop = 0, RectRight = 0, RectBottom = 0;
    std::vector<CharMetric> Chars = std::vector<CharMetric>(1);
    uint8_t Kind = kCmdNone;
    int32_t BaselineOffset = 0;

    bool IsLineBreak() const { return RunText == u"\r\n"; }
};

// What a markup text reads as: the runs (element 0 blank), the title text and message id, and
// the number of caption boxes with text.
struct CmdMarkupResult {
    std::vector<CmdRun> Runs = std::vector<CmdRun>(1);
    std::u16string MessTitle;
    std::u16string MessID;
    int32_t CaptionCount = 0;
};

// Reads `text` for a panel whose text area is `textWidth` wide and `panelHeight` high (pictures
// and caption boxes larger than that are halved).
CmdMarkupResult ReadCmdMarkup(std::u16string_view text, int32_t textWidth, int32_t panelHeight);

// "(a,r,g,b)" or "(r,g,b)": the ARGB value (alpha 0 for three numbers); nothing for any other
// count or a part that is not a number.
std::optional<uint32_t> ReadCmdColour(std::u16string_view parenthesised);

// The picture names of the "<img=" tags of `text`, joined by ";".
std::u16string ExplainCmdMarkup(std::u16string_view text);

// The countdown text of `seconds`: "1小时2分钟5秒", "1分钟1秒", "5秒".
std::u16string CountdownText(int32_t seconds);

}  // namespace toolkit
