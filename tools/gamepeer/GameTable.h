// The table of the game-server test peer: the own seat 0 beside two robots (1 right, 2 left),
// one round after the other. It deals a seeded shuffle, runs the calls (the highest call makes
// the landlord; when all pass the cards are dealt anew), the loot and double offers by room
// type (1 both, 2 doubling only, 3 neither), the play and the settlement, and sends each step
// to the own seat's client through the sink in the order the client expects. Robots answer
// after a set delay. As a game server, the table answers no for a seat whose call, loot or
// double time runs out, and takes a seat into trusteeship only once the step time and the
// round-time reserve of a play have run out; it then plays for the seat (answering no to every
// call, loot and double) until the seat asks for its turn back. The tests' shortcut
// (trusteeOnAnyTimeOut) takes the seat at its first answer out of time.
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
    int robotSpreadMs = 0;   // up to this much more, varying from turn to turn (the same each run)
    // The tests' shortcut: any own answer out of time takes the seat into trusteeship, and the
    // table answers for it as for a robot. Off, as a game server: see the class comment.
    bool trusteeOnAnyTimeOut = true;
    std::string nickname = "player";
    int sex = 1;             // the own player's (1 male, 2 female), which chooses the face
    uint32_t userId = 1;
    int64_t coins = 10000;
    // A gold room's carry threshold: the least coins carried to the table (all the account's gold
    // when it holds no more), and what a cash-out leaves on it.
    int64_t carryThreshold = 0;
    // The own place in the ranking after the first round; it climbs by 7 a round.
    int32_t firstPlace = 130;
    // After each round the table's extras (RoundExtras): chat, figures, top list, notices. Off,
    // the round ends with its settlement alone, as tests of the round expect.
    bool extras = false;
    // After a round the break request (1,11) gets the table seats with the break and the next
    // round waits for the ready request (1,3), as the break window's continue sends it. Off, the
    // next round follows the table seats at once.
    bool breakWaitsForReady = false;
    // With breakWaitsForReady: the break counts down as a game server's does, the table seats
    // (1,11) with the seconds left once a second, down to 0; then the next round still waits
    // for the ready request.
    bool breakCountdown = false;
};

class GameTable {
public:
    enum class Phase { Idle, Deal, Call, Loot, Double, Play, Over };
    // Gets every message for the own seat's client: (big, small, body).
    using Sink = std::function<void(int big, int small, const std::string& body)>;

    explicit GameTable(Sink sink) : sink_(std::move(sink)) {}
    void SetOptions(const GameTableOptions& o) { options_ = o; }
    const GameTableOptions& Options() const { return options_; }

    // The seats (1,6) x3, then a new round: (1,7), the deal (8,1) x3. A robot short of coins
    // tops them up before (kRobotCoins). A gold room's own seat that holds no coins is dealt
    // nothing (WaitForCoins); false then.
    bool SeatsAndNewRound(int64_t now);
    // After a round: the table seats (1,11), then SeatsAndNewRound. Ignored while a round runs.
    void NextRound(int64_t now);
    // Whether the own seat holds nothing to play a gold room's round with: it could win and not
    // lose.
    bool OwnSeatEmpty() const { return options_.roomType == 1 && options_.coins <= 0; }
    // After a round: the table seats (1,11) with the break, the seats (1,6) after it; false
    // (nothing sent) while a round runs. With breakCountdown the break starts counting at `now`.
    // A round has one break: a second request sends nothing and leaves the count as it runs.
    bool Break(int64_t now = 0);
    // Whether a counted break runs.
    bool BreakRunning() const { return breakLeft_ > 0; }
    // Whether a counted break runs between rounds (its count goes on in Tick).
    bool BreakCounts() const { return BreakRunning() && (phase_ == Phase::Over || phase_ == Phase::Idle); }
    // Stops a counted break (the player left): no round starts by itself.
    void StopBreak() { breakLeft_ = 0; }
    // The three seats (1,6); with the extras each seat's ranking points (1,13) kind 5 follow,
    // the same table score the seat carries, which a gold room's seat panel shows, and once a
    // round is settled the other seats' places (kind 3) and the top list (1,18).
    void Seats();
    // The table seats (1,11) with `seconds` of break left, then the seats.
    void BreakSeats(int seconds);
    // The seats and the restore (8,13) of the running round for a client that came back,
    // followed by the pending offer of a robot seat; false when no round runs.
    bool Restore(int64_t now);

    // The own seat's requests; one that the rules refuse gives the turn again.
    void OwnCall(int score, int64_t now);
    void OwnLoot(int answer, int64_t now);
    void OwnDouble(int answer, int64_t now);
    void OwnPlay(const std::string& body, int64_t now);
    void OwnTrusteeship(int64_t now);
    // The own seat leaves a round in play (1,2): the table takes the seat into trusteeship and
    // plays the round out at once, so that its settlement follows without delay; for the seat it
    // calls, loots and doubles nothing, leads its lowest card and beats no play, so that leaving
    // is as a rule a loss. False when no round runs.
    bool Abandon(int64_t now);

    // The table's extras: the own chat (1,15) echoed to the own seat as seat 0; the ranking list
    // (1,14) in blocks of 15; after each round the robots' phrase and face, every seat's figures
    // (1,13; the score and the ranking points both the table score), the top list (1,18),
    // notices (1,16) of kinds 1, 2 and 3 and a leave state (1,17). The sliding notice (1,16) of
    // kind 6, which rises through the table's middle, greets a sitting once, as its first calls
    // begin: the deal has landed and nothing has been played or shown there yet.
    void OwnChat(const std::string& body);
    void RankingList();
    void RoundExtras();
    // The ranking period (1,9) at `now`: periods of kRankingPeriodSeconds from the clock's 0.
    void RankingTimes(int64_t now);
    static constexpr int kRankingPeriodSeconds = 1800;
    static constexpr int kRankingPrizeUnit = 10000;
    // The report of a round: its cost asked (1,24) and the report (1,23), the switch (1,25).
    // `gold` is the account's gold the cost is paid from; a report is refused (3) before the first
    // deal and (1) a second time in a round. True when the report was taken (the cost is due).
    static constexpr int64_t kReportCost = 100;
    void ReportCost(int64_t gold);
    bool Report(int64_t gold);
    void ReportSwitch();
    // The top-up (kind 1) or cash-out (kind 2) of the carried coins (1,19): a top-up of at most
    // `free` (the account's gold not on the table), a cash-out of at most the seat's coins above
    // the carry threshold. The new coins go out as the own seat's figure (1,13); false when
    // nothing moved.
    bool FillMoney(const std::string& body, int64_t free);
    // Sets the own seat's coins and its score (a new account at the table).
    void SetOwnFigures(int64_t coins, int64_t score);
    int64_t OwnScore() const { return scores_[0]; }
    // The coins a robot sits down with, and tops up to once fewer than a fifth of them are left.
    static constexpr int64_t kRobotCoins = 5000;
    // The message log's line for a gold room's own seat that is dealt nothing: it holds no coins.
    static constexpr const char* kNoCoinsNotice = "您携带的金币已用完，请补仓后再继续游戏！";
    static constexpr int kRankedPlayers = 100;
    static constexpr int kRankTotal = 350;
    // The room's ranking by table score, of kRankTotal players with the table's seats among them
    // (seat -1: another player). The own seat is ranked once a round is settled, at the place
    // the table aims at (firstPlace, climbing by 7 a round) unless robots above it push it down;
    // the other players' points lie around the own score, 37 a place, and the robots stand where
    // their scores fall. The ranking list, the top list and every seat's place are read from it.
    struct RankedPlayer {
        uint32_t userId = 0;
        std::string name;  // UTF-8
        int64_t points = 0;
        int seat = -1;
    };
    std::vector<RankedPlayer> Ranking() const;
    // The seat's place in a ranking (0: not in it).
    static int32_t PlaceOf(const std::vector<RankedPlayer>& ranking, int seat);
    // The own place after the rounds settled so far (0 before the first: not ranked).
    int32_t OwnPlace() const;
    // A user takes the own seat: the rounds the table's notices count start again, and the
    // sitting is greeted at its first calls.
    void NewSitting() {
        sittingRounds_ = 0;
        welcomeDue_ = true;
    }

    // Robots, trustees and time-outs: at most one action per call.
    void Tick(int64_t now);
    // Milliseconds from `now` until Tick has something to do (0: at once), or -1 while the table
    // waits for a request only.
    int64_t DueIn(int64_t now) const;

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
    int32_t AimedPlace() const;
    void TopList(const std::vector<RankedPlayer>& ranking);
    void Welcome();
    std::string SeatName(int seat) const;
    void RefillRobots();
    bool WaitForCoins();
    void CapLosses(std::array<int64_t, 3>& coins) const;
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
    int RobotDelayMs() const;
    void Refuse(int seat, int64_t now);
    int Mode(int seat) const;

    Sink sink_;
    GameTableOptions options_;
    std::mt19937 rng_;
    Phase phase_ = Phase::Idle;
    std::array<Seat, 3> seats_;
    std::vector<CardInfo> bottom_;
    int rounds_ = 0;
    int sittingRounds_ = 0;    // rounds since the user took the seat
    bool welcomeDue_ = false;  // the sitting's welcome not yet sent
    int settled_ = 0;          // rounds settled
    int64_t lastOwnCoins_ = 0;
    int turn_ = -1;
    int64_t turnStart_ = 0, dealStart_ = 0;
    int asked_ = 0, firstCaller_ = 0, highest_ = 0, highestSeat_ = -1;
    int landlord_ = -1, loots_ = 0, bombs_ = 0, rockets_ = 0, spring_ = 0;
    std::array<int64_t, 3> scores_{};
    std::array<int64_t, 3> robotCoins_{0, kRobotCoins, kRobotCoins};
    int bottomKind_ = 0, bottomFactor_ = 1;
    CardType last_{};
    std::vector<CardInfo> lastCards_;
    int lastSeat_ = -1;
    bool seeded_ = false;
    std::array<int64_t, 3> reserveMs_{};  // each seat's round-time reserve left
    int turns_ = 0;                       // turns given so far (the robots' delays vary by it)
    int breakLeft_ = 0;                   // seconds of a counted break left (0: none runs)
    int64_t breakTick_ = 0;
    bool breakTaken_ = false;             // the break after the last round was given
    bool ownLeft_ = false;                // the own seat left the round in play
    int reportedRound_ = 0;               // the round reported last
};
