// Chat links of the text box: reading a link's spec into a colour and an underline, the goods
// quality colours, and turning an input box's link back into plain text.
#include <cmath>

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace toolkit {

namespace txt = platform::text;

// The code is compared as a whole value, not as a set of bits: 6 is not both 2 and 4 but falls to
// the default colour, as do 0 and 1. ParseChatLink uses this for the fifth field of a type 1 link.
uint32_t UI_clsTextBox::GetQualityColor(int32_t quality) {
    switch (quality) {
        case 2: return 0xFFFFD700u;
        case 4: return 0xFF00FF00u;
        case 8: return 0xFFFB7803u;
        case 16: return 0xFF8000FFu;
        case 32:
        case 64: return 0xFFFF0000u;
        default: return 0xFFFFFFFFu;
    }
}

// A field that is no number, or lies outside its range, refuses the whole spec: the link then
// shows in TextColor without underline (and still answers a click) instead of failing the text.
bool UI_clsTextBox::ParseChatLink(std::u16string_view spec, uint32_t& colour, bool& underline,
                                  uint32_t linkColour) const {
    // Both results are set before anything can fail, so a caller may ignore the return value and
    // still has a usable plain style.
    colour = s_.TextColor;
    underline = false;
    const std::vector<std::u16string> fields = txt::Split(spec, std::u16string_view(&kLinkSeparator, 1));
    if (fields.empty()) return true;
    int16_t type = 0;
    try {
        type = txt::CInt(fields[0]);
    } catch (const platform::sys::VbError&) {
        return false;
    }
    switch (type) {
        case 1: {
            // The field count is checked before field 4 is read. A short spec is refused, while a
            // field 4 that is not numeric is accepted and keeps the plain style.
            if (fields.size() < 8) return false;
            if (!txt::IsNumeric(fields[4])) return true;
            try {
                colour = GetQualityColor(txt::CInt(fields[4]));
            } catch (const platform::sys::VbError&) {
                colour = s_.TextColor;
                return false;
            }
            underline = true;
            return true;
        }
        case 0: {
            if (fields.size() < 3) return false;
            // Three fields carry no colour of their own, so the link colour applies; from four on,
            // field 3 is the colour.
            if (fields.size() == 3) {
                colour = linkColour;
                return true;
            }
            double v = 0;
            try {
                v = txt::RoundHalfEven(txt::Val(fields[3]));
            } catch (const platform::sys::VbError&) {
                return false;
            }
            // Written as a negated range test so that NaN is refused too. The limits are those of
            // int32_t, because converting a double outside them is undefined.
            if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
            // The signed number is reinterpreted bit by bit, so colours with the top bit set are
            // written as negative numbers: -65536 becomes 0xFF0000 with FF above it, that is
            // 0xFFFF0000.
            colour = static_cast<uint32_t>(static_cast<int32_t>(v));
            return true;
        }
        case 2:
            colour = linkColour;
            underline = true;
            return true;
        default:
            return true;
    }
}

// Turns the whole link around cell p into ordinary text cells; the characters stay. Nothing
// happens if p is out of range or not part of a link.
void UI_clsTextBox::BreakLinkAt(int32_t p, int16_t mode) {
    const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
    if (p < 1 || p > last || Cells_[static_cast<size_t>(p)].IsLink != kTrue) return;
    auto isHead = [&](int32_t k) {
        const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        return c.IsLink == kTrue && c.LinkHead == kTrue;
    };
    // The length is stored in the head cell, so the head is looked for backwards from p first.
    int32_t h = p;
    while (h >= 1 && !isHead(h)) --h;
    if (h < 1) return;
    const int32_t end = h + Cells_[static_cast<size_t>(h)].LinkLength - 1;
    // Mode 1 leaves out the link's last cell, mode 2 includes it, and other modes do nothing. A
    // head at 5 with length 4 ends at 8: mode 1 acts for p from 5 to 7, mode 2 for 5 to 8.
    const bool acts = mode == 1 ? (h <= p && p < end) : mode == 2 ? (h <= p && p <= end) : false;
    if (!acts) return;
    for (int32_t k = h; k <= end && k <= last; ++k) {
        UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        c.IsLink = kFalse;
        c.LinkHead = 0;
        c.LinkLength = 0;
        c.LinkSpec.clear();
        // The link's picture leaves the count while the cell still holds it. The same character is
        // then drawn in TextColor and counted anew.
        UncountTexture(c.Texture.get());
        int32_t w = 0, ht = 0, baseline = 0;
        c.Texture = TextToTextureEx(c.Text, s_.FontName, s_.fontSize, s_.TextColor, &w, &ht, &baseline, false, false,
                                    false, IsPointFontFace(s_.FontName, s_.fontSize));
        CountTexture(c.Texture.get());
        c.OffsetY = baseline;
    }
}

}  // namespace toolkit
