/*
 * Answers goods requests by turning lines of the state file into little-endian reply bodies, and
 * carries out trades and syntheses on an account's bag and gold. A changing request takes the
 * ledger's lock, opens a Book from the file, edits the bag and gold in memory and closes it, which
 * writes them back only for result 0. The lock has to be taken before the Book is opened and kept
 * until it is closed, or another process could change the file in between. The two list bodies are
 * plain reads without the lock.
 */
#include "tools/hallpeer/HallGoods.h"

#include "tools/hallpeer/HallLedger.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace HallGoods {

namespace {

// Packs the low 32 bits, least significant byte first: 300 becomes 2C 01 00 00. Higher bits are
// dropped.
std::string Int32Le(int64_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
    return b;
}

std::string Int64Le(int64_t v) {
    std::string b(8, '\0');
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(static_cast<uint64_t>(v) >> (8 * i) & 0xFF);
    return b;
}

// Builds the number from its highest byte down: 2C 01 00 00 gives 1 * 256 + 44 = 300. Bytes beyond
// the end of the body count as 0, so a short request needs no length check before it. Four-byte
// values keep their sign: FF FF FF FF reads as -1, which is why the callers test for counts of 0
// or less.
int64_t ReadLe(const std::string& body, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v * 256 + (at + i < body.size() ? static_cast<uint8_t>(body[at + i]) : 0);
    return bytes == 4 ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
}

using HallLedger::Lines;
using HallLedger::Words;

// "<id>:<number>" words from `from` on; a word that is not one is left out.
GoodsList Pairs(const std::vector<std::string>& words, size_t from) {
    GoodsList list;
    for (size_t i = from; i < words.size(); ++i) {
        const size_t colon = words[i].find(':');
        if (colon == std::string::npos) continue;
        try {
            // "3:500" becomes {3, 500}. A word whose numbers cannot be converted or do not fit
            // throws, and the catch drops that word alone.
            list.emplace_back(std::stoi(words[i].substr(0, colon)), std::stoll(words[i].substr(colon + 1)));
        } catch (const std::exception&) {
        }
    }
    return list;
}

int64_t Number(const std::string& word) {
    try {
        return std::stoll(word);
    } catch (const std::exception&) {
        return 0;
    }
}

// The first line of `kind` (and, when given, of that account): its words.
std::vector<std::string> FindLine(const std::vector<std::string>& lines, const std::string& kind,
                                  const std::string& account = "") {
    for (const std::string& l : lines) {
        std::vector<std::string> w = Words(l);
        if (w.empty() || w[0] != kind) continue;
        if (!account.empty() && (w.size() < 2 || w[1] != account)) continue;
        return w;
    }
    return {};
}

// The pairs start at word 2, after "goods" and the account. An account without such a line has an
// empty bag.
GoodsList Bag(const std::vector<std::string>& lines, const std::string& account) {
    const std::vector<std::string> w = FindLine(lines, "goods", account);
    return w.empty() ? GoodsList{} : Pairs(w, 2);
}

// Gold is the fifth word of the account line; WriteBack puts it back in the same place.
int64_t Gold(const std::vector<std::string>& lines, const std::string& account) {
    const std::vector<std::string> w = FindLine(lines, "account", account);
    return w.size() > 4 ? Number(w[4]) : 0;
}

// Gives a reference into the bag, adding a zero entry for goods not held. That addition may move
// the vector's storage, so a reference from an earlier call must not be used after a later one.
// Zero entries do no harm, as WriteBack leaves them out.
int64_t& Count(GoodsList& bag, int32_t id) {
    for (auto& [g, n] : bag)
        if (g == id) return n;
    bag.emplace_back(id, 0);
    return bag.back().second;
}

// The file with the account's gold and bag replaced.
bool WriteBack(const std::string& path, const std::string& account, int64_t gold, const GoodsList& bag) {
    // The file is read again and the other lines go back as they were, so this must run under the
    // caller's lock.
    std::vector<std::string> lines = Lines(path);
    std::string goods = "goods " + account;
    // Goods used up disappear from the line. An empty bag still leaves "goods <account>", which
    // HallLedger::BagCount reads as 0 rather than as a missing bag.
    for (const auto& [id, n] : bag)
        if (n > 0) goods += " " + std::to_string(id) + ":" + std::to_string(n);
    bool placed = false;
    for (std::string& l : lines) {
        std::vector<std::string> w = Words(l);
        if (w.size() > 4 && w[0] == "account" && w[1] == account) {
            w[4] = std::to_string(gold);
            std::string joined;
            for (const std::string& s : w) joined += (joined.empty() ? "" : " ") + s;
            l = joined;
        } else if (w.size() >= 2 && w[0] == "goods" && w[1] == account) {
            l = goods;
            placed = true;
        }
    }
    // An account's first goods get a new line at the end of the file.
    if (!placed) lines.push_back(goods);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return HallLedger::Replace(path, text);
}

std::string ListOf(const GoodsList& list, int countBytes) {
    std::string body;
    // The length goes out in one byte, so entries after the 255th are left out.
    const size_t n = std::min<size_t>(list.size(), 255);
    body += static_cast<char>(n);
    for (size_t i = 0; i < n; ++i)
        body += Int32Le(list[i].first) + (countBytes == 8 ? Int64Le(list[i].second) : Int32Le(list[i].second));
    return body;
}

// An account's part of the file for one request: its lines, bag and gold.
struct Book {
    std::vector<std::string> lines;
    GoodsList bag;
    Answer answer;
};

// The answer's gold doubles as the working amount: a request changes it there, and Close writes
// that value.
Book Open(const std::string& stateFile, const std::string& account) {
    Book b;
    b.lines = Lines(stateFile);
    b.bag = Bag(b.lines, account);
    b.answer.gold = Gold(b.lines, account);
    return b;
}

// Writes the bag and gold back when the request was done (result 0).
Answer Close(Book& b, const std::string& stateFile, const std::string& account, int result, std::string reply) {
    // For another result the file is not touched, `changed` stays false and the gold is the amount
    // read at the start.
    if (result == 0) b.answer.changed = WriteBack(stateFile, account, b.answer.gold, b.bag);
    b.answer.reply = std::move(reply);
    return b.answer;
}

}  // namespace

// A missing line gives "", while a line without pairs gives the kind and a length of 0. Prices
// take eight bytes here, unlike the four-byte counts of BagBody.
std::string ListBody(const std::string& stateFile, int kind) {
    const std::vector<std::string> w = FindLine(Lines(stateFile), kind == 1 ? "shop" : "reclaim");
    if (w.empty()) return "";
    return std::string(1, static_cast<char>(kind)) + ListOf(Pairs(w, 1), 8);
}

std::string BagBody(const std::string& stateFile, const std::string& account) {
    return ListOf(Bag(Lines(stateFile), account), 4);
}

Answer Trade(const std::string& stateFile, const std::string& account, const std::string& body) {
    const int op = body.empty() ? 0 : static_cast<uint8_t>(body[0]);
    // The request is the operation in byte 0, the goods id in bytes 1 to 4 and the count in bytes
    // 5 to 8.
    const int32_t id = static_cast<int32_t>(ReadLe(body, 1, 4));
    const int64_t count = ReadLe(body, 5, 4);
    HallLedger::Lock lock(stateFile);
    Book b = Open(stateFile, account);
    Answer& a = b.answer;
    // Stays 2 when the goods are not on the list or the count is not above 0.
    int result = 2;
    const std::vector<std::string> list = FindLine(b.lines, op == 1 ? "shop" : "reclaim");
    for (const auto& [g, price] : list.empty() ? GoodsList{} : Pairs(list, 1)) {
        if (g != id || count <= 0) continue;
        int64_t& own = Count(b.bag, id);
        // At a price of 50 with 200 gold, buying 3 costs 150, leaving 50 gold and 3 more in the
        // bag.
        if (op == 1 && price * count <= a.gold) {
            a.gold -= price * count;
            own += count;
            result = 0;
        } else if (op == 2 && own >= count) {
            a.gold += price * count;
            own -= count;
            result = 0;
        } else {
            result = 1;
        }
        break;
    }
    // The ten-byte reply repeats the operation, id and count before the result.
    return Close(b, stateFile, account, result,
                 std::string(1, static_cast<char>(op)) + Int32Le(id) + Int32Le(count) +
                     std::string(1, static_cast<char>(result)));
}

Answer Synthesize(const std::string& stateFile, const std::string& account, const std::string& body) {
    const int32_t recipe = static_cast<int32_t>(ReadLe(body, 0, 4));
    const int64_t times = ReadLe(body, 4, 4);
    HallLedger::Lock lock(stateFile);
    Book b = Open(stateFile, account);
    int result = 2;
    for (const std::string& l : b.lines) {
        const std::vector<std::string> w = Words(l);
        if (w.size() < 4 || w[0] != "recipe" || Number(w[1]) != recipe) continue;
        const GoodsList parts = Pairs(w, 2);
        // A recipe needs both its material and its product; otherwise, or with a count of 0 or
        // less, the result stays 2.
        if (parts.size() < 2 || times <= 0) break;
        int64_t& material = Count(b.bag, parts[0].first);
        if (material < parts[0].second * times) {
            result = 3;
            break;
        }
        // With the recipe "1:5 2:1" made 3 times, 15 of goods 1 go and 3 of goods 2 come. The
        // material is taken first because the next Count call may add an entry and leave
        // `material` dangling.
        material -= parts[0].second * times;
        Count(b.bag, parts[1].first) += parts[1].second * times;
        result = 0;
        break;
    }
    return Close(b, stateFile, account, result,
                 std::string(1, static_cast<char>(result)) + Int32Le(recipe) + Int32Le(times));
}

}  // namespace HallGoods
