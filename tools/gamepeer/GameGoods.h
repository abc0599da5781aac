// The goods and the prize pool of the game-server test peer: the user's cigarettes (goods 1)
// and gold, the shop that sells cigarettes, the bets of a round (the robots bet one cigarette
// each whenever the user bets) and the room's pool that the bets feed. Each operation sends its
// answers through the sink in the order a game server does: the answer, then the goods list
// (3,1) after every change, and the pool (4,1) when the bets moved it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class GameGoods {
public:
    using Sink = std::function<void(int big, int small, const std::string& body)>;
    static constexpr int32_t kCigarette = 1;
    static constexpr int64_t kBetAmount = 200;  // the pool's share of one cigarette bet

    struct Options {
        uint32_t userId = 1;
        int32_t cigarettes = 20;
        int64_t gold = 100000;
        int64_t price = 100;  // gold for one cigarette in the shop (8 bytes on the wire)
        int64_t pool = 50000;
    };
    explicit GameGoods(Sink sink) : sink_(std::move(sink)) {}
    void SetOptions(const Options& o);

    // After an accepted login: the goods (3,1), the shop list (3,4) with the cigarettes first and
    // the pool (4,1). After a reconnect within a round the own bet (3,6) in place of the pool.
    void LoggedIn(bool reconnect);
    // (3,2) user id (4), goods id (4), count (2): a cigarette bet the user owns is taken, every
    // seat hears of it (the robots bet one each), the pool grows; anything else fails (result 1).
    void Use(const std::string& body);
    // (3,3) goods id (4), count (4): bought when the gold pays it.
    void Buy(const std::string& body);
    // (3,5) recipe (4), count (4): always made (result 0).
    void Synthesize(const std::string& body);
    // The round's end: (4,2) for every seat (the own one wins its bet × 200 plus 200 when it bet),
    // the bets cleared.
    void RoundOver();

    // The user left the table before a round's end settled the bet: the own cigarettes bet come
    // back to the goods, and the pool gives up what the bets (the robots' with the own) fed it;
    // nothing is sent. The cigarettes given back (0: no bet).
    int32_t TakeBackBet();

    // (3,1) asked for: the goods list.
    void List() { SendGoods(); }
    // Cigarettes won (a prize): added, and the goods list (3,1) follows.
    void Gain(int32_t cigarettes) {
        cigarettes_ += cigarettes;
        SendGoods();
    }

    int32_t Cigarettes() const { return cigarettes_; }
    int64_t Gold() const { return gold_; }
    // The gold purchases are paid from, as the account holds it now.
    void SetGold(int64_t gold) { gold_ = gold; }
    int64_t Pool() const { return pool_; }
    // The own seat's bet result of the last round's end (0: none), taken once.
    int64_t TakeOwnWin() {
        const int64_t w = ownWin_;
        ownWin_ = 0;
        return w;
    }

private:
    void SendGoods();
    void SendPool();

    Sink sink_;
    Options options_;
    int32_t cigarettes_ = 20;
    int64_t gold_ = 100000;
    int64_t pool_ = 50000;
    int32_t ownBet_ = 0;
    int64_t ownWin_ = 0;
    bool robotsBet_ = false;
};
