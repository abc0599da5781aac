// UI description files: the Base64 reader (part of Mod_Form).
#include <fstream>
#include <iterator>

#include "hall/common/Mod_Form.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace Mod_Form {

namespace {

// "=" also gives -1, so the decoder has to test for it before asking for an index.
int Base64Index(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::u16string ReadBase64File(const std::string& path) {
    const std::string resolved = platform::sys::ResolvePath(path);
    // A missing file gives an empty text, while one that exists but cannot be opened or read
    // raises error 75.
    if (!platform::sys::FileExists(resolved)) return std::u16string();
    std::ifstream in(resolved, std::ios::binary);
    if (!in) throw platform::sys::VbError(75, "Path/File access error");
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw platform::sys::VbError(75, "Path/File access error");
    return BytesToText(Base64Decode(content));
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only CR LF pairs are dropped. A lone "\r" or "\n" stays in and makes the whole result
        // empty, like any other foreign character.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        s.push_back(text[i]);
    }
    std::vector<uint8_t> out;
    out.reserve(s.size() / 4 * 3 + 3);
    for (size_t g = 0; g < s.size(); g += 4) {
        int v[4] = {0, 0, 0, 0};
        int places = 4;  // places before a "=" ends the group
        for (int p = 0; p < 4; ++p) {
            const size_t at = g + static_cast<size_t>(p);
            // A short last group keeps `places` at 4, so "TWE" without its "=" gives three bytes,
            // the last one 0.
            if (at >= s.size()) continue;  // past the end: 0
            if (s[at] == '=') {
                // Ends this group only; decoding goes on with the next four characters.
                places = p;
                break;
            }
            const int index = Base64Index(s[at]);
            if (index < 0) return {};
            v[p] = index;
        }
        // Four 6-bit values make three bytes. "TWE=" gives 19, 22, 4: b0 = 76 + 1 = 77, b1 = 6 *
        // 16 + 1 = 97, and with `places` 3 only these two are kept, "Ma".
        const uint8_t b0 = static_cast<uint8_t>(v[0] * 4 + v[1] / 16);
        const uint8_t b1 = static_cast<uint8_t>((v[1] % 16) * 16 + v[2] / 4);
        const uint8_t b2 = static_cast<uint8_t>((v[2] % 4) * 64 + v[3]);
        // "=" at the first or second place ends the group without a byte.
        if (places == 4) {
            out.insert(out.end(), {b0, b1, b2});
        } else if (places == 3) {
            out.insert(out.end(), {b0, b1});
        } else if (places == 2) {
            out.push_back(b0);
        }
    }
    return out;
}

std::u16string BytesToText(const std::vector<uint8_t>& bytes) {
    // The length is passed along, so zero bytes do not end the text handed to the converter.
    return platform::text::FromGbk(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Mod_Form
