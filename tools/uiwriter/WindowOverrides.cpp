#include "tools/uiwriter/WindowOverrides.h"

#include <vector>

namespace qx::uiwriter {

namespace {

struct Window {
    std::string name;
    size_t begin = 0, end = 0;  // from its opening line's start to past its closing line
};

// The windows of `text`: its lines "  <name ..." up to "  </name>" (two blanks, then the tag).
bool Windows(const std::string& text, std::vector<Window>* out, std::string* error) {
    size_t line = 0;
    while (line < text.size()) {
        const size_t next = text.find('\n', line);
        const size_t stop = next == std::string::npos ? text.size() : next + 1;
        if (text.compare(line, 3, "  <") == 0 && line + 3 < text.size() && text[line + 3] != '/' &&
            text[line + 3] != '!' && text[line + 3] != '?') {
            const size_t nameEnd = text.find_first_of(" >", line + 3);
            Window w;
            w.name = text.substr(line + 3, nameEnd - (line + 3));
            w.begin = line;
            const size_t close = text.find("\n  </" + w.name + ">", line);
            if (nameEnd == std::string::npos || close == std::string::npos) {
                *error = "window " + w.name + " has no closing line";
                return false;
            }
            const size_t closeEnd = text.find('\n', close + 1);
            w.end = closeEnd == std::string::npos ? text.size() : closeEnd + 1;
            out->push_back(w);
            line = w.end;
            continue;
        }
        line = stop;
    }
    return true;
}

}  // namespace

std::string ReplaceWindows(const std::string& base, const std::string& overrides, std::string* error) {
    std::vector<Window> ours, theirs;
    if (!Windows(base, &ours, error) || !Windows(overrides, &theirs, error)) return {};
    std::string out = base;
    // From the last base window back, so that the earlier windows' places stay good.
    for (auto w = ours.rbegin(); w != ours.rend(); ++w)
        for (const Window& o : theirs)
            if (o.name == w->name) out.replace(w->begin, w->end - w->begin, overrides, o.begin, o.end - o.begin);
    for (const Window& o : theirs) {
        bool found = false;
        for (const Window& w : ours) found = found || w.name == o.name;
        if (!found) {
            *error = "the description has no window " + o.name;
            return {};
        }
    }
    return out;
}

}  // namespace qx::uiwriter
