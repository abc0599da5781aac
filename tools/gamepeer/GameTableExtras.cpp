// The table's extras beside the round: chat, rankings, figures, notices and leave states.
#include "tools/gamepeer/GameExtraMessages.h"
#include "tools/gamepeer/GameTable.h"

#include <algorithm>

namespace {

constexpr int kRankBlock = 15;
constexpr int kTopList = 10;
constexpr int kPhrases = 10, kFaces = 13;
constexpr int64_t kRankStep = 37;  // the points between two places of the other ranked players

// The ranking's entries from place `from` + 1, `count` of them.
std::vector<GameMessages::RankEntry> Entries(const std::vector<GameTable::RankedPlayer>& ranking, size_t from,
                                             size_t count) {
    std::vector<GameMessages::RankEntry> out;
    for (size_t i = from; i < from + count && i < ranking.size(); ++i)
        out.push_back({ranking[i].userId, ranking[i].name, ranking[i].points});
    return out;
}

}  // namespace

void GameTable::OwnChat(const std::string& body) {
    if (body.size() < 3) return;
    Send(1, 15, GameMessages::Chat(0, static_cast<uint8_t>(body[1]), static_cast<uint8_t>(body[2])));
}

void GameTable::RankingList() {
    const auto ranking = Ranking();
    for (int start = 1; start <= kRankedPlayers; start += kRankBlock) {
        const int count = std::min(kRankBlock, kRankedPlayers - start + 1);
        Send(1, 14, GameMessages::RankBlock(kRankedPlayers, start,
                                            Entries(ranking, static_cast<size_t>(start - 1), static_cast<size_t>(count))));
    }
}

// The top list: the ranking's first places (the client leaves the table's players out).
void GameTable::TopList(const std::vector<RankedPlayer>& ranking) {
    Send(1, 18, GameMessages::RankBlock(kTopList, 1, Entries(ranking, 0, kTopList)));
}

int32_t GameTable::AimedPlace() const {
    return std::max<int32_t>(1, options_.firstPlace - 7 * ((std::max(settled_, 1) - 1) % 18));
}

std::vector<GameTable::RankedPlayer> GameTable::Ranking() const {
    const int64_t own = scores_[0];
    std::vector<RankedPlayer> all;
    int robotsAbove = 0;
    for (int s = 1; s < 3; ++s) {
        all.push_back({900000u + static_cast<uint32_t>(s), SeatName(s), scores_[static_cast<size_t>(s)], s});
        robotsAbove += scores_[static_cast<size_t>(s)] > own ? 1 : 0;
    }
    if (settled_ > 0) all.push_back({options_.userId, options_.nickname, own, 0});
    // The other players: as many above the own score as the aimed place leaves to them.
    const int above = std::max(0, AimedPlace() - 1 - robotsAbove);
    const int others = kRankTotal - static_cast<int>(all.size());
    for (int n = 1; n <= others; ++n) {
        const int64_t points = n <= above ? own + kRankStep * (above - n + 1) : own - kRankStep * (n - above);
        all.push_back({800000u + static_cast<uint32_t>(n), "高手" + std::to_string(n), points, -1});
    }
    // More points first; the own seat before an equal score, the robots before other players.
    std::stable_sort(all.begin(), all.end(), [](const RankedPlayer& a, const RankedPlayer& b) {
        if (a.points != b.points) return a.points > b.points;
        return a.seat == 0 && b.seat != 0;
    });
    return all;
}

int32_t GameTable::PlaceOf(const std::vector<RankedPlayer>& ranking, int seat) {
    for (size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i].seat == seat) return static_cast<int32_t>(i + 1);
    return 0;
}

int32_t GameTable::OwnPlace() const { return settled_ < 1 ? 0 : PlaceOf(Ranking(), 0); }

void GameTable::RoundExtras() {
    const int r = rounds_;
    // The robots talk: the right one in a phrase, the left one with a face.
    Send(1, 15, GameMessages::Chat(1, 1, r % kPhrases + 1));
    Send(1, 15, GameMessages::Chat(2, 2, r % kFaces + 1));
    // Every seat's figures, the places read from the one ranking; the own place climbs round by
    // round.
    const auto ranking = Ranking();
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<size_t>(s);
        Send(1, 13, GameMessages::SeatValue(s, 1, scores_[i]));
        Send(1, 13, GameMessages::SeatValue(s, 2, s == 0 ? options_.coins : robotCoins_[i]));
        Send(1, 13, GameMessages::SeatValue(s, 4, kRankTotal));
        Send(1, 13, GameMessages::SeatValue(s, 3, PlaceOf(ranking, s)));
        Send(1, 13, GameMessages::SeatValue(s, 5, scores_[i]));
    }
    TopList(ranking);
    // Notices: the strip (on a level), a red log line, the strip with the screen effect. The
    // round's number counts the rounds of this sitting, as the rounds lottery does. No sliding
    // notice: it would rise through the table's middle over the round's last plays, the shown
    // cards and a falling jade (Welcome sends the table's one as a sitting's first calls begin).
    Send(1, 16, GameMessages::Notice(1, 0, r % 10, "第" + std::to_string(sittingRounds_) + "局结束"));
    Send(1, 16, GameMessages::Notice(2, 0xFFFF0000u, 0, "系统提示"));
    if (r % 3 == 0) Send(1, 16, GameMessages::Notice(3, 0, 0, "恭喜大奖"));
    // The left robot steps away every other round.
    Send(1, 17, GameMessages::LeaveState(2, r % 2));
}

// The sitting's sliding notice, as its first calls begin.
void GameTable::Welcome() {
    welcomeDue_ = false;
    Send(1, 16, GameMessages::Notice(6, 0, 0, "欢迎来到 tolmar 斗地主，祝您游戏愉快！"));
}

void GameTable::RankingTimes(int64_t now) {
    const int64_t passed = std::max<int64_t>(0, now / 1000) % kRankingPeriodSeconds;
    Send(1, 9, GameMessages::RankingTimes(static_cast<int32_t>(kRankingPeriodSeconds - passed), kRankingPeriodSeconds,
                                          kRankingPrizeUnit, options_.roomType == 1));
}

void GameTable::ReportSwitch() { Send(1, 25, GameMessages::ReportSwitch(true, 500 + rounds_)); }

namespace {

// The report's refusal code: 3 before the first deal, 1 once the round was reported, 2 when the
// gold does not pay for it; 0 taken.
int ReportRefusal(int rounds, int reportedRound, int64_t gold, int64_t cost) {
    if (rounds < 1) return 3;
    if (reportedRound == rounds) return 1;
    if (gold < cost) return 2;
    return 0;
}

}  // namespace

void GameTable::ReportCost(int64_t gold) {
    Send(1, 24, GameMessages::ReportCost(ReportRefusal(rounds_, reportedRound_, gold, kReportCost), kReportCost));
}

bool GameTable::Report(int64_t gold) {
    const int code = ReportRefusal(rounds_, reportedRound_, gold, kReportCost);
    if (code == 0) reportedRound_ = rounds_;
    Send(1, 23, GameMessages::ReportResult(code));
    return code == 0;
}

bool GameTable::FillMoney(const std::string& body, int64_t free) {
    if (body.size() < 9) return false;
    const int kind = static_cast<uint8_t>(body[0]);
    int64_t amount = 0;
    for (int i = 8; i >= 1; --i) amount = amount * 256 + static_cast<uint8_t>(body[static_cast<size_t>(i)]);
    const int64_t most = kind == 1   ? std::max<int64_t>(0, free)
                         : kind == 2 ? std::max<int64_t>(0, options_.coins - options_.carryThreshold)
                                     : 0;
    if (amount <= 0 || amount > most) return false;
    options_.coins += kind == 1 ? amount : -amount;
    Send(1, 13, GameMessages::SeatValue(0, 2, options_.coins));
    return true;
}

void GameTable::SetOwnFigures(int64_t coins, int64_t score) {
    options_.coins = coins;
    scores_[0] = score;
}
