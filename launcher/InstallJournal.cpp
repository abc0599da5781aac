/*
 * Stores the journal as lines of text: a magic line, the state, then records made of a tag line
 * and a fixed number of value lines. The version record comes last and closes with "end", which is
 * how Load tells a whole journal from one cut short.
 */
#include "launcher/InstallJournal.h"

#include <fstream>
#include <sstream>

#include "platform/system/FileOps.h"

namespace {
constexpr const char* kMagic = "QX-INSTALL-JOURNAL 1";
}

bool InstallJournal::Save(const std::string& path) const {
    std::ostringstream s;
    s << kMagic << '\n' << (state == State::Commit ? "commit" : "staging") << '\n';
    // Values are written as they are, one to a line, so none may contain a line feed.
    for (const auto& f : scratch) s << "scratch\n" << f << '\n';
    for (const auto& f : folders) s << "folder\n" << f << '\n';
    for (const auto& w : swaps) s << "swap\n" << w.target << '\n' << w.staged << '\n' << w.aside << '\n';
    for (const auto& k : kills) s << "kill\n" << k << '\n';
    s << "version\n" << version << '\n' << versionFile << '\n' << "end\n";
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << s.str();
        out.flush();
        if (!out) return false;
    }
    // The rename is tried only after the sync succeeded; until then a journal already at `path`
    // stays as it was.
    return platform::sys::SyncPath(tmp) && platform::sys::MoveFileReplace(tmp, path);
}

std::optional<InstallJournal> InstallJournal::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return std::nullopt;
    InstallJournal j;
    if (!std::getline(in, line)) return std::nullopt;
    if (line == "commit") {
        j.state = State::Commit;
    } else if (line != "staging") {
        return std::nullopt;
    }
    auto next = [&in](std::string& v) { return static_cast<bool>(std::getline(in, v)); };
    while (next(line)) {
        std::string a, b, c;
        if (line == "scratch" && next(a)) {
            j.scratch.push_back(a);
        } else if (line == "folder" && next(a)) {
            j.folders.push_back(a);
        } else if (line == "swap" && next(a) && next(b) && next(c)) {
            // A record short of lines, such as a swap with only two, fails its condition and falls
            // through to the final refusal.
            j.swaps.push_back({a, b, c});
        } else if (line == "kill" && next(a)) {
            j.kills.push_back(a);
        } else if (line == "version" && next(a) && next(b) && next(c) && c == "end") {
            // An empty version was saved as an empty line and comes back as an empty string.
            j.version = a;
            j.versionFile = b;
            return j;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
