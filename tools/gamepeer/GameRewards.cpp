#include "tools/gamepeer/GameRewards.h"

#include "tools/gamepeer/GameGoods.h"
#include "tools/gamepeer/GameMessages.h"

namespace {

using GameMessages::Numbers;

// One (1,21) entry: state, start, end, then two goods lists of (goods id, number).
struct ScheduleEntry {
    int state;
    int64_t start, end;
    std::vector<std::pair<int64_t, int64_t>> first, second;
};

std::string Schedule(const std::vector<ScheduleEntry>& entries) {
    std::string pairs = "1;1;";
    std::vector<int64_t> numbers = {static_cast<int64_t>(entries.size())};
    for (const ScheduleEntry& e : entries) {
        pairs += "1;1;1;4;1;4;1;1;";
        numbers.insert(numbers.end(), {e.state, e.start, e.end, static_cast<int64_t>(e.first.size())});
        for (const auto& [id, n] : e.first) {
            pairs += "1;4;1;2;";
            numbers.insert(numbers.end(), {id, n});
        }
        pairs += "1;1;";
        numbers.push_back(static_cast<int64_t>(e.second.size()));
        for (const auto& [id, n] : e.second) {
            pairs += "1;4;1;2;";
            numbers.insert(numbers.end(), {id, n});
        }
    }
    return Numbers(pairs, numbers);
}

// A task award's gold and goods by room type (the game's award.ini, "奖励金币"): gold room
// awards 1 to 4, points room 1 to 3; the arena's award no gold.
struct AwardPrize {
    int64_t gold;
    int32_t goods;
    int64_t count;
};
AwardPrize AwardOf(int roomType, int award) {
    static const AwardPrize gold[5] = {{0, 0, 0}, {200, 5, 1}, {500, 0, 0}, {100, 0, 0}, {1000, 1, 2}};
    static const AwardPrize points[4] = {{0, 0, 0}, {50, 0, 0}, {20, 0, 0}, {100, 0, 0}};
    if (roomType == 1 && award >= 1 && award <= 4) return gold[award];
    if (roomType == 2 && award >= 1 && award <= 3) return points[award];
    return {0, 0, 0};
}

// The wheel's prizes (the game's draw.ini): 1 cigarettes x10, 2 gold 100, 3 a draw ticket
// (goods 16), 4 gold 500, 5 jade (goods 6), 6 cigarettes x50, 7 gold 1000, 8 a gift pack (goods 21).
AwardPrize PrizeOf(int prize) {
    static const AwardPrize prizes[9] = {{0, 0, 0},    {0, 1, 10},   {100, 0, 0}, {0, 16, 1}, {500, 0, 0},
                                         {0, 6, 1},    {0, 1, 50},   {1000, 0, 0}, {0, 21, 1}};
    return prize >= 1 && prize <= 8 ? prizes[prize] : AwardPrize{0, 0, 0};
}

void Add(GameRewards::Earned& e, const AwardPrize& p) {
    e.gold += p.gold;
    if (p.goods > 0 && p.count > 0) e.goods.emplace_back(p.goods, p.count);
}

}  // namespace

void GameRewards::Award(int award) { Add(earned_, AwardOf(options_.roomType, award)); }

void GameRewards::SetOptions(const GameRewardsOptions& o) {
    options_ = o;
    rng_.seed(o.seed);
}

void GameRewards::AfterLogin() {
    if (!options_.on) return;
    played_ = 0;
    Send(2, 10, Numbers("1;2;", {options_.drawRounds}));
    Send(2, 1, Numbers("1;1;1;4;1;4;1;4;", {3, 1, 2, 3}));
    if (options_.roomType == 1)
        Send(1, 21, Schedule({{2, 36000, 39600, {{1, 3}}, {{1, 1}}},
                              {0, 50400, 54000, {{5, 1}}, {{1, 2}}},
                              {1, 43200, 46800, {{1, 10}, {5, 2}}, {{1, 20}}}}));
}

void GameRewards::AfterLandlord() {
    if (!options_.on) return;
    // The card-type tasks of award.ini by code (12 a bomb, 13 a rocket, 14 a plane).
    const int task = 12 + rounds_ % 3;
    Send(2, 8, Numbers("1;2;1;2;1;2;", {task, rounds_ % 6 + 1, 2}));
}

void GameRewards::Settling() {
    if (!options_.on) return;
    ++rounds_;
    // Jade earned in the round: told before the settlement, whose panel then waits for its fall.
    if (options_.jadeRounds > 0 && rounds_ % options_.jadeRounds == 0) {
        const int pieces = 2 + rounds_ % 5;
        Send(2, 9, Numbers("1;2;1;4;", {0, pieces}));
        Add(earned_, {0, kJade, pieces});
    }
}

void GameRewards::RoundEnded() {
    if (!options_.on) return;
    // Task 1 a step every round (awards 1, 2 at each third), task 2 every other round (award 3
    // at each third), task 3 every third round (award 4).
    const bool second = rounds_ % 2 == 0, third = rounds_ % 3 == 0;
    progress_[0] += 1;
    if (second) progress_[1] += 1;
    if (third) progress_[2] += 1;
    const int awards[3] = {progress_[0] % 3 == 0 ? (progress_[0] == 3 ? 1 : 2) : 0,
                           second && progress_[1] % 3 == 0 ? 3 : 0, third ? 4 : 0};
    for (int t = 0; t < 3; ++t) {
        Send(2, 2, Numbers("1;4;1;4;1;1;", {t + 1, progress_[static_cast<size_t>(t)] % 256, awards[t]}));
        Award(awards[t]);
    }
    ++played_;
    if (played_ >= options_.drawRounds) {
        Send(2, 3, Numbers("1;4;", {257}));
        played_ = 0;
        ++due_;
        std::vector<int64_t> numbers = {due_, 8};
        std::string pairs = "1;1;1;1;";
        for (int i = 0; i < 8; ++i) {
            pairs += "1;4;";
            numbers.push_back(kFirstPrize + i);
        }
        Send(2, 4, Numbers(pairs, numbers));
    } else {
        Send(2, 2, Numbers("1;4;1;4;1;1;", {257, played_, 0}));
    }
}

int GameRewards::GradeOf(int32_t place) {
    if (place == 1 || place == 2) return place;
    if (place >= 3 && place <= 5) return 3;
    if (place >= 6 && place <= 10) return 4;
    return 0;
}

void GameRewards::PeriodEnded(int32_t place, int32_t total, int32_t prizeUnit) {
    if (!options_.on || place <= 0) return;
    if (bestPlace_ == 0 || place < bestPlace_) {
        bestPlace_ = place;
        bestTimes_ = 0;
    }
    if (place == bestPlace_) ++bestTimes_;
    // The arena ranks without prizes.
    const int grade = options_.roomType == 1 || options_.roomType == 2 ? GradeOf(place) : 0;
    Send(1, 12, Numbers("1;4;1;4;1;4;1;4;1;4;", {place, total, grade, bestPlace_, bestTimes_}));
    if (grade == 0) return;
    const auto g = static_cast<size_t>(grade - 1);
    if (options_.roomType == 1) {
        // "排名奖励1": gold; the 奖券 column a share of the period's prize unit (shares the
        // table shows whole: it holds them in single precision and drops the fraction); cigarettes.
        static constexpr int64_t gold[4] = {500, 200, 100, 50};
        static constexpr int64_t ticketShare[4] = {500, 350, 250, 120};  // ten-thousandths
        static constexpr int64_t cigarettes[4] = {3, 2, 1, 1};
        Add(earned_, {gold[g], kTicket, ticketShare[g] * prizeUnit / 10000});
        Add(earned_, {0, GameGoods::kCigarette, cigarettes[g]});
    } else {
        // "排名奖励描述2": gold and draw tickets.
        static constexpr int64_t gold[4] = {500, 200, 100, 50};
        static constexpr int64_t tickets[4] = {5, 3, 0, 0};
        Add(earned_, {gold[g], kDrawTicket, tickets[g]});
    }
}

void GameRewards::Draw() {
    if (due_ <= 0) {
        Send(2, 5, Numbers("1;1;1;4;", {1, 0}));
        return;
    }
    --due_;
    drawn_ = kFirstPrize + static_cast<int>(rng_() % 8);
    Send(2, 5, Numbers("1;1;1;4;", {0, drawn_}));
}

void GameRewards::Claim() {
    Send(2, 6, Numbers("1;1;1;4;", {drawn_ > 0 ? 0 : 1, drawn_}));
    Add(earned_, PrizeOf(drawn_ - kFirstPrize + 1));
    drawn_ = 0;
}
