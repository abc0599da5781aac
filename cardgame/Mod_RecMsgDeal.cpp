// The deal and the bidding: the handlers of (8,1) one seat's dealt cards, (8,2) whose call it
// is, (8,3) a seat's call and (8,4) the landlord with the bottom cards. The game server decides
// everything; the client records it, lays the cards out on the desk and shows whose turn it is.
//
// Every field is read by its own statement under the handler's error trap: a field that is
// missing or does not fit its type is logged and the value it would have replaced stays. A seat
// that cannot be read ends the handler (there is nothing to show it on). A hand never holds
// more than 20 cards: a deal of more is logged and laid out empty, and bottom cards that would
// overflow the landlord's hand are logged and left out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Window.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
using platform::sys::VbError;
constexpr char kDealModule[] = "Mod_RecMsg";

// 您的香烟快用完了,请点击桌面下方购买按钮购买
constexpr char16_t kSmokeReminder[] =
    u"\u60a8\u7684\u9999\u70df\u5feb\u7528\u5b8c\u4e86,\u8bf7\u70b9\u51fb\u684c\u9762\u4e0b\u65b9\u8d2d\u4e70"
    u"\u6309\u94ae\u8d2d\u4e70";
constexpr int32_t kCigaretteGoods = 1;

std::u16string DealField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

bool DealStep(const char* proc, const std::function<void()>& statement) {
    return platform::sys::Trap(proc, kDealModule, statement);
}

// Field `i` as a number of the given width; nothing (logged) when it is missing or does not fit.
std::optional<uint8_t> DealByte(const char* proc, const Fields& msg, size_t i) {
    std::optional<uint8_t> v;
    DealStep(proc, [&] {
        const int16_t n = text::CInt(DealField(msg, i));
        if (n < 0 || n > 255) throw VbError(platform::sys::err::kOverflow, "Overflow");
        v = static_cast<uint8_t>(n);
    });
    return v;
}

std::optional<int32_t> DealLong(const char* proc, const Fields& msg, size_t i) {
    std::optional<int32_t> v;
    DealStep(proc, [&] { v = text::CLng(DealField(msg, i)); });
    return v;
}

// A card list byte: a suit or value beyond a byte fails its statement and leaves the byte 0.
void DealPutByte(const char* proc, std::vector<uint8_t>& list, size_t at, int64_t value) {
    DealStep(proc, [&] {
        if (value < 0 || value > 255) throw VbError(platform::sys::err::kOverflow, "Overflow");
        list.at(at) = static_cast<uint8_t>(value);
    });
}

// A card list of `count` (suit, value) pairs: byte 0 the count, then the pairs, all zero.
std::vector<uint8_t> DealByteList(int count) {
    std::vector<uint8_t> list(static_cast<size_t>(2 * count + 1), 0);
    list[0] = static_cast<uint8_t>(count);
    return list;
}

// The window `form` when it is built.
Mod_Form::FormRecord* DealForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

int16_t DealSeatPanel(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    return seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : seat == 2 ? n.LeftPlayerInfo : 0;
}

void DealInfoLabel(int32_t index, const std::u16string& caption) {
    if (auto* f = DealForm(Mod_CreateForm::FormNames.GameInfo))
        if (f->Labels.Holds(index)) f->Labels(index).Setcaption(caption);
}

void DealHideCallPanel() {
    if (auto* f = DealForm(Mod_CreateForm::FormNames.Call)) f->DxForm().SetVisible(toolkit::kFalse);
}

// The reminder to buy cigarettes: when the own goods list is empty, or its first cigarette entry
// holds 3 or fewer; a list without cigarettes raises none.
void DealSmokeReminder() {
    const auto& props = Mod_Function::MyGoods;
    const int32_t count = Mod_Function::MyGoodsCount;
    bool due = count <= 0;
    for (int32_t i = 1; !due && i <= count && static_cast<size_t>(i) < props.size(); ++i) {
        if (props[static_cast<size_t>(i)].id != kCigaretteGoods) continue;
        due = props[static_cast<size_t>(i)].count <= 3;
        break;
    }
    if (!due) return;
    Mod_Function::AddMsgToShowMessage(0, kSmokeReminder, 2, 0);
    if (auto* f = DealForm(Mod_CreateForm::FormNames.Main))
        if (f->Animations.Holds(11)) f->Animations(11).SetVisible(toolkit::kTrue);
}

// The cigarette controls of the function bar for a new round.
void DealSmokeControls() {
    auto* f = DealForm(Mod_CreateForm::FormNames.Main);
    if (!f) return;
    if (f->Buttons.Holds(9)) {
        f->Buttons(9).SetEnabled(toolkit::kTrue);
        f->Buttons(9).SetState(0);
    }
    if (!f->TextBoxes.Holds(1)) return;
    const int32_t chip = Mod_Game::UserChipSetting;
    const double owned = f->Labels.Holds(9) ? text::Val(f->Labels(9).caption()) : 0;
    f->TextBoxes(1).Settext(chip != 0 && owned >= chip ? text::CStr(int64_t{chip}) : u"1");
}

// Lays a seat's list on the desk; for the own seat the desk's object ids come back in the list.
void DealLayOnDesk(const char* proc, int32_t seat, std::vector<uint8_t>& list) {
    DealStep(proc, [&] {
        GameExports::Need(GameExports::Exports().Card_SetDeskSeatCard, "QL_Card_SetDeskSeatCard")(seat, list.data());
    });
}

void DealReadBackIds(PlayerInfo& own, const std::vector<uint8_t>& list) {
    for (int i = 0; i < own.CardCount && i < kMaxHandCards && static_cast<size_t>(2 + 2 * i) < list.size(); ++i)
        own.Cards[static_cast<size_t>(i)].CardId = list[static_cast<size_t>(1 + 2 * i)] + list[static_cast<size_t>(2 + 2 * i)] * 256;
}

void DealWriteHand(const char* proc, const PlayerInfo& p, std::vector<uint8_t>& list) {
    for (int i = 0; i < p.CardCount && i < kMaxHandCards; ++i) {
        DealPutByte(proc, list, static_cast<size_t>(1 + 2 * i), p.Cards[static_cast<size_t>(i)].Color);
        DealPutByte(proc, list, static_cast<size_t>(2 + 2 * i), p.Cards[static_cast<size_t>(i)].Value);
    }
}

int32_t DealCardCode(const CardInfo& c) { return int32_t{c.Value} * 256 + c.Color; }

}  // namespace

void SendCard(const Fields& msg) {
    if (Probe) Probe("SendCard", msg);
    constexpr char proc[] = "SendCard";
    TableInfo& t = TableRecords::MyTableInfo;
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = RoundRecord::RecordUploaded = 0;
    DealStep(proc, Mod_Function::CleanUpFuPan);

    const auto& names = Mod_CreateForm::FormNames;
    if (auto* f = DealForm(names.TableMatch); f && f->DxForm().Visible()) f->DxForm().SetVisible(toolkit::kFalse);
    if (auto* f = DealForm(names.Result)) f->Buttons(0).SetTag(u"");

    Mod_Game::RocketTime = 0;
    Mod_Game::IsRocket = false;
    Mod_Game::HoldTurnTip = false;
    Mod_Game::IsInGame = true;
    DealStep(proc, DealSmokeControls);

    const auto seatRead = DealByte(proc, msg, 0);
    if (!seatRead || *seatRead > 2) return;
    const int32_t seat = *seatRead;
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];

    // The number of cards: one that cannot be read or is beyond a hand is logged and the seat
    // is dealt no cards.
    int16_t n = 0;
    DealStep(proc, [&] {
        const int16_t read = text::CInt(DealField(msg, 1));
        if (read < 0 || read > kMaxHandCards) throw VbError(platform::sys::err::kSubscript, "Subscript out of range");
        n = read;
    });
    p.CardCount = n;
    p.Cards = CardList{};
    std::vector<uint8_t> list = DealByteList(n);
    if (TableRecords::DealtSeatCount < INT16_MAX) ++TableRecords::DealtSeatCount;

    if (seat == 0) {
        for (int i = 0; i < n; ++i) {
            CardInfo& c = p.Cards[static_cast<size_t>(i)];
            if (const auto v = DealLong(proc, msg, static_cast<size_t>(2 + 2 * i))) c.Color = *v;
            if (const auto v = DealByte(proc, msg, static_cast<size_t>(3 + 2 * i))) c.Value = *v;
            c.DealMark = 3;
        }
        Mod_GameSDK::SortCards(p.Cards, n, 0);
        DealWriteHand(proc, p, list);
        DealStep(proc, DealSmokeReminder);
    }
    DealLayOnDesk(proc, seat, list);
    if (seat == 0) {
        DealReadBackIds(p, list);
        DealStep(proc, Mod_Function::PrintMycard);
    }

    t.TableState = TableStateDealing;
    if (TableRecords::DealtSeatCount == 3)
        DealStep(proc, [] { GameExports::Need(GameExports::Exports().Card_BeginDealCard, "QL_Card_BeginDealCard")(17, 54, 5000); });
}

void CallTip(const Fields& msg) {
    if (Probe) Probe("CallTip", msg);
    constexpr char proc[] = "CallTip";
    const auto& names = Mod_CreateForm::FormNames;
    if (names.SelfInfo <= 0) return;
    TableInfo& t = TableRecords::MyTableInfo;
    if (const auto v = DealByte(proc, msg, 0)) t.CallSeat = *v;
    if (const auto v = DealByte(proc, msg, 1)) t.CallScoreNow = *v;
    t.CallStartTime = static_cast<int32_t>(platform::sys::timeGetTime());
    DealStep(proc, [&] {
        const int64_t ms = int64_t{text::CLng(DealField(msg, 3))} * 1000;
        if (ms < INT32_MIN || ms > INT32_MAX) throw VbError(platform::sys::err::kOverflow, "Overflow");
        t.CallTimeTotal = t.CallTimeLeft = static_cast<int32_t>(ms);
    });
    t.TableState = TableStateBidding;

    for (int32_t seat = 0; seat < kSeatCount; ++seat) DealStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    Mod_EngineOper::NeedFlash = false;
    if (t.CallSeat == 0) {
        Mod_EngineOper::NeedFlash = true;
        Mod_EngineOper::FlashTime = 0;
        Mod_EngineOper::FlashStep = 0;
        Mod_EngineOper::IsForeground = platform::window::GetForegroundWindow() == frmMain::Handle();
        DealStep(proc, Mod_Function::ShowCall);
        DealStep(proc, [] { Mod_Function::CloseStepTimer(0); });
    } else {
        DealHideCallPanel();
        const int32_t seat = t.CallSeat;
        DealStep(proc, [seat] { Mod_Function::ShowStepTimer(seat, 1); });
    }

    if (t.CallSeat > 2) return;
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
        if (auto* f = DealForm(DealSeatPanel(seat)); f && f->Animations.Holds(1))
            f->Animations(1).SetVisible(seat == t.CallSeat ? toolkit::kTrue : toolkit::kFalse);
}

void CallMsg(const Fields& msg) {
    if (Probe) Probe("CallMsg", msg);
    constexpr char proc[] = "CallMsg";
    const auto seatRead = DealByte(proc, msg, 0);
    if (!seatRead || *seatRead > 2) return;
    const int32_t seat = *seatRead;
    const auto call = DealByte(proc, msg, 1);
    if (seat == 0) DealHideCallPanel();
    DealStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });

    // 一分, 二分, 三分, 不叫; any other call has no word and raises no bubble.
    std::u16string said;
    if (call) {
        switch (*call) {
        case 1: said = u"\u4e00\u5206"; break;
        case 2: said = u"\u4e8c\u5206"; break;
        case 3: said = u"\u4e09\u5206"; break;
        case 0: said = u"\u4e0d\u53eb"; break;
        default: break;
        }
        const int16_t score = *call;
        DealStep(proc, [seat, score] { Mod_Function::PlaySoundNew(seat, 2, u"", 0, score, 0, 0, 0, 0, 0); });
    }
    DealStep(proc, [seat, &said] { Mod_Function::ShowBubble(seat, said, 1); });
}

void Landowner(const Fields& msg) {
    if (Probe) Probe("Landowner", msg);
    constexpr char proc[] = "Landowner";
    TableInfo& t = TableRecords::MyTableInfo;
    t.CallSeat = 0;
    t.CallScoreNow = 0;
    t.CallStartTime = 0;
    t.CallTimeLeft = 0;

    const auto landlordRead = DealByte(proc, msg, 0);
    const auto shown = DealByte(proc, msg, 1);
    const auto taskKind = DealByte(proc, msg, 2);
    const auto factor = DealByte(proc, msg, 3);
    const auto countRead = DealByte(proc, msg, 4);
    t.TableState = TableStateLandlordKnown;

    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        t.Players[static_cast<size_t>(seat)].Role = 2;
        RoundRecord::RecordRoles[static_cast<size_t>(seat)] = 2;
        DealStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    }

    if (landlordRead && *landlordRead <= 2) {
        const int32_t landlord = *landlordRead;
        PlayerInfo& lord = t.Players[static_cast<size_t>(landlord)];
        lord.Role = 1;
        RoundRecord::RecordRoles[static_cast<size_t>(landlord)] = 1;
        const int n = countRead.value_or(0);
        if (n > 0) {
            if (taskKind) t.BottomTaskKind = *taskKind;
            if (factor) t.BottomMultiple = *factor;
            DealStep(proc, [] { DealInfoLabel(9, text::CStr(Mod_Function::countMultiple(true))); });

            std::vector<CardInfo> bottom(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                if (const auto v = DealLong(proc, msg, static_cast<size_t>(5 + 2 * i))) bottom[static_cast<size_t>(i)].Color = *v;
                if (const auto v = DealByte(proc, msg, static_cast<size_t>(6 + 2 * i))) bottom[static_cast<size_t>(i)].Value = *v;
            }
            // The landlord's whole new hand; never more than a hand holds.
            const int held = lord.CardCount < 0 ? 0 : lord.CardCount > kMaxHandCards ? kMaxHandCards : lord.CardCount;
            const int added = n < kMaxHandCards - held ? n : kMaxHandCards - held;
            if (added < n)
                DealStep(proc, [] { throw VbError(platform::sys::err::kSubscript, "bottom cards beyond a hand of 20 left out"); });
            std::vector<uint8_t> hand = DealByteList(held + added);

            RoundRecord::RecordBottom = {};
            RoundRecord::RecordBottom.Count = static_cast<uint8_t>(n);
            for (int i = 0; i < n && i < 3; ++i)
                RoundRecord::RecordBottom.Cards[static_cast<size_t>(i)] = DealCardCode(bottom[static_cast<size_t>(i)]);

            Mod_GameSDK::SortByValue(bottom, n, 0);
            DealStep(proc, [&] { Mod_Function::ShowLittleCard(landlord, bottom, static_cast<uint8_t>(n)); });
            std::vector<uint8_t> faceUp = DealByteList(n);
            for (int i = 0; i < n; ++i) {
                DealPutByte(proc, faceUp, static_cast<size_t>(1 + 2 * i), bottom[static_cast<size_t>(i)].Color);
                DealPutByte(proc, faceUp, static_cast<size_t>(2 + 2 * i), bottom[static_cast<size_t>(i)].Value);
            }
            DealStep(proc, [&] {
                GameExports::Need(GameExports::Exports().Card_ShowFinalCard, "QL_Card_ShowFinalCard")(faceUp.data());
            });
            Mod_EngineOper::FinalCardTime = platform::sys::timeGetTime();

            if (landlord == 0) {
                for (int i = 0; i < added; ++i) {
                    CardInfo& c = lord.Cards[static_cast<size_t>(held + i)];
                    c = CardInfo{};
                    c.Color = bottom[static_cast<size_t>(i)].Color;
                    c.Value = bottom[static_cast<size_t>(i)].Value;
                    c.DealMark = 3;
                }
                lord.CardCount = static_cast<int16_t>(held + added);
                Mod_GameSDK::SortCards(lord.Cards, lord.CardCount, 0);
                DealWriteHand(proc, lord, hand);
            } else {
                lord.CardCount = static_cast<int16_t>(held + added);
            }
            DealLayOnDesk(proc, landlord, hand);
            DealStep(proc, Mod_Function::ResetMyCard);
            if (landlord == 0) {
                DealReadBackIds(lord, hand);
                DealStep(proc, Mod_Function::PrintMycard);
            }

            RoundRecord::RecordHands = {};
            RoundRecord::RecordPlays.clear();
            RoundRecord::RecordPlayCount = 0;
            RoundRecord::RecordHand& own = RoundRecord::RecordHands[0];
            const PlayerInfo& me = t.Players[0];
            own.Count = me.CardCount;
            own.Seat = 0;
            for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i)
                own.Cards[static_cast<size_t>(i)] = DealCardCode(me.Cards[static_cast<size_t>(i)]);
        }
        if (shown) DealInfoLabel(5, text::CStr(int64_t{*shown}));
    }

    for (int32_t seat = 0; seat < kSeatCount; ++seat) DealStep(proc, [seat] { Mod_Function::ShowPlayerInfo(seat); });
}

}  // namespace Mod_RecMsg
