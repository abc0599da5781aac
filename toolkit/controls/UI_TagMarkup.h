// The inline markup of labels: "<n>" line break; "<c:a,r,g,b>" text "</c>" colour block;
// "<f:face>" text "</f>" face block; "<s:size>" text "</s>" size block; "<img:key>" picture of
// ResTable. Tags compare exactly (case-sensitive). This module recognises tags and evaluates
// blocks; the label lays the pieces out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit::markup {

enum class TagKind { None, LineBreak, Colour, Face, Size, Picture };

// The style a block's text is drawn in.
struct Style {
    uint32_t colour = 0;
    std::u16string face;
    int16_t size = 0;
};

// A tag that starts at `pos` and is complete: for blocks a ">" and the block's closing tag after
// it, for pictures a ">". `argEnd` is the position of the ">", `end` the position after the
// whole tag (after the closing tag for blocks).
struct Tag {
    TagKind kind = TagKind::None;
    size_t argBegin = 0, argEnd = 0;
    size_t closeAt = 0;  // blocks: position of the closing tag
    size_t end = 0;
};
Tag TagAt(std::u16string_view text, size_t pos);

// The four numbers of a colour tag's argument as ARGB; nothing unless exactly four numbers.
std::optional<uint32_t> ParseColour(std::u16string_view argument);

// A block: `text` holds the whole block from its opening "<" to the end of its closing tag.
// Every opening tag inside changes the style (starting from `labelStyle`); the text shown is the
// text of the last opening tag, up to its own closing tag. A size that is no number is refused
// (reported) and leaves the size as it was.
struct BlockResult {
    Style style;
    std::u16string text;
};
BlockResult EvaluateBlock(std::u16string_view block, const Style& labelStyle);

// The caption without carriage returns and line feeds.
std::u16string RemoveLineBreaks(std::u16string_view text);

}  // namespace toolkit::markup
