// UI description files: the Base64 reader (part of Mod_Form).
#include <fstream>
#include <sstream>
#include <utility>

#include "client/Mod_Form.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace Mod_Form {

namespace {

// Alphabet index of each byte; -1 for "=", -2 for any other byte outside the alphabet.
struct Base64Table {
    int8_t index[256];
    constexpr Base64Table() : index() {
        for (int i = 0; i < 256; ++i) index[i] = -2;
        for (int i = 0; i < 26; ++i) {
            index['A' + i] = static_cast<int8_t>(i);
            index['a' + i] = static_cast<int8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i) index['0' + i] = static_cast<int8_t>(52 + i);
        index[static_cast<unsigned char>('+')] = 62;
        index[static_cast<unsigned char>('/')] = 63;
        index[static_cast<unsigned char>('=')] = -1;
    }
};
constexpr Base64Table kBase64;

int Base64Index(char c) { return kBase64.index[static_cast<unsigned char>(c)]; }

}  // namespace

std::u16string ReadBase64File(const std::string& path) {
    const std::string resolved = platform::sys::ResolvePath(path);
    if (!platform::sys::FileExists(resolved)) return std::u16string();
    std::ifstream in(resolved, std::ios::binary);
    if (!in) throw platform::sys::VbError(75, "Path/File access error");
    // Read in blocks, not byte by byte: the forms are read every time a window is built.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw platform::sys::VbError(75, "Path/File access error");
    const std::string content = std::move(bytes).str();
    return BytesToText(Base64Decode(content));
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::string stripped;
    if (text.find("\r\n") != std::string_view::npos) {
        stripped.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            stripped.push_back(text[i]);
        }
        text = stripped;
    }
    const size_t n = text.size();
    std::vector<uint8_t> out((n + 3) / 4 * 3);
    uint8_t* o = out.data();
    size_t g = 0;
    // Whole groups of four alphabet characters.
    for (; g + 4 <= n; g += 4) {
        const int a = Base64Index(text[g]), b = Base64Index(text[g + 1]), c = Base64Index(text[g + 2]),
                  d = Base64Index(text[g + 3]);
        if ((a | b | c | d) < 0) break;
        o[0] = static_cast<uint8_t>(a << 2 | b >> 4);
        o[1] = static_cast<uint8_t>((b & 15) << 4 | c >> 2);
        o[2] = static_cast<uint8_t>((c & 3) << 6 | d);
        o += 3;
    }
    // The rest, group by group: padding, a short last group, or a character outside the alphabet.
    for (; g < n; g += 4) {
        int v[4] = {0, 0, 0, 0};
        int places = 4;  // places before a "=" ends the group
        for (int p = 0; p < 4; ++p) {
            const size_t at = g + static_cast<size_t>(p);
            if (at >= n) continue;  // past the end: 0
            const int index = Base64Index(text[at]);
            if (index == -1) {
                places = p;
                break;
            }
            if (index < 0) return {};
            v[p] = index;
        }
        const uint8_t bytes[3] = {static_cast<uint8_t>(v[0] * 4 + v[1] / 16),
                                  static_cast<uint8_t>((v[1] % 16) * 16 + v[2] / 4),
                                  static_cast<uint8_t>((v[2] % 4) * 64 + v[3])};
        // "=" at the third place gives one byte, at the fourth two; at the first or second none.
        const int count = places == 4 ? 3 : places == 3 ? 2 : places == 2 ? 1 : 0;
        for (int k = 0; k < count; ++k) *o++ = bytes[k];
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::u16string BytesToText(const std::vector<uint8_t>& bytes) {
    return platform::text::FromGbk(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Mod_Form
