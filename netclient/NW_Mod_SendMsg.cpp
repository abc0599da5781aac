/*
 * Turns field texts into body bytes by a layout. `GetSendLayout` asks for the built-in layout and
 * passes it to `EncodeByLayout`, which prefers a registry entry, sizes a zero-filled body from the
 * layout's first item and codes the remaining pairs into it. `EncodeFields` has no length item and
 * appends to the caller's text instead. Both run `EncodePairs`, which sends its bytes through a
 * `Writer` and stops at the first failure.
 */
#include "netclient/NW_Mod_SendMsg.h"

#include "netclient/NW_BuiltinLayouts.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_Mod_Data.h"

#include <cmath>
#include <cstdint>

namespace NW_Mod_SendMsg {
namespace {

std::vector<std::string> SplitItems(const std::string& layout) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t p = layout.find(';', start);
        if (p == std::string::npos) {
            if (start < layout.size())
                items.push_back(layout.substr(start));
            break;
        }
        items.push_back(layout.substr(start, p - start));
        start = p + 1;
    }
    return items;
}

// Writes into a fixed body (fixed = true) or appends (fixed = false).
class Writer {
public:
    Writer(std::string& body, bool fixed) : body_(body), fixed_(fixed) {}
    bool Put(uint8_t b) {
        if (fixed_) {
            // A fixed body never grows: the byte past its end is refused, and that stops the
            // coding.
            if (p_ >= body_.size())
                return false;
            body_[p_++] = static_cast<char>(b);
        } else {
            body_.push_back(static_cast<char>(b));
            ++p_;
        }
        return true;
    }
    // Bytes that can still be written (a peer's appended body stops at the largest packet).
    size_t Remaining() const {
        size_t end = fixed_ ? body_.size() : static_cast<size_t>(NW_Packet::kMaxPacket);
        return p_ < end ? end - p_ : 0;
    }
    // Sends the low byte first: 0x1234 with n = 2 goes out as 34 12.
    bool PutLE(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            if (!Put(static_cast<uint8_t>(v >> (8 * i))))
                return false;
        return true;
    }

private:
    std::string& body_;
    bool fixed_;
    size_t p_ = 0;
};

bool ToInt32(const std::string& text, int32_t& out) {
    double v = NW_Mod_Data::RoundHalfEven(NW_Mod_Data::LeadingNumber(text));
    // Checked before the cast, which is undefined outside the int32 range. Halves have gone to the
    // even neighbour by now: "2.5" gives 2.
    if (v < -2147483648.0 || v > 2147483647.0)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Codes the (type;size) pairs from item `first` on.
bool EncodePairs(const std::vector<std::string>& items, size_t first,
                 const std::vector<std::string>& fields, Writer& w) {
    size_t f = 0;
    for (size_t i = first; i < items.size(); i += 2) {
        int64_t type = NW_Mod_Data::WholePart(NW_Mod_Data::LeadingNumber(items[i]));
        const std::string size = i + 1 < items.size() ? items[i + 1] : std::string();
        // Other types and sizes write no bytes, but `f` still moves on, so a pair's field is the
        // one at the pair's own position.
        bool usesField = (type == 1 && (size == "1" || size == "2" || size == "4" || size == "8")) ||
                         type == 2 || (type == 4 && size == "4") || type == 8;
        if (usesField && f >= fields.size())
            return false;
        const std::string& field = usesField ? fields[f] : std::string();
        if (type == 1 && size == "1") {
            double v = NW_Mod_Data::RoundHalfEven(NW_Mod_Data::LeadingNumber(field));
            if (v < 0 || v > 255 || !w.Put(static_cast<uint8_t>(v)))
                return false;
        } else if (type == 1 && (size == "2" || size == "4")) {
            int32_t v;
            // The unsigned cast keeps the two's complement bits: -1 goes out as FF FF or FF FF FF
            // FF.
            if (!ToInt32(field, v) || !w.PutLE(static_cast<uint32_t>(v), size == "2" ? 2 : 4))
                return false;
        } else if (type == 1 && size == "8") {
            double v = NW_Mod_Data::RoundHalfEven(NW_Mod_Data::LeadingNumber(field));
            // The upper bound is exclusive because 2^63 exists as a double but not as an int64.
            if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
                return false;
            if (!w.PutLE(static_cast<uint64_t>(static_cast<int64_t>(v)), 8))
                return false;
        } else if (type == 2) {
            double width = NW_Mod_Data::LeadingNumber(size);
            std::string text = field;
            if (width > static_cast<double>(text.size())) {
                // The zero byte and the blanks; a width beyond the body fails where it ends.
                double pad = width - static_cast<double>(text.size());
                size_t room = w.Remaining() > text.size() ? w.Remaining() - text.size() : 0;
                // One byte more than the room is enough to make a fixed body fail, without
                // building a text of a huge width.
                size_t n = pad > static_cast<double>(room) ? room + 1 : static_cast<size_t>(std::ceil(pad));
                // "ab" at width 5 needs three more bytes: a zero byte, which ends the text for the
                // decoder, then two blanks.
                text.push_back('\0');
                text.append(n - 1, ' ');
            }
            for (char c : text)
                if (!w.Put(static_cast<uint8_t>(c)))
                    return false;
        } else if (type == 4 && size == "4") {
            size_t bs = field.find('\\');
            if (bs == std::string::npos)
                return false;  // the second part is missing
            // A second backslash ends the second number, so "1\2\3" is coded as 01 00 02 00.
            size_t bs2 = field.find('\\', bs + 1);
            int32_t a, b;
            if (!ToInt32(field.substr(0, bs), a) ||
                !ToInt32(field.substr(bs + 1, bs2 == std::string::npos ? std::string::npos : bs2 - bs - 1), b))
                return false;
            if (!w.PutLE(static_cast<uint16_t>(a), 2) || !w.PutLE(static_cast<uint16_t>(b), 2))
                return false;
        } else if (type == 8) {
            for (char c : field)
                if (!w.Put(static_cast<uint8_t>(c)))
                    return false;
        }
        ++f;
    }
    return true;
}

}  // namespace

// Unlike in `SplitItems`, a separator at the end opens one more, empty field: "a\0" gives "a" and
// "".
std::vector<std::string> SplitFields(std::string_view fields) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = fields.find('\0', start);
        if (p == std::string_view::npos) {
            out.emplace_back(fields.substr(start));
            break;
        }
        out.emplace_back(fields.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

bool EncodeByLayout(const std::string& given, PacketHeader& h, std::string_view fields, std::string& body) {
    // Reset first, so an early return leaves nothing from a previous message.
    body.clear();
    h.totalLen = 0;
    const std::string& layout =
        NW_CmdTables::Choose(given, NW_CmdTables::SendCmdTable(h.cmdBType, h.cmdSType));
    if (layout.empty())
        return false;
    std::vector<std::string> items = SplitItems(layout);
    if (items.empty())
        return false;
    double len = NW_Mod_Data::RoundHalfEven(NW_Mod_Data::LeadingNumber(items[0]));
    if (len < 0 || len > NW_Packet::kMaxPacket) {
        // `body` stays empty here, and a length above the limit shows in totalLen as kMaxPacket +
        // 1.
        h.totalLen = len < 0 ? 0 : NW_Packet::kMaxPacket + 1;
        return false;
    }
    // Set before the coding, so it keeps this value even when a pair fails; a layout starting
    // "20;" gives 32.
    h.totalLen = static_cast<int32_t>(len) + NW_Packet::kHeaderSize;
    body.assign(static_cast<size_t>(len), '\0');
    Writer w(body, true);
    return EncodePairs(items, 1, SplitFields(fields), w);
}

bool GetSendLayout(PacketHeader& h, std::string_view fields, std::string& body) {
    std::string layout;
    // The fields are split here because some layouts are built from them. A pair without a
    // built-in layout hands on an empty text, and a registry entry can still take its place.
    if (!NW_BuiltinLayouts::SendLayout(h.cmdBType, h.cmdSType, SplitFields(fields), layout)) {
        body.clear();
        h.totalLen = 0;
        return false;
    }
    return EncodeByLayout(layout, h, fields, body);
}

// The pairs start at item 0. Bytes already in `out` stay, as do those appended before a failure.
bool EncodeFields(const std::string& pairs, const std::vector<std::string>& fields, std::string& out) {
    Writer w(out, false);
    return EncodePairs(SplitItems(pairs), 0, fields, w);
}

}  // namespace NW_Mod_SendMsg
