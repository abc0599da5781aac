/*
 * Turns game events into message bodies, the fixed ones through Numbers and those with text or
 * lists through BodyFields. Both ways end in NW_Mod_SendMsg::EncodeFields, which gets a layout
 * string and a list of fields as decimal text or GBK bytes. The order of the calls that add fields
 * is therefore the order on the wire, and must match what the receiver expects. Lists go out as a
 * one-byte count followed by their items. Nothing is kept between calls.
 */
#include "tools/gamepeer/GameMessages.h"

#include "netclient/NW_Mod_SendMsg.h"
#include "platform/text/TextCodec.h"

#include <cstdlib>

namespace GameMessages {
namespace {

// A growing body: numbers with their widths, in one layout string and one field list.
struct BodyFields {
    // One "type;width;" pair here belongs to one entry in fields. The adding methods below extend
    // both together, and a new one must do the same or every later field shifts.
    std::string pairs;
    std::vector<std::string> fields;

    void Num(int width, int64_t v) {
        pairs += "1;" + std::to_string(width) + ";";
        fields.push_back(std::to_string(v));
    }
    void Text(int width, const std::string& gbk) {
        pairs += "2;" + std::to_string(width) + ";";
        fields.push_back(gbk);
    }
    void CardPair(const CardInfo& c) {
        Num(1, c.Color);
        Num(1, c.Value);
    }
    // The suit lands in the low byte: Value 14 with Color 3 gives 14 × 256 + 3 = 3587, or 03 0E in
    // little-endian order.
    void CardCode(const CardInfo& c) { Num(2, static_cast<int64_t>(c.Value) * 256 + c.Color); }
    void Type(const CardType& t) {
        Num(1, t.CardNum);
        Num(1, t.SeqLen);
        Num(1, t.TypeCode);
        Num(1, t.AttachCode);
        Num(1, t.KeyValue);
    }
    std::string Coded() const {
        std::string out;
        NW_Mod_SendMsg::EncodeFields(pairs, fields, out);
        return out;
    }
};

}  // namespace

// The caller has to give as many pairs as numbers, in the same order; nothing here compares the
// two.
std::string Numbers(const std::string& pairs, const std::vector<int64_t>& numbers) {
    std::vector<std::string> fields;
    for (int64_t n : numbers) fields.push_back(std::to_string(n));
    std::string out;
    NW_Mod_SendMsg::EncodeFields(pairs, fields, out);
    return out;
}

std::string LoginReply(int code) { return Numbers("1;1;", {code}); }

std::string ScoreInfo(int64_t base, int64_t rate) { return Numbers("1;4;1;4;", {base, rate}); }

std::string GoodsList(int32_t cigarettes) { return Numbers("1;1;1;4;1;4;", {1, 1, cigarettes}); }

std::string SeatInfo(uint32_t user, int seat, const std::string& nickname, int64_t score, int64_t coins, int sex) {
    BodyFields b;
    b.Num(4, user);
    b.Num(1, seat);
    b.Text(16, platform::text::Utf8ToGbk(nickname));
    b.Num(4, 0);
    // The score is split into magnitude and sign flag, so -40 goes out as 40 and 1. The coins
    // below have no flag, and a negative amount is sent as 0.
    b.Num(8, std::llabs(score));
    b.Num(1, score < 0 ? 1 : 0);
    b.Num(8, coins < 0 ? 0 : coins);
    b.Num(1, sex);
    return b.Coded();
}

std::string Trusteeship(int seat, bool on) { return Numbers("1;1;1;1;", {seat, on ? 1 : 0}); }

std::string TableSeats(int breakSeconds) { return Numbers("1;4;", {breakSeconds}); }

std::string Deal(int seat, const std::vector<CardInfo>& cards, bool faceUp) {
    BodyFields b;
    b.Num(1, seat);
    b.Num(1, static_cast<int64_t>(cards.size()));
    for (const auto& c : cards) {
        // Hidden cards keep their place as two zero bytes, so the count stays true and the body
        // has the same length either way: 17 cards take 2 + 34 = 36 bytes.
        b.Num(1, faceUp ? c.Color : 0);
        b.Num(1, faceUp ? c.Value : 0);
    }
    return b.Coded();
}

std::string CallTip(int seat, int highest, int seconds) {
    return Numbers("1;1;1;1;1;1;1;1;", {seat, highest, 0, seconds});
}

std::string SeatAnswer(int seat, int answer) { return Numbers("1;1;1;1;", {seat, answer}); }

std::string Landlord(int seat, int shown, int bottomKind, int bottomFactor, const std::vector<CardInfo>& bottom) {
    BodyFields b;
    b.Num(1, seat);
    b.Num(1, shown);
    b.Num(1, bottomKind);
    b.Num(1, bottomFactor);
    b.Num(1, static_cast<int64_t>(bottom.size()));
    for (const auto& c : bottom) b.CardPair(c);
    return b.Coded();
}

std::string TurnTip(int seat, int mode, int reserveSeconds, int stepSeconds) {
    return Numbers("1;1;1;1;1;1;1;1;", {seat, mode, reserveSeconds, stepSeconds});
}

std::string Play(int seat, const CardType& type, const std::vector<CardInfo>& cards) {
    BodyFields b;
    b.Num(1, seat);
    // A pass sends a default CardType whatever the caller gave as type. The five type bytes stay
    // in the body, so the card count after them keeps its position.
    if (cards.empty())
        b.Type(CardType{});
    else
        b.Type(type);
    b.Num(1, static_cast<int64_t>(cards.size()));
    for (const auto& c : cards) b.CardPair(c);
    return b.Coded();
}

std::string LeftCards(int seat, const std::vector<CardInfo>& cards) {
    BodyFields b;
    b.Num(1, seat);
    b.Num(1, static_cast<int64_t>(cards.size()));
    for (const auto& c : cards) b.CardPair(c);
    return b.Coded();
}

std::string Offer(int seat, int seconds) { return Numbers("1;1;1;1;1;1;", {seat, 0, seconds}); }

std::string Result(const Settlement& s) {
    BodyFields b;
    b.Num(1, s.winnerSide);
    b.Num(1, s.extraDouble);
    b.Num(1, s.powerA);
    b.Num(1, s.powerB);
    b.Num(1, s.times);
    b.Num(1, s.extra);
    b.Num(1, s.score);
    b.Num(4, s.rate);
    b.Num(1, s.powerC);
    b.Num(1, static_cast<int64_t>(s.seats.size()));
    for (const auto& e : s.seats) {
        b.Num(1, e.seat);
        // The sign flag comes before the magnitude here, the reverse of SeatInfo: coins of -300 go
        // out as 1, then 300. One seat takes 1 + 1 + 8 + 1 + 1 + 4 = 16 bytes.
        b.Num(1, e.coins < 0 ? 1 : 0);
        b.Num(8, std::llabs(e.coins));
        b.Num(1, e.doubleState);
        b.Num(1, e.score < 0 ? 1 : 0);
        b.Num(4, std::llabs(e.score));
    }
    return b.Coded();
}

// Writes a head common to all states, then a tail chosen by the game state. With three seats and
// 17 own cards the head is 1 + 9 + 1 + 34 + 4 + 2 + 1 = 52 bytes.
std::string RestoreBody(const Restore& r) {
    BodyFields b;
    b.Num(1, static_cast<int64_t>(r.seats.size()));
    for (const auto& s : r.seats) {
        // The card count goes before the seat number, the other way round from the play and deal
        // messages, which start with the seat.
        b.Num(1, s.cards);
        b.Num(1, s.seat);
        b.Num(1, s.trustee ? 1 : 0);
    }
    b.Num(1, static_cast<int64_t>(r.own.size()));
    for (const auto& c : r.own) b.CardCode(c);
    b.Num(4, r.tableMultiple);
    b.Num(2, 0);
    b.Num(1, r.gameState);
    // This lambda and the next append at the moment they are called, so their place within a case
    // decides where the block lands in the body.
    auto doubles = [&] {
        b.Num(1, static_cast<int64_t>(r.doubles.size()));
        for (const auto& [flag, seat] : r.doubles) {
            b.Num(1, flag);
            b.Num(1, seat);
        }
    };
    auto bottom = [&] {
        b.Num(1, r.bottomKind);
        b.Num(1, r.bottomFactor);
        b.Num(1, static_cast<int64_t>(r.bottom.size()));
        for (const auto& c : r.bottom) b.CardCode(c);
    };
    // The state byte just written tells the reader which tail follows, so each case has to keep
    // its own field order and widths.
    switch (r.gameState) {
    case 3:
        b.Num(1, r.ownCallAnswer);
        b.Num(1, r.highest);
        b.Num(4, 0);
        break;
    case 4:
        b.Num(1, r.landlord);
        b.Num(1, r.shown);
        b.Num(1, r.doubleCount);
        b.Num(1, r.ownAnswer);
        b.Num(4, 0);
        break;
    case 5:
        b.Num(1, r.landlord);
        b.Num(1, r.shown);
        b.Num(1, r.doubleCount);
        // The list sits between the double count and the own answer; state 6 has the list too, but
        // no own answer.
        doubles();
        b.Num(1, r.ownAnswer);
        b.Num(4, 0);
        bottom();
        break;
    case 6:
        b.Num(1, r.landlord);
        b.Num(1, r.shown);
        b.Num(1, r.doubleCount);
        doubles();
        b.Num(4, r.bombs);
        b.Num(1, r.rockets);
        b.Num(1, r.turnSeat);
        b.Num(1, r.lastSeat);
        b.Type(r.last);
        b.Num(1, static_cast<int64_t>(r.lastCards.size()));
        for (const auto& c : r.lastCards) b.CardCode(c);
        b.Num(1, r.outMode);
        // Both times take 4 bytes here, while TurnTip sends them in one byte each.
        b.Num(4, r.reserveSeconds);
        b.Num(4, r.stepSeconds);
        bottom();
        break;
    // Other states, such as 2 while dealing, have no tail: the body ends with the state byte.
    default:
        break;
    }
    return b.Coded();
}

}  // namespace GameMessages
