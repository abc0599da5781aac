// The rewards of the game-server test peer's table, for demos and tests (off unless asked for):
// at the login the rounds per lottery draw (2,10), the task list (2,1) and in the gold room the
// day's schedule (1,21); with each landlord the round's jade task (2,8); at each round's end the
// tasks' progress (2,2), the rounds counter (task 257), once enough rounds are played the draw
// (2,3) 257 and (2,4), every few rounds a ranking period's end (1,12) and jade earned (2,9).
// A draw request (2,5) is answered with a prize of the wheel, drawn from the seeded generator;
// the claim (2,6) with that prize.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct GameRewardsOptions {
    bool on = false;
    uint32_t seed = 1;
    int roomType = 1;
    int drawRounds = 10;   // rounds per lottery draw, sent as (2,10) (the client counts from 10)
    int periodRounds = 2;  // a ranking period's end every this many rounds
    int jadeRounds = 2;    // jade earned every this many rounds
};

class GameRewards {
public:
    using Sink = std::function<void(int big, int small, const std::string& body)>;
    explicit GameRewards(Sink sink) : sink_(std::move(sink)) {}
    void SetOptions(const GameRewardsOptions& o);
    const GameRewardsOptions& Options() const { return options_; }

    void AfterLogin();
    void AfterLandlord();
    void RoundEnded();
    // The client's draw (2,5) and claim (2,6).
    void Draw();
    void Claim();

    // The prize ids of the wheel's eight slots.
    static constexpr int32_t kFirstPrize = 1;

    // What the rewards handed the user since the last call: gold, and goods by id and count
    // (the task awards of the round's end, the prize of a claimed draw), for the account.
    struct Earned {
        int64_t gold = 0;
        std::vector<std::pair<int32_t, int64_t>> goods;
    };
    Earned TakeEarned() {
        Earned e = std::move(earned_);
        earned_ = Earned{};
        return e;
    }

private:
    void Send(int big, int small, const std::string& body) { sink_(big, small, body); }

    Sink sink_;
    GameRewardsOptions options_;
    std::mt19937 rng_;
    int rounds_ = 0, played_ = 0, due_ = 0, drawn_ = 0;
    std::vector<int> progress_ = {0, 0, 0};
    Earned earned_;
    void Award(int award);
};
