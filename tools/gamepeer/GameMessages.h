// The bodies of the game server's messages, coded field by field with the receive layouts the
// game client decodes them with. Cards go out as (suit, value) byte pairs; in the restore a card
// is a 16-bit code whose low byte is the suit.
#pragma once

#include "cardgame/rules/CardInfo.h"
#include "cardgame/rules/CardType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameMessages {

// Numbers coded by (type;size) pairs of "1;<width>;" (each number in its width, little-endian).
std::string Numbers(const std::string& pairs, const std::vector<int64_t>& numbers);

// (1,1) the login reply.
std::string LoginReply(int code);
// (3,1): the own goods, here the cigarettes (goods 1) alone.
std::string GoodsList(int32_t cigarettes);
// (1,4) the own score line: the room's base (the result panel's 底分) and the points rate in percent.
std::string ScoreInfo(int64_t base, int64_t rate);
// (1,6) one seat's player: user id, seat, nickname (UTF-8, sent as GBK in 16 bytes), score, coins, sex.
std::string SeatInfo(uint32_t user, int seat, const std::string& nickname, int64_t score, int64_t coins, int sex);
// (1,10) a seat's trusteeship.
std::string Trusteeship(int seat, bool on);
// (1,11) the table seats refresh with the break in seconds.
std::string TableSeats(int breakSeconds);
// (8,1) a seat's dealt cards; the other seats' cards go out as backs (zeros).
std::string Deal(int seat, const std::vector<CardInfo>& cards, bool faceUp);
// (8,2) whose call it is.
std::string CallTip(int seat, int highest, int seconds);
// (8,3) a seat's call; (8,9) a loot answer; (8,10) a double answer.
std::string SeatAnswer(int seat, int answer);
// (8,4) the landlord with the bottom cards.
std::string Landlord(int seat, int shown, int bottomKind, int bottomFactor, const std::vector<CardInfo>& bottom);
// (8,5) whose turn to play: mode 1 free lead, 2 must beat.
std::string TurnTip(int seat, int mode, int reserveSeconds, int stepSeconds);
// (8,6) a seat's play (no cards: a pass).
std::string Play(int seat, const CardType& type, const std::vector<CardInfo>& cards);
// (8,8) the cards left in a hand.
std::string LeftCards(int seat, const std::vector<CardInfo>& cards);
// (8,11) the loot offer, (8,12) the double offer.
std::string Offer(int seat, int seconds);

// (8,7) the settlement.
struct SettlementSeat {
    int seat = 0;
    int64_t coins = 0;  // signed
    int doubleState = 0;
    int64_t score = 0;  // signed
};
// The table fills the head as the sample's result panel captions it: extraDouble the spring
// (春天, the doubling the client adds at the end), powerA the bombs and rockets (炸弹), powerB
// the loots (抢地主), each a power of 2; times the bottom-card factor (底牌), score the call
// (叫分); powerC (其他) stays 0, no other doubling being played.
struct Settlement {
    int winnerSide = 0;  // 1 the landlord won
    int extraDouble = 0, powerA = 0, powerB = 0, times = 0, extra = 0, score = 0;
    int64_t rate = 0;
    int powerC = 0;
    std::vector<SettlementSeat> seats;
};
std::string Result(const Settlement& s);

// (8,13) the restore of a running round.
struct RestoreSeat {
    int seat = 0, cards = 0;
    bool trustee = false;
};
struct Restore {
    std::vector<RestoreSeat> seats;
    std::vector<CardInfo> own;
    int64_t tableMultiple = 1;
    int gameState = 2;  // 2 dealing, 3 calling, 4 looting, 5 doubling, 6 playing
    // Calling
    int ownCallAnswer = 1, highest = 0;
    // Looting, doubling, playing
    int landlord = 0, shown = 0, doubleCount = 0, ownAnswer = 1;
    std::vector<std::pair<int, int>> doubles;  // (doubled flag, seat)
    int bottomKind = 0, bottomFactor = 0;
    std::vector<CardInfo> bottom;
    // Playing
    int bombs = 0, rockets = 0, turnSeat = 0, lastSeat = 0;
    CardType last;
    std::vector<CardInfo> lastCards;
    int outMode = 1, reserveSeconds = 0, stepSeconds = 0;
};
std::string RestoreBody(const Restore& r);

}  // namespace GameMessages
