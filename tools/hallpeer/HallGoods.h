// The hall-server stand-in's goods, kept in its state file beside the accounts (HallState.h):
//   goods <account> <id>:<count> ...      the account's bag (one line per account)
//   shop <id>:<price> ...                 what the shop sells (list kind 1 of (10,6))
//   reclaim <id>:<price> ...              what the reclaim window buys back (kind 2)
//   recipe <id> <goods>:<count> <made goods>:<count>   a synthesis of one material
// Every request reads the file anew; a trade or a synthesis writes the bag and the account's
// gold back (written beside the file and renamed over it).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace HallGoods {

using GoodsList = std::vector<std::pair<int32_t, int64_t>>;  // id, count or price

// What a new account's bag starts with: twenty cigarettes (goods 1), the table's bets.
constexpr int32_t kCigarette = 1;
constexpr int64_t kStartingCigarettes = 20;

// The (10,6) bodies of the shop (kind 1) and the reclaim list (kind 2); "" when the file has none.
std::string ListBody(const std::string& stateFile, int kind);
// The (10,7) body of the account's bag.
std::string BagBody(const std::string& stateFile, const std::string& account);

struct Answer {
    std::string reply;       // the body of the answer ((10,5) or (10,15))
    bool changed = false;    // bag and gold were written back
    int64_t gold = 0;        // the account's gold after it
};
// A (10,5) trade request body (operation, goods id, count: little-endian) of the account:
// result 0 done, 1 not enough gold or goods, 2 not on the list.
Answer Trade(const std::string& stateFile, const std::string& account, const std::string& body);
// A (10,15) synthesis request body (recipe id, count): result 0 done, 2 no such recipe, 3 not
// enough of the material.
Answer Synthesize(const std::string& stateFile, const std::string& account, const std::string& body);

}  // namespace HallGoods
