/*
 * Finds the inline tags of a label's text and works out the style and text of a block. TagAt
 * checks one position and returns offsets into the caller's text, so a caller can step through a
 * caption by the tag's end. A complete block then goes to EvaluateBlock, which applies its opening
 * tags one after another to a copy of the label's style. No state is kept between calls. Malformed
 * markup is not an error: an incomplete tag counts as text, and a bad colour or size falls back to
 * a usable value.
 */
#include "toolkit/controls/UI_TagMarkup.h"

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "toolkit/core/UI_ErrorReport.h"

namespace toolkit::markup {

namespace txt = platform::text;

namespace {

// The length test comes first because compare throws when pos lies beyond the end.
bool StartsAt(std::u16string_view text, size_t pos, std::u16string_view tag) {
    return text.size() >= pos + tag.size() && text.compare(pos, tag.size(), tag) == 0;
}

// Each closing tag is four characters long; TagAt and EvaluateBlock rely on that when they add or
// subtract 4.
std::u16string_view CloseOf(TagKind kind) {
    switch (kind) {
        case TagKind::Colour: return u"</c>";
        case TagKind::Face: return u"</f>";
        case TagKind::Size: return u"</s>";
        default: return u"";
    }
}

TagKind BlockKindAt(std::u16string_view text, size_t pos) {
    if (StartsAt(text, pos, u"<c:")) return TagKind::Colour;
    if (StartsAt(text, pos, u"<f:")) return TagKind::Face;
    if (StartsAt(text, pos, u"<s:")) return TagKind::Size;
    return TagKind::None;
}

// A bad colour returns to the label's colour, even inside a block that had set another one,
// whereas a bad size keeps the size reached so far.
void Apply(TagKind kind, std::u16string_view argument, const Style& labelStyle, Style& style) {
    switch (kind) {
        case TagKind::Colour:
            style.colour = ParseColour(argument).value_or(labelStyle.colour);
            break;
        case TagKind::Face:
            style.face = argument;
            break;
        case TagKind::Size:
            try {
                style.size = txt::CInt(argument);
            } catch (const platform::sys::VbError& e) {
                ReportIgnored("caption", "UI_clsLabel", e.Number(), "size tag is not a 16-bit number");
            }
            break;
        default:
            break;
    }
}

}  // namespace

Tag TagAt(std::u16string_view text, size_t pos) {
    Tag tag;
    if (pos >= text.size() || text[pos] != u'<') return tag;
    if (StartsAt(text, pos, u"<n>")) {
        tag.kind = TagKind::LineBreak;
        tag.end = pos + 3;
        return tag;
    }
    if (StartsAt(text, pos, u"<img:")) {
        const size_t gt = text.find(u'>', pos + 5);
        if (gt == std::u16string_view::npos) return tag;
        tag.kind = TagKind::Picture;
        tag.argBegin = pos + 5;
        tag.argEnd = gt;
        tag.end = gt + 1;
        return tag;
    }
    const TagKind kind = BlockKindAt(text, pos);
    if (kind == TagKind::None) return tag;
    const size_t gt = text.find(u'>', pos + 3);
    if (gt == std::u16string_view::npos) return tag;
    // The first closing tag of the same kind ends the block, so blocks of one kind do not nest.
    // For "<c:255,255,0,0>Hi</c>" at 0, argEnd is 14, closeAt 17 and end 21.
    const size_t close = text.find(CloseOf(kind), gt + 1);
    if (close == std::u16string_view::npos) return tag;  // no closing tag: ordinary text
    tag.kind = kind;
    tag.argBegin = pos + 3;
    tag.argEnd = gt;
    tag.closeAt = close;
    tag.end = close + 4;
    return tag;
}

std::optional<uint32_t> ParseColour(std::u16string_view argument) {
    const auto parts = txt::Split(argument, u",");
    if (parts.size() != 4) return std::nullopt;
    uint32_t value = 0;
    for (const auto& part : parts) {
        const std::u16string trimmed = txt::Trim(part);
        if (trimmed.empty() || !txt::IsNumeric(trimmed)) return std::nullopt;
        double v;
        try {
            // The range is tested after rounding: 254.5 becomes 254 and passes, 255.5 becomes 256
            // and is refused.
            v = txt::RoundHalfEven(txt::CDbl(trimmed));
        } catch (const platform::sys::VbError&) {
            return std::nullopt;
        }
        if (v < 0 || v > 255) return std::nullopt;
        // The first number ends up in the top byte, so "255,255,0,0" gives 0xFFFF0000.
        value = value << 8 | static_cast<uint32_t>(v);
    }
    return value;
}

BlockResult EvaluateBlock(std::u16string_view block, const Style& labelStyle) {
    BlockResult result{labelStyle, {}};
    const TagKind outer = BlockKindAt(block, 0);
    const size_t outerGt = block.find(u'>');
    if (outer == TagKind::None || outerGt == std::u16string_view::npos) return result;
    const size_t contentEnd = block.size() >= 4 ? block.size() - 4 : block.size();  // before the closing tag
    Apply(outer, block.substr(3, outerGt - 3), labelStyle, result.style);
    size_t textBegin = outerGt + 1, textEnd = contentEnd;
    // Each further opening tag moves the start of the shown text.
    // "<c:255,255,0,0>A<s:12>B</s>C</c>" yields "B" in red at size 12; A and C are dropped.
    for (size_t p = outerGt + 1; p < contentEnd; ++p) {
        const TagKind kind = BlockKindAt(block, p);
        if (kind == TagKind::None) continue;
        const size_t gt = block.find(u'>', p + 3);
        if (gt == std::u16string_view::npos || gt >= contentEnd) continue;
        Apply(kind, block.substr(p + 3, gt - p - 3), labelStyle, result.style);
        textBegin = gt + 1;
        const size_t close = block.find(CloseOf(kind), textBegin);
        // The text must not run into the outer closing tag, so a missing or later close is cut to
        // contentEnd.
        textEnd = close == std::u16string_view::npos || close > contentEnd ? contentEnd : close;
        p = gt;
    }
    if (textEnd > textBegin) result.text = block.substr(textBegin, textEnd - textBegin);
    return result;
}

std::u16string RemoveLineBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n') out.push_back(c);
    return out;
}

}  // namespace toolkit::markup
