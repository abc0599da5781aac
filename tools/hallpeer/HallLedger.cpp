#include "tools/hallpeer/HallLedger.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace HallLedger {

namespace {

bool IsAccountOf(const std::vector<std::string>& w, int32_t id) {
    return w.size() >= 9 && w[0] == "account" && w[3] == std::to_string(id);
}

}  // namespace

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

Lock::Lock(const std::string& stateFile) { lock_.Lock(stateFile + ".lock"); }

std::string TokenFile(const std::string& stateFile) { return stateFile + ".tokens"; }

bool Replace(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

bool IssueToken(const std::string& stateFile, int32_t id, const std::string& token) {
    Lock lock(stateFile);
    const std::string file = TokenFile(stateFile);
    std::string text;
    for (const std::string& line : Lines(file)) {
        const std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] != std::to_string(id)) text += line + "\n";
    }
    text += std::to_string(id) + " " + token + "\n";
    return Replace(file, text);
}

bool TokenIssued(const std::string& stateFile, int32_t id, const std::string& token) {
    if (token.empty()) return false;
    for (const std::string& line : Lines(TokenFile(stateFile))) {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 2 && w[0] == std::to_string(id)) return w[1] == token;
    }
    return false;
}

bool FindAccount(const std::string& stateFile, int32_t id, HallAccount* account) {
    HallState state;
    if (!state.Load(stateFile)) return false;
    const HallAccount* a = state.FindId(id);
    if (!a) return false;
    if (account) *account = *a;
    return true;
}

bool AddGold(const std::string& stateFile, int32_t id, int64_t delta, int64_t* gold) {
    Lock lock(stateFile);
    std::vector<std::string> lines = Lines(stateFile);
    bool found = false;
    for (std::string& line : lines) {
        std::vector<std::string> w = Words(line);
        if (found || !IsAccountOf(w, id)) continue;
        const int64_t now = std::max<int64_t>(0, std::strtoll(w[4].c_str(), nullptr, 10) + delta);
        w[4] = std::to_string(now);
        line.clear();
        for (const std::string& word : w) line += (line.empty() ? "" : " ") + word;
        if (gold) *gold = now;
        found = true;
    }
    if (!found) return false;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return Replace(stateFile, text);
}

}  // namespace HallLedger
