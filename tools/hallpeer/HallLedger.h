// What the hall-server stand-in shares with the game-server stand-in through its state file
// (HallState.h), so that every account of the hall can play and its gold follows the table:
//   <state>.tokens   the login token each account was handed last: "<user id> <token>" a line
//   <state>.lock     the lock every change of the state file or the token file is made under
// The hall peer writes an account's token at each login; the game peer accepts a login that
// names a user id with its token from there and writes each settlement's coins to that account's
// gold. Every change is a read, an edit and a replace under the lock, so that neither process
// loses the other's writes; a reader without the lock still never sees half a file (the new file
// is written beside the old one and renamed over it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/FileLock.h"
#include "tools/hallpeer/HallState.h"

namespace HallLedger {

// Holds the state file's lock for its lifetime (Held() false when the lock file cannot be made).
class Lock {
public:
    explicit Lock(const std::string& stateFile);
    bool Held() const { return lock_.Held(); }

private:
    platform::sys::FileLock lock_;
};

std::string TokenFile(const std::string& stateFile);

// Records `token` as the login token of user `id` (replacing the one before); false when the
// token file cannot be written.
bool IssueToken(const std::string& stateFile, int32_t id, const std::string& token);
// Whether `token` is the last one issued to user `id` (an empty token never is).
bool TokenIssued(const std::string& stateFile, int32_t id, const std::string& token);

// The account with user id `id` in the state file, read anew; false when there is none.
bool FindAccount(const std::string& stateFile, int32_t id, HallAccount* account);

// Adds `delta` to the gold of the account with user id `id` (not below 0); `gold` gets the new
// amount. False (nothing written) when there is no such account or the file cannot be written.
bool AddGold(const std::string& stateFile, int32_t id, int64_t delta, int64_t* gold = nullptr);

// Adds `count` of goods `goods` to the bag of the account with user id `id` (its "goods" line,
// HallGoods.h; made when there is none). False when there is no such account or the file cannot
// be written.
bool AddGoods(const std::string& stateFile, int32_t id, int32_t goods, int64_t count);

// How many of goods `goods` the account's bag holds; `otherwise` when the account has no bag line.
int64_t BagCount(const std::string& stateFile, const std::string& account, int32_t goods, int64_t otherwise);

// An account's own figures beside its gold, one line each:
//   figure <account> <key> <value>
// (the game's table score "score", the last bet result "bet", the lucky draw's "signday",
// "streak" and "drawn", "ingame" 1 while the account's game client is connected to the game
// server and 0 once it has gone), and the one prize pool of the platform:
//   pool <amount>
// A figure not in the file reads as `otherwise`.
int64_t Figure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t otherwise);
// Sets a figure (under the lock); false when the file cannot be written.
bool SetFigure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t value);
// Adds to a figure that reads `otherwise` while it is not in the file; `value` gets the new one.
bool AddFigure(const std::string& stateFile, const std::string& account, const std::string& key, int64_t delta,
               int64_t otherwise, int64_t* value = nullptr);
// The pool (below 0: none in the file), and a change of it (not below 0); `pool` gets the new one.
int64_t Pool(const std::string& stateFile);
bool AddPool(const std::string& stateFile, int64_t delta, int64_t otherwise, int64_t* pool = nullptr);

// The file's lines without their line ends (none when it cannot be read), and a line's words.
std::vector<std::string> Lines(const std::string& path);
std::vector<std::string> Words(const std::string& line);

// Writes `text` beside `path` and renames it over it; false when that fails.
bool Replace(const std::string& path, const std::string& text);

}  // namespace HallLedger
