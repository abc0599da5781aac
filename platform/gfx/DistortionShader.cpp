/*
 * Recognises one known shader program by its text and answers a fixed token stream for it; nothing
 * is translated. The caller's text and the built-in source pass through the same normalising step,
 * so only differences which that step removes are forgiven. Refused text leaves the caller's
 * tokens untouched.
 */
#include "platform/gfx/DistortionShader.h"

#include <cctype>

namespace platform::gfx {
namespace {

// The program text reduced to its statements: comments dropped ("//" and ";" to the end of
// the line), letters lower-cased, blank space removed, one statement per line.
std::string Normalise(std::string_view text) {
    std::string out;
    std::string line;
    auto flush = [&] {
        if (!line.empty()) {
            out += line;
            out += '\n';
            line.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            flush();
            continue;
        }
        if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
            // The skip stops on the line break itself and the loop's ++i then steps past it, so
            // the statement before the comment must be flushed here.
            flush();
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        line += char(std::tolower(static_cast<unsigned char>(c)));
    }
    flush();
    return out;
}

}  // namespace

Result AssembleShader(std::string_view source, uint32_t, std::vector<uint32_t>* tokens, std::string* errors) {
    // Built on the first call, then reused.
    static const std::string kCanonical = Normalise(kDistortionShaderSource);
    if (!tokens) return kErrInvalidCall;
    if (Normalise(source) != kCanonical) {
        if (errors) *errors = "unsupported shader program: only the ps.1.4 distortion program is known";
        return kErrInvalidCall;
    }
    tokens->assign(std::begin(kDistortionShaderTokens), std::end(kDistortionShaderTokens));
    if (errors) errors->clear();
    return kOk;
}

}  // namespace platform::gfx
