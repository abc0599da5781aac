/*
 * Turns a message body into field texts by walking a layout's type and size items, with one read
 * position carried from pair to pair. `GetRecvLayout` fetches the built-in layout and hands it to
 * `DecodeByLayout`, which lets a registry entry replace it, runs `Decode` and logs a failure;
 * `DecodeQuiet` runs `Decode` directly. Inside `Decode`, `Pairs` cuts the layout, `Reader` checks
 * positions against the body's end and `ReadText` collects characters. Fields decoded before a
 * failure stay in `fields`.
 */
#include "netclient/NW_Mod_RecMsg.h"

#include "netclient/NW_BuiltinLayouts.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_Mod_Data.h"
#include "netclient/NetErrorLog.h"
#include "platform/text/TextCodec.h"

#include <cstdint>

namespace NW_Mod_RecMsg {
namespace {

struct Failure {
    int code;
    const char* description;
    int line;
};

class Reader {
public:
    explicit Reader(std::string_view body) : b_(body) {}
    bool At(int64_t p, uint8_t& v) const {
        if (p < 0 || p >= static_cast<int64_t>(b_.size()))
            return false;
        v = static_cast<uint8_t>(b_[static_cast<size_t>(p)]);
        return true;
    }
    int64_t Size() const { return static_cast<int64_t>(b_.size()); }

private:
    std::string_view b_;
};

// Reads characters from p while `more` allows; returns false when a trail byte lies past the end.
template <class More>
bool ReadText(const Reader& r, int64_t& p, More more, std::string& out) {
    uint8_t c;
    // The limit is tested only where a character starts. Reaching the body's end between
    // characters is no failure, just the end of the text.
    while (more(p) && r.At(p, c) && c != 0) {
        if (c >= 0x80) {
            uint8_t t;
            if (!r.At(p + 1, t))
                return false;
            // A pair with a zero trail byte is stepped over whole, so reading goes on behind that
            // zero instead of stopping at it.
            if (t != 0) {
                out.push_back(static_cast<char>(c));
                out.push_back(static_cast<char>(t));
            }
            p += 2;
        } else {
            out.push_back(static_cast<char>(c));
            p += 1;
        }
    }
    return true;
}

// A closing ';' adds no item, but an empty item in the middle is kept, so types and sizes stay in
// step: "2;;1;4;" gives "2", "", "1", "4".
std::vector<std::string> Pairs(const std::string& layout) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t q = layout.find(';', start);
        if (q == std::string::npos) {
            if (start < layout.size())
                items.push_back(layout.substr(start));
            break;
        }
        items.push_back(layout.substr(start, q - start));
        start = q + 1;
    }
    return items;
}

bool Decode(const std::string& layout, std::string_view body, std::vector<std::string>& fields,
            Failure& failure) {
    std::vector<std::string> items = Pairs(layout);
    // Rounds up, so a last type without its size still has a slot; a pair fills one slot at most,
    // which keeps `f` in range.
    size_t pairs = (items.size() + 1) / 2;
    fields.assign(pairs, std::string());
    Reader r(body);
    int64_t p = 0;
    size_t f = 0;
    auto fail = [&](int code, const char* d, int line) {
        failure = {code, d, line};
        return false;
    };
    for (size_t i = 0; i < items.size(); i += 2) {
        int64_t type = NW_Mod_Data::WholePart(NW_Mod_Data::LeadingNumber(items[i]));
        const std::string size = i + 1 < items.size() ? items[i + 1] : std::string();
        if (type == 1) {
            int n = size == "1" ? 1 : size == "2" ? 2 : size == "4" ? 4 : size == "8" ? 8 : size == "16" ? 16 : 0;
            // An unknown size takes neither bytes nor a slot, so the next decoded value lands in
            // this one.
            if (n == 0)
                continue;
            int width = n == 16 ? 8 : n;
            uint64_t v = 0;
            // The low byte comes first in the body, so the bytes are read from the top down: 34 12
            // gives 0x1234 = 4660.
            for (int k = width - 1; k >= 0; --k) {
                uint8_t c;
                if (!r.At(p + k, c))
                    return fail(9, "Subscript out of range", 110);
                v = (v << 8) | c;
            }
            if (n == 8) {
                fields[f] = NW_Mod_Data::NumberText(static_cast<double>(v));
            } else if (n == 16) {
                // Size "16" also takes 8 bytes but accepts only values up to 2147483647.
                if (v >= 0x80000000ull)
                    return fail(6, "Overflow", 120);
                fields[f] = std::to_string(v);
            } else {
                fields[f] = std::to_string(v);
            }
            p += width;
            ++f;
        } else if (type == 2) {
            int64_t w = NW_Mod_Data::WholePart(NW_Mod_Data::LeadingNumber(size));
            int64_t start = p;
            std::string text;
            if (!ReadText(r, p, [&](int64_t q) { return q - start < w; }, text))
                return fail(9, "Subscript out of range", 130);
            fields[f++] = text;
            // The field takes its full width even when a zero byte ended the text sooner: "ab" in
            // a width of 10 still puts the next pair 10 bytes on.
            p = start + w;
        } else if (type == 4) {
            uint8_t a, b, c, d;
            if (size == "1") {
                if (!r.At(p, a))
                    return fail(9, "Subscript out of range", 140);
                // The top bit, then the low seven: 0x85 gives "1\5".
                fields[f++] = std::to_string(a >> 7) + "\\" + std::to_string(a & 0x7F);
                p += 1;
            } else if (size == "2") {
                if (!r.At(p, a) || !r.At(p + 1, b))
                    return fail(9, "Subscript out of range", 141);
                // High byte first: 05 01 gives "1\5".
                fields[f++] = std::to_string(b) + "\\" + std::to_string(a);
                p += 2;
            } else if (size == "4") {
                if (!r.At(p, a) || !r.At(p + 1, b) || !r.At(p + 2, c) || !r.At(p + 3, d))
                    return fail(9, "Subscript out of range", 142);
                // Two 16-bit numbers in body order, each low byte first: 01 00 02 00 gives "1\2".
                fields[f++] = std::to_string(a | (b << 8)) + "\\" + std::to_string(c | (d << 8));
                p += 4;
            }
        } else if (type == 8) {
            std::string text;
            if (!ReadText(r, p, [](int64_t) { return true; }, text))
                return fail(9, "Subscript out of range", 150);
            fields[f++] = text;
            // Steps over the closing zero byte, which for a last text can be the extra one behind
            // the body.
            p += 1;
        } else if (type == 16) {
            uint8_t a, b, c, d;
            if (!r.At(p, a) || !r.At(p + 1, b) || !r.At(p + 2, c) || !r.At(p + 3, d))
                return fail(9, "Subscript out of range", 160);
            // Last byte first: 04 03 02 01 gives "1\2\3\4".
            fields[f++] = std::to_string(d) + "\\" + std::to_string(c) + "\\" + std::to_string(b) + "\\" +
                          std::to_string(a);
            p += 4;
        }
    }
    return true;
}

}  // namespace

// Takes the layout as given, without asking the registry; an empty one leaves `fields` untouched.
bool DecodeQuiet(const std::string& layout, std::string_view body, std::vector<std::string>& fields) {
    Failure failure{};
    return !layout.empty() && Decode(layout, body, fields, failure);
}

bool DecodeByLayout(const std::string& given, const PacketHeader& h, std::string_view body,
                    std::vector<std::string>& fields) {
    const std::string& layout =
        NW_CmdTables::Choose(given, NW_CmdTables::RecvCmdTable(h.cmdBType, h.cmdSType));
    if (layout.empty()) {
        fields.clear();
        return false;
    }
    Failure failure{};
    if (Decode(layout, body, fields, failure))
        return true;
    std::string line = "ErrMsg:" + NW_ErrorLog::Timestamp() + "," + std::to_string(failure.code) + "," +
                       failure.description + ",DecodeMsg,Mod_RecMsg At Line " + std::to_string(failure.line) +
                       platform::text::Utf8ToGbk(",指令大号：") + std::to_string(h.cmdBType) +
                       platform::text::Utf8ToGbk("，指令小号：") + std::to_string(h.cmdSType) +
                       platform::text::Utf8ToGbk(",指令序号：") + std::to_string(h.orderNum) +
                       platform::text::Utf8ToGbk(",指令内容：");
    // Lists the body in decimal, the extra zero byte included: FF 00 becomes "-255-0".
    for (char c : body)
        line += "-" + std::to_string(static_cast<uint8_t>(c));
    NW_ErrorLog::Append(line);
    return false;
}

bool GetRecvLayout(const PacketHeader& h, std::string_view body, std::vector<std::string>& fields) {
    std::string layout;
    fields.clear();
    // A pair without a built-in layout ends here, even if the registry has an entry for it.
    if (!NW_BuiltinLayouts::RecvLayout(h.cmdBType, h.cmdSType, body, layout) || layout.empty())
        return false;
    return DecodeByLayout(layout, h, body, fields);
}

}  // namespace NW_Mod_RecMsg
