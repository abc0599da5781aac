// The table of the game-server test peer: the own seat 0 beside two robots (1 right, 2 left),
// one round after the other. It deals a seeded shuffle, runs the calls (the highest call makes
// the landlord; when all pass the cards are dealt anew), the loot and double offers by room
// type (1 both, 2 doubling only, 3 neither), the play and the settlement, and sends each step
// to the own seat's client through the sink in the order the client expects. Robots answer
// after a set delay; a seat out of time goes into trusteeship and the table plays for it.
// Times come from the caller (Tick, and every request), so that tests run on a clock of their
// own. Not thread-safe: its owner serialises the calls.
#pragma once

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct GameTableOptions {
    uint32_t seed = 1;
    int roomType = 1;        // 1 gold (loot and double), 2 points (double), 3 arena (neither)
    int64_t base = 100;      // coins of one unit; amounts are base x the round multiple
    int firstCaller = -1;    // the seat that calls first; -1: the round number decides
    int callSeconds = 15, answerSeconds = 10, stepSeconds = 20, reserveSeconds = 30;
    int breakSeconds = 15;
    int dealMs = 0;          // from the deal to the first call
    int robotDelayMs = 0;    // a robot's (or a trustee's) thinking time
    std::string nickname = "player";
    int sex = 1;             // the own player's (1 male, 2 female), which chooses the face
    uint32_t userId = 1;
    int64_t coins = 10000;
    // After each round the table's extras (RoundExtras): chat, figures, top list, notices. Off,
    // the round ends with its settlement alone, as tests of the round expect.
    bool extras = false;
    // After a round the break request (1,11) gets the table seats with the break and the next
    // round waits for the ready request (1,3), as the break window's continue sends it. Off, the
    // next round follows the table seats at once.
    bool breakWaitsForReady = false;
};

class GameTable {
public:
    enum class Phase { Idle, Deal, Call, Loot, Double, Play, Over };
    // Gets every message for the own seat's client: (big, small, body).
    using Sink = std::function<void(int big, int small, const std::string& body)>;

    explicit GameTable(Sink sink) : sink_(std::move(sink)) {}
    void SetOptions(const GameTableOptions& o) { options_ = o; }
    const GameTableOptions& Options() const { return options_; }

    // The seats (1,6) x3, then a new round: (1,7), the deal (8,1) x3.
    void SeatsAndNewRound(int64_t now);
    // After a round: the table seats (1,11), then SeatsAndNewRound. Ignored while a round runs.
    void NextRound(int64_t now);
    // After a round: the table seats (1,11) with the break alone; false (nothing sent) while a
    // round runs.
    bool Break();
    // The three seats (1,6).
    void Seats();
    // The seats and the restore (8,13) of the running round for a client that came back,
    // followed by the pending offer of a robot seat; false when no round runs.
    bool Restore(int64_t now);

    // The own seat's requests; one that the rules refuse gives the turn again.
    void OwnCall(int score, int64_t now);
    void OwnLoot(int answer, int64_t now);
    void OwnDouble(int answer, int64_t now);
    void OwnPlay(const std::string& body, int64_t now);
    void OwnTrusteeship(int64_t now);

    // The table's extras: the own chat (1,15) echoed to the own seat as seat 0; the ranking list
    // (1,14) in blocks of 15; after each round the robots' phrase and face, every seat's figures
    // (1,13), the top list (1,18), notices (1,16) of kinds 1, 2, 3 and 6 and a leave state (1,17).
    void OwnChat(const std::string& body);
    void RankingList();
    void RoundExtras();
    static constexpr int kRankedPlayers = 100;
    static constexpr int kRankTotal = 350;
    // The own place after `rounds` rounds.
    static int32_t OwnPlace(int rounds) { return rounds < 1 ? 0 : 130 - 7 * ((rounds - 1) % 18); }

    // Robots, trustees and time-outs: at most one action per call.
    void Tick(int64_t now);

    Phase CurrentPhase() const { return phase_; }
    int TurnSeat() const { return turn_; }
    int Landlord() const { return landlord_; }
    int Rounds() const { return rounds_; }
    // The own seat's coins of the last settlement (won above 0, lost below).
    int64_t LastOwnCoins() const { return lastOwnCoins_; }
    bool Trustee(int seat) const { return seats_[static_cast<size_t>(seat)].trustee; }
    const std::vector<CardInfo>& Hand(int seat) const { return seats_[static_cast<size_t>(seat)].hand; }
    const CardType& LastType() const { return last_; }
    int LastSeat() const { return lastSeat_; }
    // The round multiple: the call times 2 to the loots, bombs, rockets and a spring, times the
    // bottom-card factor when above 1.
    int64_t Multiple() const;

    // The bottom-card bonus of three cards: kind 0 none, 1 pair, 2 straight, 3 flush, 4 straight
    // flush, 5 three of a kind; and its factor.
    static int BottomKind(const std::vector<CardInfo>& bottom);
    static int BottomFactor(int kind);

private:
    struct Seat {
        std::vector<CardInfo> hand;
        bool trustee = false;
        int call = -1, loot = -1, dbl = -1;
        int plays = 0;
    };

    void Send(int big, int small, const std::string& body) { sink_(big, small, body); }
    void StartRound(int64_t now);
    void BeginCalls(int64_t now);
    void AskCall(int seat, int64_t now);
    void Called(int seat, int score, int64_t now);
    void Settle(int64_t now);
    void AfterLandlord(int64_t now);
    void AskLoot(int seat, int64_t now);
    void Looted(int seat, int answer, int64_t now);
    void AskDouble(int seat, int64_t now);
    void Doubled(int seat, int answer, int64_t now);
    void BeginPlay(int64_t now);
    void GiveTurn(int seat, int64_t now);
    bool Played(int seat, std::vector<CardInfo> cards, int64_t now);
    void EndRound(int64_t now);
    void Act(int seat, int64_t now);
    void Resend(int64_t now);
    int LimitMs() const;
    int Mode(int seat) const;

    Sink sink_;
    GameTableOptions options_;
    std::mt19937 rng_;
    Phase phase_ = Phase::Idle;
    std::array<Seat, 3> seats_;
    std::vector<CardInfo> bottom_;
    int rounds_ = 0;
    int64_t lastOwnCoins_ = 0;
    int turn_ = -1;
    int64_t turnStart_ = 0, dealStart_ = 0;
    int asked_ = 0, firstCaller_ = 0, highest_ = 0, highestSeat_ = -1;
    int landlord_ = -1, loots_ = 0, bombs_ = 0, rockets_ = 0, spring_ = 0;
    std::array<int64_t, 3> scores_{};
    std::array<int64_t, 3> robotCoins_{0, 5000, 5000};
    int bottomKind_ = 0, bottomFactor_ = 1;
    CardType last_{};
    std::vector<CardInfo> lastCards_;
    int lastSeat_ = -1;
    bool seeded_ = false;
};
