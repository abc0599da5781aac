#include "tools/gamepeer/GameTable.h"

#include "cardgame/rules/Mod_GameSDK.h"
#include "tools/gamepeer/GameExtraMessages.h"
#include "tools/gamepeer/GameMessages.h"
#include "tools/gamepeer/GameRobot.h"

#include <algorithm>

namespace {

void SortHand(std::vector<CardInfo>& hand) {
    std::sort(hand.begin(), hand.end(), [](const CardInfo& a, const CardInfo& b) {
        return a.Value != b.Value ? a.Value > b.Value : a.Color > b.Color;
    });
}

// The classification of a play (the list itself is left in its order).
CardType TypeOf(const std::vector<CardInfo>& cards) {
    CardList work{};
    const size_t n = std::min<size_t>(cards.size(), kMaxHandCards);
    std::copy(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(n), work.begin());
    return Mod_GameSDK::GetCardType(work, static_cast<int>(n));
}

const char* const kRobotNames[3] = {"", "机器人甲", "机器人乙"};

}  // namespace

int GameTable::BottomKind(const std::vector<CardInfo>& b) {
    if (b.size() != 3) return 0;
    std::vector<int> v;
    for (const auto& c : b) v.push_back(c.Value);
    std::sort(v.begin(), v.end());
    const bool jokers = v[2] >= ValueSmallJoker;
    const bool triple = v[0] == v[2];
    const bool pair = !triple && (v[0] == v[1] || v[1] == v[2]);
    const bool straight = !jokers && v[2] <= ValueAce && v[1] == v[0] + 1 && v[2] == v[1] + 1;
    const bool flush = !jokers && b[0].Color == b[1].Color && b[1].Color == b[2].Color;
    if (triple) return 5;
    if (straight && flush) return 4;
    if (flush) return 3;
    if (straight) return 2;
    if (pair) return 1;
    return 0;
}

int GameTable::BottomFactor(int kind) {
    static const int factors[6] = {1, 2, 3, 3, 4, 4};
    return kind >= 0 && kind <= 5 ? factors[kind] : 1;
}

int64_t GameTable::Multiple() const {
    int64_t m = std::max(highest_, 1);
    m <<= std::min(loots_ + bombs_ + rockets_ + spring_, 20);
    if (bottomFactor_ > 1) m *= bottomFactor_;
    return m;
}

bool GameTable::SeatsAndNewRound(int64_t now) {
    if (WaitForCoins()) return false;
    RefillRobots();
    Seats();
    StartRound(now);
    return true;
}

// A gold room deals no round to an own seat that holds no coins: the table seats (1,11) show the
// break window again, with its top-up and its leave, the break's count as it runs (0 once it
// has run out), and a red line of the message log says why. The next ready request after a
// top-up deals. True when the table waits so.
bool GameTable::WaitForCoins() {
    if (!OwnSeatEmpty()) return false;
    BreakSeats(BreakRunning() ? breakLeft_ : 0);
    Send(1, 16, GameMessages::Notice(2, 0xFFFF0000u, 0, kNoCoinsNotice));
    return true;
}

// A robot left with fewer than a fifth of its coins tops up to them before the next deal, as a
// player would; the seats that follow show it, and with the extras a line of the message log says
// so.
void GameTable::RefillRobots() {
    for (int s = 1; s < 3; ++s) {
        int64_t& coins = robotCoins_[static_cast<size_t>(s)];
        if (coins >= kRobotCoins / 5) continue;
        coins = kRobotCoins;
        if (options_.extras)
            Send(1, 16, GameMessages::Notice(2, 0xFFFF0000u, 0,
                                             SeatName(s) + "补仓至" + std::to_string(kRobotCoins) + "金币"));
    }
}

// A gold room's seat loses no more than the coins it holds: a landlord that cannot pay both
// farmers pays what it holds, shared by their amounts; a farmer pays the winning landlord what it
// holds. The winners get what the losers paid, so the amounts still even out.
void GameTable::CapLosses(std::array<int64_t, 3>& coins) const {
    auto held = [this](int s) { return s == 0 ? options_.coins : robotCoins_[static_cast<size_t>(s)]; };
    const auto l = static_cast<size_t>(landlord_);
    if (coins[l] >= 0) {
        coins[l] = 0;
        for (int s = 0; s < 3; ++s) {
            if (s == landlord_) continue;
            int64_t& c = coins[static_cast<size_t>(s)];
            c = -std::min(-c, std::max<int64_t>(0, held(s)));
            coins[l] -= c;
        }
        return;
    }
    const int64_t owed = -coins[l], paid = std::min(owed, std::max<int64_t>(0, held(landlord_)));
    if (paid == owed) return;
    int64_t left = paid;
    for (int s = 0, farmers = 0; s < 3; ++s) {
        if (s == landlord_) continue;
        int64_t& c = coins[static_cast<size_t>(s)];
        c = ++farmers == 2 ? left : c * paid / owed;
        left -= c;
    }
    coins[l] = -paid;
}

std::string GameTable::SeatName(int seat) const { return seat == 0 ? options_.nickname : kRobotNames[seat]; }

void GameTable::Seats() {
    for (int s = 0; s < 3; ++s) {
        const bool own = s == 0;
        Send(1, 6, GameMessages::SeatInfo(own ? options_.userId : 900000u + static_cast<uint32_t>(s), s,
                                          SeatName(s), scores_[static_cast<size_t>(s)],
                                          own ? options_.coins : robotCoins_[static_cast<size_t>(s)],
                                          own ? options_.sex : s == 2 ? 2 : 1));
    }
    // A gold room's seat panels show the ranking points: the same table score the seats carry.
    if (!options_.extras) return;
    for (int s = 0; s < 3; ++s) Send(1, 13, GameMessages::SeatValue(s, 5, scores_[static_cast<size_t>(s)]));
    // Once a ranking was told, the others' places and the top list follow the seats as well: the
    // table seats (1,11) before them emptied the others' rows of the ranking area and their names,
    // and the top list the client drew again then kept the robots in.
    if (settled_ < 1) return;
    const auto ranking = Ranking();
    for (int s = 1; s < 3; ++s) Send(1, 13, GameMessages::SeatValue(s, 3, PlaceOf(ranking, s)));
    TopList(ranking);
}

void GameTable::NextRound(int64_t now) {
    if (phase_ != Phase::Over && phase_ != Phase::Idle) return;
    if (WaitForCoins()) return;
    Send(1, 11, GameMessages::TableSeats(options_.breakSeconds));
    SeatsAndNewRound(now);
}

// The table seats (1,11) of a break empty the other seats' panels; the players still sit there,
// so their seats follow at once, as they do before a round.
void GameTable::BreakSeats(int seconds) {
    Send(1, 11, GameMessages::TableSeats(seconds));
    Seats();
}

bool GameTable::Break(int64_t now) {
    if (phase_ != Phase::Over && phase_ != Phase::Idle) return false;
    // One break a round: asked again (the result panel's continue, shown anew from the results
    // tab), the break goes on as it counts, neither restarted nor sent again.
    if (breakTaken_) return true;
    breakTaken_ = true;
    BreakSeats(options_.breakSeconds);
    if (options_.breakCountdown && options_.breakSeconds > 0) {
        breakLeft_ = options_.breakSeconds;
        breakTick_ = now;
    }
    return true;
}

void GameTable::StartRound(int64_t now) {
    if (!seeded_) {
        rng_.seed(options_.seed);
        seeded_ = true;
    }
    ++rounds_;
    ++sittingRounds_;
    breakLeft_ = 0;
    breakTaken_ = false;
    ownLeft_ = false;
    reserveMs_.fill(static_cast<int64_t>(options_.reserveSeconds) * 1000);
    std::vector<CardInfo> deck;
    for (int value = 3; value <= 15; ++value)
        for (int color : {1, 2, 4, 8}) {
            CardInfo c;
            c.Color = color;
            c.Value = static_cast<uint8_t>(value);
            deck.push_back(c);
        }
    for (int value : {17, 18}) {
        CardInfo c;
        c.Color = ColorJoker;
        c.Value = static_cast<uint8_t>(value);
        deck.push_back(c);
    }
    // Fisher-Yates on the generator's own numbers: the same seed deals the same cards everywhere.
    for (size_t i = deck.size() - 1; i > 0; --i) std::swap(deck[i], deck[rng_() % (i + 1)]);
    for (int s = 0; s < 3; ++s) {
        Seat& seat = seats_[static_cast<size_t>(s)];
        seat = Seat{};
        seat.hand.assign(deck.begin() + 17 * s, deck.begin() + 17 * (s + 1));
        SortHand(seat.hand);
    }
    bottom_.assign(deck.begin() + 51, deck.end());
    landlord_ = -1;
    loots_ = bombs_ = rockets_ = spring_ = 0;
    highest_ = 0;
    highestSeat_ = -1;
    bottomKind_ = 0;
    bottomFactor_ = 1;
    last_ = CardType{};
    lastCards_.clear();
    lastSeat_ = -1;
    turn_ = -1;
    Send(1, 7, GameMessages::Numbers("1;1;", {0}));
    for (int s = 0; s < 3; ++s) Send(8, 1, GameMessages::Deal(s, seats_[static_cast<size_t>(s)].hand, s == 0));
    phase_ = Phase::Deal;
    dealStart_ = now;
}

void GameTable::BeginCalls(int64_t now) {
    phase_ = Phase::Call;
    asked_ = 0;
    if (options_.extras && welcomeDue_) Welcome();
    firstCaller_ = options_.firstCaller >= 0 && options_.firstCaller <= 2
                       ? options_.firstCaller
                       : static_cast<int>((options_.seed + static_cast<uint32_t>(rounds_) - 1) % 3);
    AskCall(firstCaller_, now);
}

void GameTable::AskCall(int seat, int64_t now) {
    ++turns_;
    turn_ = seat;
    turnStart_ = now;
    Send(8, 2, GameMessages::CallTip(seat, highest_, options_.callSeconds));
}

void GameTable::Called(int seat, int score, int64_t now) {
    Send(8, 3, GameMessages::SeatAnswer(seat, score));
    seats_[static_cast<size_t>(seat)].call = score;
    if (score > highest_) {
        highest_ = score;
        highestSeat_ = seat;
    }
    ++asked_;
    if (score == 3 || asked_ == 3)
        Settle(now);
    else
        AskCall((seat + 1) % 3, now);
}

void GameTable::Settle(int64_t now) {
    if (highestSeat_ < 0) {  // all passed: a new deal
        --rounds_;
        --sittingRounds_;
        StartRound(now);
        return;
    }
    landlord_ = highestSeat_;
    auto& hand = seats_[static_cast<size_t>(landlord_)].hand;
    hand.insert(hand.end(), bottom_.begin(), bottom_.end());
    SortHand(hand);
    bottomKind_ = BottomKind(bottom_);
    bottomFactor_ = BottomFactor(bottomKind_);
    Send(8, 4, GameMessages::Landlord(landlord_, highest_, bottomKind_, bottomFactor_, bottom_));
    AfterLandlord(now);
}

void GameTable::AfterLandlord(int64_t now) {
    asked_ = 0;
    if (options_.roomType == 1) {
        phase_ = Phase::Loot;
        AskLoot((landlord_ + 1) % 3, now);
    } else if (options_.roomType == 2) {
        phase_ = Phase::Double;
        AskDouble((landlord_ + 1) % 3, now);
    } else {
        BeginPlay(now);
    }
}

void GameTable::AskLoot(int seat, int64_t now) {
    ++turns_;
    turn_ = seat;
    turnStart_ = now;
    Send(8, 11, GameMessages::Offer(seat, options_.answerSeconds));
}

void GameTable::Looted(int seat, int answer, int64_t now) {
    Send(8, 9, GameMessages::SeatAnswer(seat, answer));
    seats_[static_cast<size_t>(seat)].loot = answer;
    if (answer == 1) ++loots_;
    if (++asked_ < 2) {
        AskLoot((seat + 1) % 3, now);
        return;
    }
    phase_ = Phase::Double;
    asked_ = 0;
    AskDouble((landlord_ + 1) % 3, now);
}

void GameTable::AskDouble(int seat, int64_t now) {
    ++turns_;
    turn_ = seat;
    turnStart_ = now;
    Send(8, 12, GameMessages::Offer(seat, options_.answerSeconds));
}

void GameTable::Doubled(int seat, int answer, int64_t now) {
    Send(8, 10, GameMessages::SeatAnswer(seat, answer));
    seats_[static_cast<size_t>(seat)].dbl = answer;
    if (++asked_ < 3)
        AskDouble((seat + 1) % 3, now);
    else
        BeginPlay(now);
}

void GameTable::BeginPlay(int64_t now) {
    phase_ = Phase::Play;
    last_ = CardType{};
    lastCards_.clear();
    lastSeat_ = -1;
    GiveTurn(landlord_, now);
}

int GameTable::Mode(int seat) const { return last_.TypeCode == 0 || lastSeat_ == seat ? 1 : 2; }

void GameTable::GiveTurn(int seat, int64_t now) {
    if (lastSeat_ == seat) {  // the others passed: a free lead
        last_ = CardType{};
        lastCards_.clear();
    }
    ++turns_;
    turn_ = seat;
    turnStart_ = now;
    const int reserve = static_cast<int>(reserveMs_[static_cast<size_t>(seat)] / 1000);
    Send(8, 5, GameMessages::TurnTip(seat, Mode(seat), reserve, options_.stepSeconds));
}

bool GameTable::Played(int seat, std::vector<CardInfo> cards, int64_t now) {
    Seat& s = seats_[static_cast<size_t>(seat)];
    // A play after the step time took the rest from the seat's round-time reserve.
    const int64_t over = now - turnStart_ - static_cast<int64_t>(options_.stepSeconds) * 1000;
    if (over > 0) reserveMs_[static_cast<size_t>(seat)] = std::max<int64_t>(0, reserveMs_[static_cast<size_t>(seat)] - over);
    if (cards.empty()) {
        if (Mode(seat) == 1) return false;  // a free lead is no pass
        Send(8, 6, GameMessages::Play(seat, CardType{}, {}));
        GiveTurn((seat + 1) % 3, now);
        return true;
    }
    if (cards.size() > s.hand.size()) return false;
    std::vector<CardInfo> rest = s.hand;
    for (const auto& c : cards) {
        auto it = std::find_if(rest.begin(), rest.end(),
                               [&](const CardInfo& h) { return h.Color == c.Color && h.Value == c.Value; });
        if (it == rest.end()) return false;
        rest.erase(it);
    }
    const CardType type = TypeOf(cards);
    if (type.TypeCode == TypeInvalid) return false;
    if (Mode(seat) == 2 && !Mod_GameSDK::CanBeat(last_, type)) return false;
    s.hand = rest;
    ++s.plays;
    if (type.TypeCode == TypeBomb) ++bombs_;
    if (type.TypeCode == TypeRocket) ++rockets_;
    last_ = type;
    lastCards_ = cards;
    lastSeat_ = seat;
    Send(8, 6, GameMessages::Play(seat, type, cards));
    if (s.hand.empty())
        EndRound(now);
    else
        GiveTurn((seat + 1) % 3, now);
    return true;
}

void GameTable::EndRound(int64_t) {
    phase_ = Phase::Over;
    turn_ = -1;
    ++settled_;
    const bool landlordWon = seats_[static_cast<size_t>(landlord_)].hand.empty();
    int farmerPlays = 0;
    for (int s = 0; s < 3; ++s)
        if (s != landlord_) farmerPlays += seats_[static_cast<size_t>(s)].plays;
    const int landlordPlays = seats_[static_cast<size_t>(landlord_)].plays;
    spring_ = (landlordWon && farmerPlays == 0) || (!landlordWon && landlordPlays == 1) ? 1 : 0;
    const int64_t multiple = Multiple();
    const bool doubling = options_.roomType == 1 || options_.roomType == 2;
    const int landlordFactor = seats_[static_cast<size_t>(landlord_)].dbl == 1 ? 2 : 1;
    GameMessages::Settlement st;
    st.winnerSide = landlordWon ? 1 : 0;
    st.extraDouble = spring_;
    st.powerA = bombs_ + rockets_;
    st.powerB = loots_;
    st.times = bottomFactor_;
    st.score = highest_;
    std::array<int64_t, 3> coins{}, scores{};
    for (int s = 0; s < 3; ++s) {
        if (s == landlord_) continue;
        const int64_t factor = landlordFactor * (seats_[static_cast<size_t>(s)].dbl == 1 ? 2 : 1);
        const int64_t sign = landlordWon ? -1 : 1;
        coins[static_cast<size_t>(s)] = sign * options_.base * multiple * factor;
        scores[static_cast<size_t>(s)] = sign * multiple * factor;
        coins[static_cast<size_t>(landlord_)] -= coins[static_cast<size_t>(s)];
        scores[static_cast<size_t>(landlord_)] -= scores[static_cast<size_t>(s)];
    }
    // A gold room's table score moves with the coins: by what each seat paid or was paid, in
    // units of the base.
    if (options_.roomType == 1) {
        CapLosses(coins);
        if (options_.base > 0)
            for (int s = 0; s < 3; ++s) scores[static_cast<size_t>(s)] = coins[static_cast<size_t>(s)] / options_.base;
    }
    for (int s = 0; s < 3; ++s) {
        const auto i = static_cast<size_t>(s);
        GameMessages::SettlementSeat e;
        e.seat = s;
        e.coins = coins[i];
        e.score = scores[i];
        e.doubleState = doubling ? (seats_[i].dbl == 1 ? 2 : 1) : 0;
        st.seats.push_back(e);
        scores_[i] += scores[i];
        if (s == 0)
            lastOwnCoins_ = coins[i];
        if (s == 0)
            options_.coins = std::max<int64_t>(0, options_.coins + coins[i]);
        else
            robotCoins_[i] = std::max<int64_t>(0, robotCoins_[i] + coins[i]);
    }
    Send(8, 7, GameMessages::Result(st));
    for (int s = 0; s < 3; ++s) Send(8, 8, GameMessages::LeftCards(s, seats_[static_cast<size_t>(s)].hand));
    if (options_.extras) RoundExtras();
}

bool GameTable::Restore(int64_t now) {
    GameMessages::Restore r;
    switch (phase_) {
    case Phase::Deal: r.gameState = 2; break;
    case Phase::Call: r.gameState = 3; break;
    case Phase::Loot: r.gameState = 4; break;
    case Phase::Double: r.gameState = 5; break;
    case Phase::Play: r.gameState = 6; break;
    default: return false;
    }
    Seats();  // the reset after the login emptied the others' panels
    for (int s = 0; s < 3; ++s) {
        const Seat& seat = seats_[static_cast<size_t>(s)];
        r.seats.push_back({s, static_cast<int>(seat.hand.size()), seat.trustee});
    }
    r.own = seats_[0].hand;
    // The own answer of the phase: 0 while the own seat has yet to answer (the client then
    // refuses at once), 1 otherwise.
    const int ownAnswer = turn_ == 0 ? 0 : 1;
    r.ownCallAnswer = ownAnswer;
    r.ownAnswer = ownAnswer;
    r.highest = highest_;
    r.landlord = std::max(landlord_, 0);
    r.shown = highest_;
    r.doubleCount = loots_ + (seats_[0].dbl == 1 ? 1 : 0);
    for (int s = 0; s < 3; ++s)
        if (seats_[static_cast<size_t>(s)].dbl >= 0) r.doubles.push_back({seats_[static_cast<size_t>(s)].dbl == 1 ? 1 : 0, s});
    r.bottomKind = bottomKind_;
    r.bottomFactor = bottomFactor_;
    r.bottom = bottom_;
    if (phase_ == Phase::Play) {
        r.bombs = bombs_;
        r.rockets = rockets_;
        r.turnSeat = turn_;
        r.outMode = Mode(turn_);
        r.lastSeat = r.outMode == 1 || lastSeat_ < 0 ? turn_ : lastSeat_;
        if (r.outMode == 2) {
            r.last = last_;
            r.lastCards = lastCards_;
        }
        r.reserveSeconds = static_cast<int>(std::min<int64_t>(reserveMs_[static_cast<size_t>(turn_)] / 1000, 32));
        const int64_t left = options_.stepSeconds - (now - turnStart_) / 1000;
        r.stepSeconds = static_cast<int>(std::clamp<int64_t>(left, 0, 32));
    }
    Send(8, 13, GameMessages::RestoreBody(r));
    if (turn_ > 0) Resend(now);
    return true;
}

void GameTable::Resend(int64_t) {
    switch (phase_) {
    case Phase::Call: Send(8, 2, GameMessages::CallTip(turn_, highest_, options_.callSeconds)); break;
    case Phase::Loot: Send(8, 11, GameMessages::Offer(turn_, options_.answerSeconds)); break;
    case Phase::Double: Send(8, 12, GameMessages::Offer(turn_, options_.answerSeconds)); break;
    default: break;
    }
}

void GameTable::OwnCall(int score, int64_t now) {
    if (phase_ != Phase::Call || turn_ != 0) return;
    if (score == 0 || (score > highest_ && score <= 3))
        Called(0, score, now);
    else
        AskCall(0, now);
}

void GameTable::OwnLoot(int answer, int64_t now) {
    if (phase_ == Phase::Loot && turn_ == 0) Looted(0, answer == 1 ? 1 : 0, now);
}

void GameTable::OwnDouble(int answer, int64_t now) {
    if (phase_ == Phase::Double && turn_ == 0) Doubled(0, answer == 1 ? 1 : 0, now);
}

void GameTable::OwnPlay(const std::string& body, int64_t now) {
    if (phase_ != Phase::Play || turn_ != 0) return;
    std::vector<CardInfo> cards;
    bool ok = body.size() >= 6;
    const size_t n = ok ? static_cast<uint8_t>(body[5]) : 0;
    ok = ok && n <= kMaxHandCards && body.size() >= 6 + 2 * n;
    for (size_t i = 0; ok && i < n; ++i) {
        CardInfo c;
        c.Color = static_cast<uint8_t>(body[6 + 2 * i]);
        c.Value = static_cast<uint8_t>(body[7 + 2 * i]);
        cards.push_back(c);
    }
    if (!ok || !Played(0, cards, now)) GiveTurn(0, now);  // refused: the turn comes again
}

void GameTable::OwnTrusteeship(int64_t now) {
    Seat& own = seats_[0];
    own.trustee = !own.trustee;
    Send(1, 10, GameMessages::Trusteeship(0, own.trustee));
    if (!own.trustee && turn_ == 0) turnStart_ = now;
}

int GameTable::LimitMs() const {
    switch (phase_) {
    case Phase::Call: return options_.callSeconds * 1000;
    case Phase::Loot:
    case Phase::Double: return options_.answerSeconds * 1000;
    default: return static_cast<int>(options_.stepSeconds * 1000 + (turn_ >= 0 ? reserveMs_[static_cast<size_t>(turn_)] : 0));
    }
}

// The robots think for their delay and up to the spread more, by the turn (the same every run).
int GameTable::RobotDelayMs() const {
    if (options_.robotSpreadMs <= 0) return options_.robotDelayMs;
    const uint32_t mix = static_cast<uint32_t>(turns_) * 2654435761u;
    return options_.robotDelayMs + static_cast<int>((mix >> 8) % static_cast<uint32_t>(options_.robotSpreadMs + 1));
}

// A call, loot or double the seat did not answer: no.
void GameTable::Refuse(int seat, int64_t now) {
    switch (phase_) {
    case Phase::Call: Called(seat, 0, now); break;
    case Phase::Loot: Looted(seat, 0, now); break;
    case Phase::Double: Doubled(seat, 0, now); break;
    default: break;
    }
}

void GameTable::Act(int seat, int64_t now) {
    const auto& hand = seats_[static_cast<size_t>(seat)].hand;
    // A seat that left the round is played out for it at the least: no call, loot or double, a
    // free lead with its lowest card and a pass wherever it must beat.
    if (seat == 0 && ownLeft_) {
        if (phase_ != Phase::Play)
            Refuse(seat, now);
        else
            Played(seat, Mode(seat) == 1 ? std::vector<CardInfo>{hand.back()} : std::vector<CardInfo>{}, now);
        return;
    }
    // The table answers no for a seat it plays for: it takes no risk in the seat's name.
    if (seat == 0 && phase_ != Phase::Play && !options_.trusteeOnAnyTimeOut) {
        Refuse(seat, now);
        return;
    }
    switch (phase_) {
    case Phase::Call: Called(seat, GameRobot::Call(hand, highest_), now); break;
    case Phase::Loot: Looted(seat, GameRobot::Loot(hand), now); break;
    case Phase::Double: Doubled(seat, GameRobot::Double(hand), now); break;
    case Phase::Play: {
        const bool partner = lastSeat_ >= 0 && lastSeat_ != seat && seat != landlord_ && lastSeat_ != landlord_;
        const CardType against = Mode(seat) == 1 ? CardType{} : last_;
        if (!Played(seat, GameRobot::Play(hand, against, partner), now)) Played(seat, {}, now);
        break;
    }
    default: break;
    }
}

void GameTable::Tick(int64_t now) {
    if (BreakCounts()) {
        if (now - breakTick_ < 1000) return;
        breakTick_ += 1000;
        // The break's end shows as a count of 0; a seat that has not said it is ready is dealt
        // no round, the table waits for its ready request (or its leaving).
        BreakSeats(--breakLeft_);
        return;
    }
    if (phase_ == Phase::Deal) {
        if (now - dealStart_ >= options_.dealMs) BeginCalls(now);
        return;
    }
    if (turn_ < 0 || phase_ == Phase::Idle || phase_ == Phase::Over) return;
    const bool robot = turn_ != 0 || seats_[0].trustee;
    if (robot) {
        if (now - turnStart_ >= RobotDelayMs()) Act(turn_, now);
    } else if (now - turnStart_ > LimitMs()) {
        if (phase_ != Phase::Play && !options_.trusteeOnAnyTimeOut) {
            Refuse(0, now);
            return;
        }
        seats_[0].trustee = true;
        Send(1, 10, GameMessages::Trusteeship(0, true));
        Act(0, now);
    }
}

int64_t GameTable::DueIn(int64_t now) const {
    auto left = [now](int64_t at) { return std::max<int64_t>(0, at - now); };
    if (BreakCounts()) return left(breakTick_ + 1000);
    if (phase_ == Phase::Deal) return left(dealStart_ + options_.dealMs);
    if (turn_ < 0 || phase_ == Phase::Idle || phase_ == Phase::Over) return -1;
    if (turn_ != 0 || seats_[0].trustee) return left(turnStart_ + RobotDelayMs());
    return left(turnStart_ + LimitMs() + 1);
}

bool GameTable::Abandon(int64_t now) {
    if (phase_ == Phase::Idle || phase_ == Phase::Over) return false;
    if (!seats_[0].trustee) {
        seats_[0].trustee = true;
        Send(1, 10, GameMessages::Trusteeship(0, true));
    }
    ownLeft_ = true;
    // Every seat acts at once until the round is over (a deal that all pass is dealt anew).
    for (int steps = 0; steps < 5000 && phase_ != Phase::Over; ++steps) {
        if (phase_ == Phase::Deal)
            BeginCalls(now);
        else
            Act(turn_, now);
    }
    return phase_ == Phase::Over;
}
