/*
 * Reads and edits the line-based state file and its token file for more than one process. An edit
 * takes the lock, splits the file into lines, changes or appends the one that matters, and hands
 * the whole text to Replace while the lock is still held. Queries take no lock and rely on Replace
 * swapping in complete files. Figures and the pool share one pair of helpers, ValueOf and
 * EditValue, and differ only in the words that head their line and in the edit applied.
 */
#include "tools/hallpeer/HallLedger.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace HallLedger {

namespace {

// An account line has at least nine words, with the name in word 1, the user id in word 3 and the
// gold in word 4. The size test comes first so that callers may index those words. The id is
// compared as text, so "007" is not user 7.
bool IsAccountOf(const std::vector<std::string>& w, int32_t id) {
    return w.size() >= 9 && w[0] == "account" && w[3] == std::to_string(id);
}

}  // namespace

// Carriage returns are stripped, so a file with Windows line ends is matched the same way and is
// rewritten with plain newlines. Empty lines are kept.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits at any run of white space, so a line that is joined again after an edit has single
// spaces.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The lock sits on a file of its own because Replace swaps the state file itself for a new one.
Lock::Lock(const std::string& stateFile) { lock_.Lock(stateFile + ".lock"); }

std::string TokenFile(const std::string& stateFile) { return stateFile + ".tokens"; }

// Takes no lock itself: the callers hold it, which also keeps two writers from sharing the one
// ".tmp" name.
bool Replace(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush brings out a failed write before the old file is replaced. The block around
        // the stream then closes it, as an open file cannot be renamed everywhere.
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
        // Every line of this user is left out and the new one goes at the end, so one token per
        // user remains. Blank lines go too.
        if (!w.empty() && w[0] != std::to_string(id)) text += line + "\n";
    }
    text += std::to_string(id) + " " + token + "\n";
    return Replace(file, text);
}

bool TokenIssued(const std::string& stateFile, int32_t id, const std::string& token) {
    if (token.empty()) return false;
    for (const std::string& line : Lines(TokenFile(stateFile))) {
        const std::vector<std::string> w = Words(line);
        // The first two-word line with this id decides; later ones are not tried.
        if (w.size() == 2 && w[0] == std::to_string(id)) return w[1] == token;
    }
    return false;
}

bool FindAccount(const std::string& stateFile, int32_t id, HallAccount* account) {
    HallState state;
    if (!state.Load(stateFile)) return false;
    const HallAccount* a = state.FindId(id);
    if (!a) return false;
    // The account is copied because `state` ends with this call. Callers that only ask whether it
    // exists may pass null.
    if (account) *account = *a;
    return true;
}

bool AddGold(const std::string& stateFile, int32_t id, int64_t delta, int64_t* gold) {
    Lock lock(stateFile);
    std::vector<std::string> lines = Lines(stateFile);
    bool found = false;
    for (std::string& line : lines) {
        std::vector<std::string> w = Words(line);
        // Only the first matching line is changed; the rest go back unaltered.
        if (found || !IsAccountOf(w, id)) continue;
        // With 30 gold, a delta of -50 leaves 0, not -20, and the call still succeeds.
        const int64_t now = std::max<int64_t>(0, std::strtoll(w[4].c_str(), nullptr, 10) + delta);
        w[4] = std::to_string(now);
        line.clear();
        for (const std::string& word : w) line += (line.empty() ? "" : " ") + word;
        // Set before the file is written, so the amount is the stored one only when the function
        // returns true.
        if (gold) *gold = now;
        found = true;
    }
    if (!found) return false;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return Replace(stateFile, text);
}

namespace {

std::string Join(const std::vector<std::string>& w) {
    std::string line;
    for (const std::string& word : w) line += (line.empty() ? "" : " ") + word;
    return line;
}

// Ends each line with a newline, the last too, so that Lines gives the same list back.
std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Bags are filed under the account's name while AddGoods is given a user id; this finds the one
// from the other, or "" when there is no such account.
std::string NameOf(const std::vector<std::string>& lines, int32_t id) {
    for (const std::string& line : lines) {
        const std::vector<std::string> w = Words(line);
        if (IsAccountOf(w, id)) return w[1];
    }
    return "";
}

// A value line is its head's words and one number: "figure <account> <key> <value>", "pool <amount>".
bool IsValueLine(const std::vector<std::string>& w, const std::vector<std::string>& head) {
    // The length must match exactly, so "pool 5 6" is no pool line. It is tested first because
    // std::equal reads as many words of `w` as `head` has.
    return w.size() == head.size() + 1 && std::equal(head.begin(), head.end(), w.begin());
}

// The number of the first line with `head`; `otherwise` when there is none.
int64_t ValueOf(const std::string& stateFile, const std::vector<std::string>& head, int64_t otherwise) {
    for (const std::string& line : Lines(stateFile)) {
        const std::vector<std::string> w = Words(line);
        if (IsValueLine(w, head)) return std::strtoll(w.back().c_str(), nullptr, 10);
    }
    return otherwise;
}

// Changes the number of the first line with `head` (appended, from `otherwise`, when missing) to
// `edit` of it, under the lock; `value` gets the new one.
bool EditValue(const std::string& stateFile, const std::vector<std::string>& head, int64_t otherwise,
               const std::function<int64_t(int64_t)>& edit, int64_t* value) {
    Lock lock(stateFile);
    std::vector<std::string> lines = Lines(stateFile);
    // A missing or unreadable file has no lines; stopping here keeps it from being replaced by one
    // that holds nothing but this value.
    if (lines.empty()) return false;
    bool found = false;
    int64_t now = 0;
    for (std::string& line : lines) {
        std::vector<std::string> w = Words(line);
        if (found || !IsValueLine(w, head)) continue;
        // `edit` runs once per call, either here on the stored number or below on `otherwise`.
        now = edit(std::strtoll(w.back().c_str(), nullptr, 10));
        w.back() = std::to_string(now);
        line = Join(w);
        found = true;
    }
    if (!found) {
        // Adding 5 to a missing figure with `otherwise` 100 appends a line ending in 105.
        now = edit(otherwise);
        std::vector<std::string> w = head;
        w.push_back(std::to_string(now));
        lines.push_back(Join(w));
    }
    if (value) *value = now;
    return Replace(stateFile, Text(lines));
}

}  // namespace

bool AddGoods(const std::string& stateFile, int32_t id, int32_t goods, int64_t count) {
    Lock lock(stateFile);
    std::vector<std::string> lines = Lines(stateFile);
    const std::string name = NameOf(lines, id);
    if (name.empty()) return false;
    // The colon belongs to the prefix so that goods 1 matches "1:20" but not "12:5".
    const std::string prefix = std::to_string(goods) + ":";
    bool found = false;
    for (std::string& line : lines) {
        std::vector<std::string> w = Words(line);
        if (found || w.size() < 2 || w[0] != "goods" || w[1] != name) continue;
        found = true;
        bool held = false;
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i].rfind(prefix, 0) != 0) continue;
            // Taking 30 from "1:20" gives "1:0"; the word stays in the line.
            w[i] = prefix + std::to_string(std::max<int64_t>(0, std::strtoll(w[i].c_str() + prefix.size(), nullptr, 10) + count));
            held = true;
            break;
        }
        // Goods not held yet start from 0, so a negative count records 0.
        if (!held) w.push_back(prefix + std::to_string(std::max<int64_t>(0, count)));
        line = Join(w);
    }
    if (!found) lines.push_back(Join({"goods", name, prefix + std::to_string(std::max<int64_t>(0, count))}));
    return Replace(stateFile, Text(lines));
}

// Keeps two cases apart: a bag line without these goods gives 0, and no bag line gives
// `otherwise`.
int64_t BagCount(const std::string& stateFile, const std::string& account, int32_t goods, int64_t otherwise) {
    const std::string prefix = std::to_string(goods) + ":";
    for (const std::string& line : Lines(stateFile)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() < 2 || w[0] != "goods" || w[1] != account) continue;
        for (size_t i = 2; i < w.size(); ++i)
            if (w[i].rfind(prefix, 0) == 0) return std::strtoll(w[i].c_str() + prefix.size(), nullptr, 10);
        return 0;
    }
    return otherwise;
}

int64_t Figure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t otherwise) {
    return ValueOf(stateFile, {"figure", account, key}, otherwise);
}

bool SetFigure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t value) {
    // The value serves as both the edit's result and the starting number, so it is stored whether
    // or not the line exists.
    return EditValue(stateFile, {"figure", account, key}, value, [value](int64_t) { return value; }, nullptr);
}

bool AddFigure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t delta,
               int64_t otherwise, int64_t* value) {
    // There is no floor here, so a figure may go below 0, unlike gold and the pool.
    return EditValue(stateFile, {"figure", account, key}, otherwise, [delta](int64_t v) { return v + delta; }, value);
}

// -1 can stand for "no pool line" because AddPool never stores a negative amount.
int64_t Pool(const std::string& stateFile) { return ValueOf(stateFile, {"pool"}, -1); }

bool AddPool(const std::string& stateFile, int64_t delta, int64_t otherwise, int64_t* pool) {
    // The floor also applies to a new line: `otherwise` 30 with a delta of -50 stores "pool 0".
    return EditValue(stateFile, {"pool"}, otherwise,
                     [delta](int64_t v) { return std::max<int64_t>(0, v + delta); }, pool);
}

}  // namespace HallLedger
