/*
 * Converts bytes to Base64 text and back. The encoder builds the whole text first and breaks it
 * into lines afterwards, so line breaks never affect the grouping. The decoder works one character
 * at a time and needs no particular line length.
 */
#include "tools/uiwriter/Base64.h"

namespace qx::uiwriter {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(const std::vector<uint8_t>& bytes, size_t lineLength) {
    std::string plain;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group count as 0, and "=" takes the place of the characters
        // they would have filled. The single byte 0x4D gives the values 19 and 16, so the text is
        // "TQ==".
        const uint32_t b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0, b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        plain += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    if (lineLength == 0) return plain;
    std::string out;
    // The last line also ends with CR LF, even when it is short. Empty input gives empty text.
    for (size_t i = 0; i < plain.size(); i += lineLength) {
        out += plain.substr(i, lineLength);
        out += "\r\n";
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        // After the first "=" only blanks, line breaks and more "=" are accepted.
        if (padding) return std::nullopt;
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else return std::nullopt;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        // acc holds the bits not yet written out. For "TQ", 19 and 16 make 1232 in 12 bits;
        // shifting right by 4 gives 0x4D, and the 4 bits left over are dropped at the end.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

}  // namespace qx::uiwriter
