/*
 * Converts a whole UTF-8 string to GBK through iconv in a single call, and throws instead of
 * returning partial text.
 */
#include "tools/uiwriter/GbkText.h"

#include <iconv.h>

#include <stdexcept>

namespace qx::uiwriter {

std::string StrictUtf8ToGbk(const std::string& text, const std::string& what) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK converter");
    // A GBK character takes at most 2 bytes and a UTF-8 one at least 1, so twice the input length
    // is enough.
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* to = out.data();
    const size_t r = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error(what + " not representable in GBK");
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace qx::uiwriter
