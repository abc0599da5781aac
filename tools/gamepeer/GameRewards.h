// The rewards of the game-server test peer's table, for demos and tests (off unless asked for):
// at the login the rounds per lottery draw (2,10), the task list (2,1) and in the gold room the
// day's schedule (1,21); with each landlord the round's jade task (2,8); every few rounds jade
// earned (2,9) just before the round's settlement, so that the client's result panel waits for
// the jade's fall; after the settlement the tasks' progress (2,2), the rounds counter (task 257)
// and, once enough rounds are played, the draw (2,3) 257 and (2,4). At a ranking period's end the
// own place's certificate (1,12), its grade and prize by the place as the prize table of the
// game's award.ini gives them. A draw request (2,5) is answered with a prize of the wheel, drawn
// from the seeded generator; the claim (2,6) with that prize. Whatever is handed out (task
// awards, jade, a ranking prize, a claimed prize) is kept for the account (TakeEarned).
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
    // Just before the round's settlement (8,7) goes out, and right after it.
    void Settling();
    void RoundEnded();
    // A ranking period has ended with the own seat at `place` (0: not ranked, no certificate) of
    // `total`; `prizeUnit` is the period's prize unit (1,9), of which the 奖券 column is a share.
    void PeriodEnded(int32_t place, int32_t total, int32_t prizeUnit);
    // The grade of a place (the prize table's row: 1, 2, 3 to 5, 6 to 10; 0 none).
    static int GradeOf(int32_t place);
    // The client's draw (2,5) and claim (2,6).
    void Draw();
    void Claim();

    // The prize ids of the wheel's eight slots.
    static constexpr int32_t kFirstPrize = 1;
    // Goods of the bag: jade, the ranking's 奖券 and the points room's draw tickets.
    static constexpr int32_t kJade = 6, kTicket = 5, kDrawTicket = 16;

    // What the rewards handed the user since the last call: gold, and goods by id and count
    // (the task awards of the round's end, jade, a ranking prize, the prize of a claimed draw),
    // for the account.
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
    int32_t bestPlace_ = 0, bestTimes_ = 0;  // the best place of an ended period, how often
    std::vector<int> progress_ = {0, 0, 0};
    Earned earned_;
    void Award(int award);
};
