// Trusteeship (the server playing for a seat) and the second operation bar "游戏操作1": the
// trusteeship message (1,10) and the state it sets on a seat (for the own seat the play bar
// hidden and the looping overlay "托管显示" shown), and the bar's buttons: trusteeship, the last
// round, the hand's sort order and the report cost.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace {

namespace text = platform::text;
constexpr char kTrusteeModule[] = "Mod_Function";

// The form with that index, or null when it is not built or the index is past the table, so
// callers test the pointer instead of the index.
Mod_Form::FormRecord* TrusteeForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// Runs one statement under its own trap, so that an error in it does not keep the following steps
// from running.
void TrusteeStep(const char* proc, const std::function<void()>& statement) { platform::sys::Trap(proc, kTrusteeModule, statement); }

void ShowBarButton1(int16_t shown) {
    if (auto* f = TrusteeForm(Mod_CreateForm::FormNames.Trusteeship); f && f->Buttons.Holds(1)) f->Buttons(1).SetVisible(shown);
}

void ShowOperateBar(int16_t shown) {
    if (auto* f = TrusteeForm(Mod_CreateForm::FormNames.Operate)) f->DxForm().SetVisible(shown);
}

}  // namespace

namespace Mod_Function {

// Sets a seat's trusteeship, where -1 means on and any other state is handled as off. Other seats
// only get the flag and the SetPlayerState call; the own seat also has its bars, cards and overlay
// switched. The Trusteeship message handler calls it with -1 or 0.
void SetTrusteeship(int32_t seat, int16_t state) {
    if (CallProbe) CallProbe("SetTrusteeship", {text::CStr(int64_t{seat}), text::CStr(int64_t{state})});
    Mod_Game::LogTrace(u"SetTrusteeship", u"tmpid =" + text::CStr(int64_t{seat}) + u" tmpstate =" + text::CStr(int64_t{state}));
    if (seat < 0 || seat >= kSeatCount) return;
    TableInfo& t = TableRecords::MyTableInfo;
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
    p.IsTrusteeship = state;
    if (seat == 0) {
        auto& n = Mod_CreateForm::FormNames;
        // Built on first use, even when the state is off. n is a reference, so the next line
        // already sees the index the creation stored.
        if (n.TrusteeshipShow <= 0) Mod_CreateForm::Create_TrusteeshipShow();
        auto* overlay = TrusteeForm(n.TrusteeshipShow);
        if (state == -1) {
            ShowBarButton1(toolkit::kFalse);
            ShowOperateBar(toolkit::kFalse);
            // The hand is reset once if at least one card is raised, not once per raised card.
            bool raised = false;
            for (const CardInfo& c : p.Cards) raised = raised || c.IsUp == -1;
            if (raised) TrusteeStep("SetTrusteeship", ResetMyCard);
            // Goes through the whole card array, not just CardCount entries. Each call has its own
            // trap, so a card that fails does not stop the others.
            for (const CardInfo& c : p.Cards) {
                const int32_t id = c.CardId;
                TrusteeStep("SetTrusteeship", [id] {
                    GameExports::Need(GameExports::Exports().SetPlayerStone, "QL_SetPlayerStone")(id, 0, 0, 1, 0, 0);
                });
            }
            if (overlay) {
                overlay->DxForm().Setcanmove(toolkit::kFalse);
                if (overlay->Animations.Holds(1)) {
                    auto& a = overlay->Animations(1);
                    // Only the start is trapped: the overlay is still made visible and set to loop
                    // if starting it fails.
                    TrusteeStep("SetTrusteeship", [&a] { a.StartAnimation(1); });
                    a.SetVisible(toolkit::kTrue);
                    a.SetIsLoop(toolkit::kTrue);
                }
                overlay->DxForm().SetVisible(toolkit::kTrue);
            }
        } else {
            ShowBarButton1(toolkit::kTrue);
            // Leaving trusteeship brings the play bar back only when it is the own turn and cards
            // are left; otherwise it stays as it is until something else shows it.
            if (t.TurnSeat == 0 && p.CardCount > 0) ShowOperateBar(toolkit::kTrue);
            if (overlay) {
                if (overlay->Animations.Holds(1)) overlay->Animations(1).SetVisible(toolkit::kFalse);
                overlay->DxForm().SetVisible(toolkit::kFalse);
            }
        }
    }
    // Runs for all three seats, after the flag has been set.
    TrusteeStep("SetTrusteeship", [seat] { SetPlayerState(seat, 0); });
}

void Trusteeship_ButtonClick(int16_t bindex) {
    Mod_Game::LogTrace(u"Trusteeship_ButtonClick", u"bindex =" + text::CStr(int64_t{bindex}));
    TableInfo& t = TableRecords::MyTableInfo;
    PlayerInfo& me = t.Players[0];
    auto& n = Mod_CreateForm::FormNames;
    switch (bindex) {
    case 1:
        // Only sends the request, and only with cards in hand; the flag and the bars change in
        // SetTrusteeship when the server's message arrives.
        if (me.CardCount > 0) SendMsg().SendTrusteeship(0);
        break;
    case 2: {
        if (n.LastRound <= 0) Mod_CreateForm::Create_LastRound();
        auto* f = TrusteeForm(n.LastRound);
        if (!f) break;
        // The button toggles: a visible window is just hidden, a hidden one is filled by
        // ShowLastCard before it appears, so that it does not show an older round.
        if (f->DxForm().Visible()) {
            f->DxForm().SetVisible(toolkit::kFalse);
            break;
        }
        ShowLastCard();
        f->DxForm().SetVisible(toolkit::kTrue);
        Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.LastRound});
        break;
    }
    case 3: {
        ResetMyCard();
        // Mode 1 becomes 2 and any other value becomes 1. The switch stands before SortCards,
        // which is not handed the mode as an argument.
        TableRecords::HandSortMode = TableRecords::HandSortMode == 1 ? 2 : 1;
        // Limited to 0 up to kMaxHandCards, because it sizes the list and indexes Cards below.
        const int count = me.CardCount < 0 ? 0 : me.CardCount > kMaxHandCards ? kMaxHandCards : me.CardCount;
        Mod_GameSDK::SortCards(me.Cards, count, 0);
        // One count byte, then colour and value for each card: two cards take 5 bytes, the second
        // one at offsets 3 and 4.
        std::vector<uint8_t> list(static_cast<size_t>(2 * count + 1), 0);
        list[0] = static_cast<uint8_t>(count);
        for (int i = 0; i < count; ++i) {
            list[static_cast<size_t>(1 + 2 * i)] = static_cast<uint8_t>(me.Cards[static_cast<size_t>(i)].Color);
            list[static_cast<size_t>(2 + 2 * i)] = me.Cards[static_cast<size_t>(i)].Value;
        }
        TrusteeStep("Trusteeship_ButtonClick", [&list] {
            GameExports::Need(GameExports::Exports().Card_SetDeskSeatCard, "QL_Card_SetDeskSeatCard")(0, list.data());
        });
        for (int i = 0; i < count; ++i)
            me.Cards[static_cast<size_t>(i)].CardId = list[static_cast<size_t>(1 + 2 * i)] + list[static_cast<size_t>(2 + 2 * i)] * 256;
        if (t.TurnSeat == 0) {
            // Sorting moved the cards, so on the own turn the prompt cards are copied afresh and
            // Index is set to each card's new place; the prompts are then searched again against
            // the last cards played.
            for (int i = 0; i < kMaxHandCards; ++i) {
                me.PromptCards[static_cast<size_t>(i)] = me.Cards[static_cast<size_t>(i)];
                me.PromptCards[static_cast<size_t>(i)].Index = static_cast<int16_t>(i);
            }
            Mod_Prompt::SetPromptFromSelection(0);
            me.PromptCount = me.CardCount;
            Mod_Prompt::FindPrompts(t.LastCardType, me.PromptCards, me.PromptCount);
        }
        // Drawn last, once order, ids and prompts agree.
        PrintMycard();
        break;
    }
    case 4: SendMsg().SendImpeachMoney(0); break;
    default: break;
    }
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

void Trusteeship(const Fields& msg) {
    if (Probe) Probe("Trusteeship", msg);
    // Both stay empty unless both fields convert and fit into a byte, so a bad second field also
    // discards a good seat.
    std::optional<uint8_t> seat, state;
    platform::sys::Trap("Trusteeship", "Mod_RecMsg", [&] {
        const int16_t s = text::CInt(msg.size() > 0 ? msg[0] : std::u16string());
        const int16_t v = text::CInt(msg.size() > 1 ? msg[1] : std::u16string());
        if (s < 0 || s > 255 || v < 0 || v > 255) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        seat = static_cast<uint8_t>(s);
        state = static_cast<uint8_t>(v);
    });
    if (!seat || !state || *seat > 2) return;
    // The message says 1 for on while the table uses -1; any other number counts as off.
    const int16_t value = *state == 1 ? -1 : 0;
    TableRecords::MyTableInfo.Players[*seat].IsTrusteeship = value;
    Mod_Function::SetTrusteeship(*seat, value);
}

}  // namespace Mod_RecMsg
