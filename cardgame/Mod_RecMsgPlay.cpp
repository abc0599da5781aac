// The playing phase: the handlers of (8,5) whose turn it is and (8,6) a seat's play or pass.
// The game server decides whose turn it is, whether the seat leads freely or must beat the last
// play, and echoes every play (the own ones too); the client records the play to beat, shows
// the plays on the card desk, keeps the last circuit for the last-round window, offers the own
// seat the operation bar with its hints ready and keeps the round record.
//
// Every field is read by its own statement under the handler's error trap: a field that is
// missing or does not fit a byte is logged and the value it would have replaced stays. The
// times are whole seconds of a byte, so their milliseconds always fit. The own play's echo is
// applied only when every played card is found in the own hand (each hand card once): else
// nothing is shown, the hand stays as it is and the mismatch is logged.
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
#include "cardgame/rules/Mod_Prompt.h"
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
constexpr char kPlayModule[] = "Mod_RecMsg";

bool PlayStep(const char* proc, const std::function<void()>& statement) {
    return platform::sys::Trap(proc, kPlayModule, statement);
}

std::optional<uint8_t> PlayByte(const char* proc, const Fields& msg, size_t i) {
    std::optional<uint8_t> v;
    PlayStep(proc, [&] {
        const int16_t n = text::CInt(i < msg.size() ? msg[i] : std::u16string());
        if (n < 0 || n > 255) throw VbError(platform::sys::err::kOverflow, "Overflow");
        v = static_cast<uint8_t>(n);
    });
    return v;
}

std::optional<int16_t> PlayInteger(const char* proc, const Fields& msg, size_t i) {
    std::optional<int16_t> v;
    PlayStep(proc, [&] { v = text::CInt(i < msg.size() ? msg[i] : std::u16string()); });
    return v;
}

Mod_Form::FormRecord* PlayForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

int16_t PlaySeatPanel(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    return seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : seat == 2 ? n.LeftPlayerInfo : 0;
}

void PlayTurnMarkers(int32_t seat) {
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    for (int32_t s = 0; s < kSeatCount; ++s)
        if (auto* f = PlayForm(PlaySeatPanel(s)); f && f->Animations.Holds(1))
            f->Animations(1).SetVisible(s == seat ? toolkit::kTrue : toolkit::kFalse);
}

void PlayButton(Mod_Form::FormRecord& f, int32_t i, int32_t state, int16_t enabled) {
    if (!f.Buttons.Holds(i)) return;
    auto& b = f.Buttons(i);
    b.SetState(state);
    b.SetEnabled(enabled);
    b.SetVisible(toolkit::kTrue);
}

void ClearShown(const char* proc, int32_t seat) {
    PlayStep(proc, [seat] { GameExports::Need(GameExports::Exports().Card_ClearShowOutCard, "QL_Card_ClearShowOutCard")(seat); });
}


// The operation bar made ready for a play: tag "出牌", the three buttons from their skins.
void PlayOperateBar(const PlayerInfo& me) {
    auto* f = PlayForm(Mod_CreateForm::FormNames.Operate);
    if (!f) return;
    f->DxForm().SetVisible(me.IsTrusteeship != 0 ? toolkit::kFalse : toolkit::kTrue);
    f->DxForm().SetTag(u"\u51fa\u724c");  // 出牌
    const char16_t* skins[3] = {u"\u51fa\u724c", u"\u63d0\u793a", u"\u8fc7"};  // 出牌, 提示, 过
    for (int32_t i = 1; i <= 3; ++i) {
        if (!f->Buttons.Holds(i)) continue;
        auto& b = f->Buttons(i);
        b.Setcaption(u" ");
        PlayStep("TurnTip", [&b, &skins, i] { b.CreateFromSkin(u"tolmar", skins[i - 1]); });
    }
    if (me.OutMode == 1) {
        PlayButton(*f, 1, 0, toolkit::kTrue);
        PlayButton(*f, 2, 1, toolkit::kFalse);
        PlayButton(*f, 3, 1, toolkit::kFalse);
    } else if (me.OutMode == 2) {
        for (int32_t i = 1; i <= 3; ++i) PlayButton(*f, i, 0, toolkit::kTrue);
    }
}

// The hint work list from the whole own hand, searched against the last play.
void PlayPromptsFromHand(PlayerInfo& me) {
    for (int i = 0; i < kMaxHandCards; ++i) {
        me.PromptCards[static_cast<size_t>(i)] = me.Cards[static_cast<size_t>(i)];
        me.PromptCards[static_cast<size_t>(i)].Index = static_cast<int16_t>(i);
    }
    Mod_Prompt::SetPromptFromSelection(0);
    me.PromptCount = me.CardCount;
    Mod_Prompt::FindPrompts(TableRecords::MyTableInfo.LastCardType, me.PromptCards, me.PromptCount);
}

bool AnyOwnRaised() {
    const PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i)
        if (me.Cards[static_cast<size_t>(i)].IsUp != 0) return true;
    return false;
}

// Value * 256 + Color, wrapping like the 32-bit record field for a colour no card has.
int32_t PlayCode(const CardInfo& c) {
    return static_cast<int32_t>(static_cast<uint32_t>(c.Value) * 256u + static_cast<uint32_t>(c.Color));
}

}  // namespace

// The function bar "游戏操作1" shown for the playing phase with its buttons ready.
void PlayFunctionBar() {
    auto* f = PlayForm(Mod_CreateForm::FormNames.Trusteeship);
    if (!f || f->DxForm().Visible()) return;
    f->DxForm().SetVisible(toolkit::kTrue);
    for (int32_t i = 1; i <= 3; ++i) PlayButton(*f, i, 0, toolkit::kTrue);
    if (RoundRecord::ReportEnabled != 0) PlayButton(*f, 4, 0, toolkit::kTrue);
    if (RoundRecord::ReportMade != 0) PlayButton(*f, 4, 1, toolkit::kFalse);
}

void TurnTip(const Fields& msg) {
    if (Probe) Probe("TurnTip", msg);
    constexpr char proc[] = "TurnTip";
    TableInfo& t = TableRecords::MyTableInfo;
    const auto seatRead = PlayByte(proc, msg, 0);
    const auto mode = PlayByte(proc, msg, 1);
    const auto reserve = PlayByte(proc, msg, 2);
    const auto step = PlayByte(proc, msg, 3);
    for (int32_t s = 0; s < kSeatCount; ++s) PlayStep(proc, [s] { Mod_Function::CloseStepTimer(s); });
    Mod_EngineOper::NeedFlash = false;
    PlayStep(proc, PlayFunctionBar);
    if (!seatRead || *seatRead > 2) return;
    const int32_t seat = *seatRead;
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];

    const int32_t now = static_cast<int32_t>(platform::sys::timeGetTime());
    if (mode) p.OutMode = *mode;
    if (reserve) {
        p.GameTimeTotal = p.GameTimeLeft = int32_t{*reserve} * 1000;
        p.GameTimeStart = now;
    }
    if (step) {
        p.StepTimeTotal = p.StepTimeLeft = int32_t{*step} * 1000;
        p.StepTimeStart = now;
    }
    t.TurnSeat = seat;

    if (t.LeadSeat == seat) {
        // Back at the seat that led: the circuit becomes the last round.
        for (PlayerInfo& q : t.Players) {
            q.LastOutCards = CardList{};
            q.LastOutCount = q.OutCount < 0 ? 0 : q.OutCount > kMaxHandCards ? kMaxHandCards : q.OutCount;
            for (int i = 0; i < q.LastOutCount; ++i) {
                q.LastOutCards[static_cast<size_t>(i)].Color = q.OutCards[static_cast<size_t>(i)].Color;
                q.LastOutCards[static_cast<size_t>(i)].Value = q.OutCards[static_cast<size_t>(i)].Value;
            }
        }
        if (auto* f = PlayForm(Mod_CreateForm::FormNames.LastRound); f && f->DxForm().Visible())
            PlayStep(proc, Mod_Function::ShowLastCard);
    }
    if (p.OutMode == 1) t.LeadSeat = seat;
    PlayStep(proc, [seat] { Mod_Function::ShowStepTimer(seat, 2); });

    if (p.OutMode == 1)
        for (int32_t s = 0; s < kSeatCount; ++s) ClearShown(proc, s);
    else if (p.OutMode == 2)
        ClearShown(proc, seat);

    if (seat != 0) {
        if (auto* f = PlayForm(Mod_CreateForm::FormNames.Operate)) f->DxForm().SetVisible(toolkit::kFalse);
        PlayTurnMarkers(seat);
        if (AnyOwnRaised()) {
            TableRecords::bMyCardUp = -1;
            TableRecords::HoverCardIndex = -1;
        } else {
            TableRecords::bMyCardUp = 0;
        }
        return;
    }

    Mod_EngineOper::NeedFlash = true;
    Mod_EngineOper::FlashTime = 0;
    Mod_EngineOper::FlashStep = 0;
    PlayStep(proc, [] { Mod_EngineOper::IsForeground = platform::window::GetForegroundWindow() == frmMain::Handle(); });
    PlayStep(proc, [&p] { PlayOperateBar(p); });
    if (p.OutMode == 2) PlayStep(proc, [&p] { PlayPromptsFromHand(p); });
    PlayTurnMarkers(0);

    TableRecords::bMyCardUp = -1;
    if (TableRecords::HoverCardIndex >= 0 && TableRecords::HoverCardIndex < kMaxHandCards) {
        const uint8_t list[2] = {1, static_cast<uint8_t>(TableRecords::HoverCardIndex)};
        PlayStep(proc, [&list] { GameExports::Need(GameExports::Exports().Card_PutDownCard, "QL_Card_PutDownCard")(0, list); });
        TableRecords::HoverCardIndex = -1;
    }
}

void DoCard(const Fields& msg) {
    if (Probe) Probe("DoCard", msg);
    constexpr char proc[] = "DoCard";
    TableInfo& t = TableRecords::MyTableInfo;
    const auto seatRead = PlayByte(proc, msg, 0);
    if (!seatRead || *seatRead > 2) return;
    const int32_t seat = *seatRead;
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
    PlayStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    const uint8_t announced = PlayByte(proc, msg, 6).value_or(0);
    // A play of more than a hand: the cards beyond the twentieth are not kept.
    const int n = announced > kMaxHandCards ? kMaxHandCards : announced;
    if (announced > kMaxHandCards)
        PlayStep(proc, [] { throw VbError(platform::sys::err::kSubscript, "a play of more than 20 cards cut to 20"); });

    if (seat == 0) PlayStep(proc, Mod_Function::ResetMyCard);
    else p.CardCount = static_cast<int16_t>(p.CardCount > n ? p.CardCount - n : 0);

    p.OutCount = static_cast<int16_t>(n);
    p.OutCards = CardList{};
    for (int i = 0; i < n; ++i) {
        CardInfo& c = p.OutCards[static_cast<size_t>(i)];
        PlayStep(proc, [&] { c.Color = text::CLng(static_cast<size_t>(7 + 2 * i) < msg.size() ? msg[static_cast<size_t>(7 + 2 * i)] : u""); });
        if (const auto v = PlayByte(proc, msg, static_cast<size_t>(8 + 2 * i))) c.Value = *v;
    }
    Mod_GameSDK::SortByGroup(p.OutCards, n, 0);

    // The own play by hand index (each hand card matched once), another seat's by value.
    std::vector<uint8_t> indexList(static_cast<size_t>(n) + 1, 0), byteList(static_cast<size_t>(2 * n) + 1, 0);
    indexList[0] = static_cast<uint8_t>(n);
    byteList[0] = static_cast<uint8_t>(n);
    bool allFound = true;
    if (seat == 0) {
        const PlayerInfo& me = t.Players[0];
        std::vector<bool> used(kMaxHandCards, false);
        for (int i = 0; i < n; ++i) {
            const CardInfo& c = p.OutCards[static_cast<size_t>(i)];
            int found = -1;
            for (int h = 0; h < me.CardCount && h < kMaxHandCards && found < 0; ++h)
                if (!used[static_cast<size_t>(h)] && me.Cards[static_cast<size_t>(h)].Color == c.Color &&
                    me.Cards[static_cast<size_t>(h)].Value == c.Value)
                    found = h;
            if (found < 0) {
                allFound = false;
                continue;
            }
            used[static_cast<size_t>(found)] = true;
            indexList[static_cast<size_t>(i) + 1] = static_cast<uint8_t>(found);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const CardInfo& c = p.OutCards[static_cast<size_t>(i)];
            byteList[static_cast<size_t>(1 + 2 * i)] = static_cast<uint8_t>(c.Color);
            byteList[static_cast<size_t>(2 + 2 * i)] = c.Value;
        }
    }

    if (n == 0) {
        if (seat == 0) {
            if (auto* f = PlayForm(Mod_CreateForm::FormNames.Operate)) f->DxForm().SetVisible(toolkit::kFalse);
            PlayStep(proc, Mod_Function::ResetMyCard);
        }
        ClearShown(proc, seat);
        PlayStep(proc, [seat] { Mod_Function::ShowBubble(seat, u"\u8fc7", 1); });  // 过
        PlayStep(proc, [seat] { Mod_Function::PlaySoundNew(seat, 2, u"\u4e0d\u8981", 0, -1, 0, 0, 0, 0, 0); });  // 不要
        return;
    }

    t.LastSeat = seat;
    CardType type = t.LastCardType;
    int16_t* parts[5] = {&type.CardNum, &type.SeqLen, &type.TypeCode, &type.AttachCode, &type.KeyValue};
    for (size_t k = 0; k < 5; ++k)
        if (const auto v = PlayInteger(proc, msg, k + 1)) *parts[k] = *v;
    t.LastCardType = type;

    Mod_Game::RocketTime = 0;
    Mod_Game::IsRocket = false;
    Mod_Game::HoldTurnTip = false;
    if (type.TypeCode == TypeRocket) {
        Mod_Game::RocketTime = platform::sys::timeGetTime();
        if (Mod_Game::RocketTime == 0) Mod_Game::RocketTime = 1;
        Mod_Game::IsRocket = true;
    }

    if (seat == 0) {
        if (auto* f = PlayForm(Mod_CreateForm::FormNames.Operate);
            f && f->DxForm().Tag() == u"\u51fa\u724c" && f->DxForm().Visible())
            f->DxForm().SetVisible(toolkit::kFalse);
        if (allFound) {
            PlayStep(proc, [&indexList] {
                GameExports::Need(GameExports::Exports().Card_ShowCardOutByIndex, "QL_Card_ShowCardOutByIndex")(0, indexList.data());
            });
            Mod_Function::DeleteCardByIndex(indexList);
        } else {
            PlayStep(proc, [] { throw VbError(platform::sys::err::kSubscript, "the own play's echo holds cards the hand lacks"); });
        }
        PlayStep(proc, Mod_Function::PrintMycard);
    } else {
        PlayStep(proc, [seat, &byteList] {
            GameExports::Need(GameExports::Exports().Card_ShowCardOutByValue, "QL_Card_ShowCardOutByValue")(seat, byteList.data(), -1);
        });
    }

    PlayStep(proc, [seat] { Mod_Function::PlayCardAnimation(seat); });
    PlayStep(proc, [seat, type] {
        Mod_Function::PlaySoundNew(seat, 2, u"", 0, -1, type.TypeCode, type.AttachCode, type.KeyValue, 0, 0);
    });
    if (p.CardCount == 1 || p.CardCount == 2) PlayStep(proc, [seat] { Mod_Function::SetPlayerAlarm(seat, 1); });

    RoundRecord::RecordPlay r;
    r.TypeCode = type.TypeCode;
    r.AttachCode = type.AttachCode;
    r.Count = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) r.Cards[static_cast<size_t>(i)] = PlayCode(p.OutCards[static_cast<size_t>(i)]);
    r.Seat = static_cast<uint8_t>(seat);
    if (seat == 1 || seat == 2) {
        RoundRecord::RecordHand& h = RoundRecord::RecordHands[static_cast<size_t>(seat)];
        for (int i = 0; i < n && h.Count >= 0 && h.Count < 20; ++i) h.Cards[static_cast<size_t>(h.Count++)] = r.Cards[static_cast<size_t>(i)];
        h.Seat = static_cast<uint8_t>(seat);
    }
    if (RoundRecord::RecordPlayCount < 255) {
        RoundRecord::RecordPlays.push_back(r);
        ++RoundRecord::RecordPlayCount;
    }
}

}  // namespace Mod_RecMsg
