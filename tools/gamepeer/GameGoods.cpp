/*
 * Keeps the user's cigarettes, gold and round bet together with the pool, and answers requests
 * through the sink. Use, Buy and Synthesize read their numbers from the raw body by byte offset;
 * Use and Buy check them before a counter changes. Use builds up the round's bet, which then ends
 * in one of two ways: RoundOver announces the results, or TakeBackBet undoes it silently. Both
 * clear the bet and the robots' flag, so the next round starts fresh.
 */
#include "tools/gamepeer/GameGoods.h"

#include "tools/gamepeer/GameMessages.h"

#include <algorithm>

namespace {

// Little-endian: the bytes 2C 01 read as 44 + 256 = 300. Bytes past the end of the body count as
// 0, so a short request yields smaller numbers instead of a read out of bounds. The cast through
// uint8_t stops bytes from 0x80 up from spreading their sign over the higher bits.
int64_t ReadLe(const std::string& b, size_t at, size_t width) {
    int64_t v = 0;
    for (size_t i = 0; i < width && at + i < b.size(); ++i) v |= static_cast<int64_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

constexpr uint32_t kRobotUser = 900000;  // robots' user ids are this plus the seat

}  // namespace

void GameGoods::SetOptions(const Options& o) {
    options_ = o;
    cigarettes_ = o.cigarettes;
    gold_ = o.gold;
    pool_ = o.pool;
}

void GameGoods::SendGoods() { sink_(3, 1, GameMessages::GoodsList(cigarettes_)); }

void GameGoods::SendPool() { sink_(4, 1, GameMessages::Numbers("1;8;", {pool_})); }

void GameGoods::LoggedIn(bool reconnect) {
    SendGoods();
    sink_(3, 4, GameMessages::Numbers("1;1;1;4;1;8;", {1, kCigarette, options_.price}));
    // A reconnect without a bet gets neither this message nor the pool.
    if (reconnect && ownBet_ > 0)
        sink_(3, 6, GameMessages::Numbers("1;1;1;4;1;4;1;2;", {0, options_.userId, kCigarette, ownBet_}));
    // The client keeps the pool over a cut: only a first login hears it.
    if (!reconnect) SendPool();
}

void GameGoods::Use(const std::string& body) {
    const int64_t user = ReadLe(body, 0, 4), goods = ReadLe(body, 4, 4), count = ReadLe(body, 8, 2);
    if (goods != kCigarette || count <= 0 || count > cigarettes_ || user != options_.userId) {
        // A refusal echoes the request's own numbers and leaves the counters as they were.
        sink_(3, 2, GameMessages::Numbers("1;1;1;4;1;4;1;2;", {1, user, goods, count}));
        return;
    }
    cigarettes_ -= static_cast<int32_t>(count);
    ownBet_ += static_cast<int32_t>(count);
    pool_ += count * kBetAmount;
    // The answer carries the round's total, not this request's count: a bet of 2 and then one of 3
    // answers 5.
    sink_(3, 2, GameMessages::Numbers("1;1;1;4;1;4;1;2;", {0, user, goods, ownBet_}));
    // The flag lets the robots join on the round's first bet alone. Users 900001 and 900002 then
    // add 200 each to the pool.
    if (!robotsBet_) {
        robotsBet_ = true;
        for (int seat = 1; seat <= 2; ++seat) {
            sink_(3, 2, GameMessages::Numbers("1;1;1;4;1;4;1;2;", {0, kRobotUser + seat, kCigarette, 1}));
            pool_ += kBetAmount;
        }
    }
    SendGoods();
    SendPool();
}

void GameGoods::Buy(const std::string& body) {
    const int64_t goods = ReadLe(body, 0, 4), count = ReadLe(body, 4, 4);
    const int64_t cost = options_.price * count;
    const bool ok = goods == kCigarette && count > 0 && cost <= gold_;
    // The answer goes out before the check ends the call, so a refused purchase is answered too,
    // with 1 in the last field.
    sink_(3, 3, GameMessages::Numbers("1;4;1;4;1;1;", {goods, count, ok ? 0 : 1}));
    if (!ok) return;
    gold_ -= cost;
    cigarettes_ += static_cast<int32_t>(count);
    SendGoods();
}

void GameGoods::Synthesize(const std::string& body) {
    sink_(3, 5, GameMessages::Numbers("1;1;1;4;1;4;", {0, ReadLe(body, 0, 4), ReadLe(body, 4, 4)}));
    SendGoods();
}

void GameGoods::RoundOver() {
    for (int seat = 0; seat < 3; ++seat) {
        const bool won = seat == 0 && ownBet_ > 0;
        // A bet of 3 cigarettes wins 3 × 200 + 200 = 800.
        if (won) ownWin_ = ownBet_ * kBetAmount + kBetAmount;
        sink_(4, 2, GameMessages::Numbers("1;1;1;4;1;8;", {seat, won ? 1 : 0, won ? ownBet_ * kBetAmount + kBetAmount : 0}));
    }
    // Cleared after the loop, which still reads the bet for the own seat.
    ownBet_ = 0;
    robotsBet_ = false;
}

int32_t GameGoods::TakeBackBet() {
    const int32_t bet = ownBet_;
    if (bet <= 0) return 0;
    cigarettes_ += bet;
    // Mirrors what Use added: an own bet of 3 with the robots' 2 takes (3 + 2) × 200 = 1000 back
    // out. The floor keeps the pool from going below zero.
    pool_ = std::max<int64_t>(0, pool_ - (bet + (robotsBet_ ? 2 : 0)) * kBetAmount);
    ownBet_ = 0;
    robotsBet_ = false;
    return bet;
}
