// The table's extras beside the round: chat, rankings, figures, notices and leave states.
#include "tools/gamepeer/GameExtraMessages.h"
#include "tools/gamepeer/GameTable.h"

#include <algorithm>

namespace {

constexpr int kRankBlock = 15;
constexpr int kTopList = 10;
constexpr int kPhrases = 10, kFaces = 13;

GameMessages::RankEntry Ranked(int place) {
    return {800000u + static_cast<uint32_t>(place), "高手" + std::to_string(place),
            static_cast<int64_t>(10000 - 37 * place)};
}

}  // namespace

void GameTable::OwnChat(const std::string& body) {
    if (body.size() < 3) return;
    Send(1, 15, GameMessages::Chat(0, static_cast<uint8_t>(body[1]), static_cast<uint8_t>(body[2])));
}

void GameTable::RankingList() {
    for (int start = 1; start <= kRankedPlayers; start += kRankBlock) {
        std::vector<GameMessages::RankEntry> block;
        for (int place = start; place < start + kRankBlock && place <= kRankedPlayers; ++place) block.push_back(Ranked(place));
        Send(1, 14, GameMessages::RankBlock(kRankedPlayers, start, block));
    }
}

int32_t GameTable::OwnPlace() const {
    return settled_ < 1 ? 0 : std::max<int32_t>(1, options_.firstPlace - 7 * ((settled_ - 1) % 18));
}

void GameTable::RoundExtras() {
    const int r = rounds_;
    // The robots talk: the right one in a phrase, the left one with a face.
    Send(1, 15, GameMessages::Chat(1, 1, r % kPhrases + 1));
    Send(1, 15, GameMessages::Chat(2, 2, r % kFaces + 1));
    // Every seat's figures; the own place climbs round by round.
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<size_t>(s);
        Send(1, 13, GameMessages::SeatValue(s, 1, scores_[i]));
        Send(1, 13, GameMessages::SeatValue(s, 2, s == 0 ? options_.coins : robotCoins_[i]));
        Send(1, 13, GameMessages::SeatValue(s, 4, kRankTotal));
        Send(1, 13, GameMessages::SeatValue(s, 3, s == 0 ? OwnPlace() : 2 + 3 * s));
        Send(1, 13, GameMessages::SeatValue(s, 5, scores_[i]));
    }
    // The top list, with the right robot at place 2 (the client leaves the table's players out).
    std::vector<GameMessages::RankEntry> top;
    for (int place = 1; place <= kTopList; ++place) top.push_back(Ranked(place));
    top[1] = {900001u, "机器人甲", 9926};
    Send(1, 18, GameMessages::RankBlock(kTopList, 1, top));
    // Notices: the strip (on a level), a red log line, the strip with the screen effect, louvers.
    // The round's number counts the rounds of this sitting, as the rounds lottery does.
    Send(1, 16, GameMessages::Notice(1, 0, r % 10, "第" + std::to_string(sittingRounds_) + "局结束"));
    Send(1, 16, GameMessages::Notice(2, 0xFFFF0000u, 0, "系统提示"));
    if (r % 3 == 0) Send(1, 16, GameMessages::Notice(3, 0, 0, "恭喜大奖"));
    Send(1, 16, GameMessages::Notice(6, 0, 0,
                                     "欢迎来到 tolmar 斗地主，祝您游戏愉快！"));
    // The left robot steps away every other round.
    Send(1, 17, GameMessages::LeaveState(2, r % 2));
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
    const int64_t most = kind == 1 ? std::max<int64_t>(0, free) : kind == 2 ? options_.coins : 0;
    if (amount <= 0 || amount > most) return false;
    options_.coins += kind == 1 ? amount : -amount;
    Send(1, 13, GameMessages::SeatValue(0, 2, options_.coins));
    return true;
}

void GameTable::SetOwnFigures(int64_t coins, int64_t score) {
    options_.coins = coins;
    scores_[0] = score;
}
