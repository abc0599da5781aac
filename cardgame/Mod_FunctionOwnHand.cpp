// The own hand and the operation bar: raising and lowering own cards, removing played cards,
// the play / hint / pass buttons (and the loot and double choices the same bar offers), the
// play notice, the last-round window, the small bottom-card window and the effects and sounds
// of a played hand type.
//
// Every card list handed to the desk is a card index list: byte 0 the count, then hand indexes
// of the own seat. Indexes outside the hand's 20 slots are never written.
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "engine/exports/QuillonExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

// Turns clicks on the own cards and on the operation bar into changes of the hand, messages to the
// server and calls to the desk. The hand is Players[0] of MyTableInfo; IsUp there, HoverCardIndex
// and bMyCardUp record what is raised, and the desk is told separately through card index lists,
// so record and desk must change together. ClickMyCard raises and lowers cards, and
// Operate_ButtonClick reads the bar's tag and plays what is raised, shows a hint or passes.
// DeleteCardByIndex closes the gaps after a play, while ShowLastCard and PlayCardAnimation present
// what was played.
std::u16string PlayTipText;

namespace {

namespace text = platform::text;
constexpr char kOwnHandModule[] = "Mod_Function";
// The side of a card face in the last-round window.
constexpr int32_t kLastRoundFace = 32;

// Gives null for a number outside 1 to FormCount, which covers a window that has not been created.
Mod_Form::FormRecord* OwnHandForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// Returns a reference, so changes made through it land in the table record itself.
PlayerInfo& Own() { return TableRecords::MyTableInfo.Players[0]; }

void OwnHandDesk(const char* proc, const std::function<void()>& call) { platform::sys::Trap(proc, kOwnHandModule, call); }

// The desk does nothing with an empty list: it is not asked.
void PutDownList(const char* proc, const std::vector<uint8_t>& list) {
    if (list.empty() || list[0] == 0) return;
    OwnHandDesk(proc, [&] { GameExports::Need(GameExports::Exports().Card_PutDownCard, "QL_Card_PutDownCard")(0, list.data()); });
}

// Hands the list over as it is, without the empty check made when lowering, so the caller must
// supply a filled list.
void PutUpList(const char* proc, const std::vector<uint8_t>& list, int32_t mode) {
    OwnHandDesk(proc, [&] { GameExports::Need(GameExports::Exports().Card_PutUpCard, "QL_Card_PutUpCard")(0, list.data(), mode); });
}

// The desk side of showing a hint: the own raised cards down, the hint's cards up.
class OwnPromptDesk : public Mod_Prompt::PromptDesk {
public:
    // The qualified name is needed: a plain ResetMyCard() would find this method first and call
    // itself without end.
    void ResetMyCard() override { Mod_Function::ResetMyCard(); }
    void PutUpCard(int seat, const std::vector<uint8_t>& cardIndexList, int liftFlag) override {
        OwnHandDesk("ShowNextPrompt", [&] {
            GameExports::Need(GameExports::Exports().Card_PutUpCard, "QL_Card_PutUpCard")(seat, cardIndexList.data(), liftFlag);
        });
    }
};

void ShowNextHint(int start) {
    OwnPromptDesk desk;
    Mod_Prompt::ShowNextPrompt(start, Own(), desk);
    // Showing a hint may raise cards without a click, so bMyCardUp is brought up to date here. It
    // is set when a raised card is found and left alone otherwise.
    for (int i = 0; i < Own().CardCount && i < kMaxHandCards; ++i)
        if (Own().Cards[static_cast<size_t>(i)].IsUp != 0) TableRecords::bMyCardUp = -1;
}

void HideOperate() {
    if (auto* f = OwnHandForm(Mod_CreateForm::FormNames.Operate)) f->DxForm().SetVisible(toolkit::kFalse);
}

void EnableOperateButton1(int16_t on) {
    if (auto* f = OwnHandForm(Mod_CreateForm::FormNames.Operate); f && f->Buttons.Holds(1)) f->Buttons(1).SetEnabled(on);
}

// The own play of the raised cards, or a notice when there is nothing valid to play.
void PlayRaised() {
    PlayerInfo& me = Own();
    std::vector<CardInfo> chosen;
    // Raised is stored as -1, the value ClickMyCard writes, and the test asks for exactly that.
    // The loop stops at CardCount because slots beyond it hold no cards of the hand.
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i)
        if (me.Cards[static_cast<size_t>(i)].IsUp == -1) chosen.push_back(me.Cards[static_cast<size_t>(i)]);
    if (chosen.empty()) {
        ShowPlayTip(u"\u8bf7\u9009\u62e9\u724c");  // 请选择牌
        return;
    }
    // The wire list keeps the hand order; the rules reorder their own copy.
    std::vector<uint8_t> wire;
    // Each card takes two bytes, colour then value, so three cards make a list of six bytes while
    // the count sent with it is 3.
    for (const CardInfo& c : chosen) {
        wire.push_back(static_cast<uint8_t>(c.Color));
        wire.push_back(c.Value);
    }
    std::vector<CardInfo> work = chosen;
    const int n = static_cast<int>(work.size());
    CardType type{};
    bool ok = false;
    // Mode 1 accepts any valid hand type; mode 2 also requires it to beat LastCardType. In any
    // other mode nothing is sent and the bar stays open.
    if (me.OutMode == 1) ok = Mod_GameSDK::IsValidCard(work, n, type);
    else if (me.OutMode == 2) ok = Mod_GameSDK::CanBeat(TableRecords::MyTableInfo.LastCardType, work, n, type);
    else return;
    if (!ok) {
        ShowPlayTip(u"\u51fa\u724c\u4e0d\u7b26\u5408\u89c4\u5219");  // 出牌不符合规则
        return;
    }
    // The type's fields are 16 bits wide, and the message takes one byte for each.
    auto byte = [](int16_t v) { return static_cast<uint8_t>(v); };
    SendMsg().SendDoCard(byte(type.CardNum), byte(type.SeqLen), byte(type.TypeCode), byte(type.AttachCode),
                         byte(type.KeyValue), static_cast<uint8_t>(n), wire.data());
    // Reached only after a play was sent. A rejected choice returns earlier, so the bar stays for
    // another try.
    HideOperate();
}

void Pass() {
    // A pass is a play with no type and no cards; the single byte gives the call a real address to
    // point to.
    const uint8_t none[1] = {0};
    SendMsg().SendDoCard(0, 0, 0, 0, 0, 0, none);
    HideOperate();
}

void PlayingButton(int16_t bindex) {
    // Seat 0 is the own seat, so clicks outside the own turn do nothing.
    if (TableRecords::MyTableInfo.TurnSeat != 0) return;
    PlayerInfo& me = Own();
    switch (bindex) {
    case 1: PlayRaised(); break;
    case 2:
        if (Mod_Prompt::PromptFromSelection() != 0) {
            // The last hints came from a dragged selection: search the whole hand again.
            for (int i = 0; i < kMaxHandCards; ++i) {
                me.PromptCards[static_cast<size_t>(i)] = me.Cards[static_cast<size_t>(i)];
                // Records the card's slot in the hand, since the search works on a copy and hints
                // are shown by hand index.
                me.PromptCards[static_cast<size_t>(i)].Index = static_cast<int16_t>(i);
            }
            me.PromptCount = me.CardCount;
            // Must be cleared before the repeated call below: with the flag still set, that call
            // would enter this branch again and never end.
            Mod_Prompt::SetPromptFromSelection(0);
            Mod_Prompt::FindPrompts(TableRecords::MyTableInfo.LastCardType, me.PromptCards, me.PromptCount);
            PlayingButton(2);
        } else if (Mod_Prompt::PromptNum() < 1) {
            ShowPlayTip(u"\u6ca1\u6709\u5927\u8fc7\u4e0a\u5bb6\u7684\u724c");  // 没有大过上家的牌
            Pass();
        } else {
            // The cards are raised but not played; button 1 still has to send them.
            ShowNextHint(0);
        }
        break;
    case 3: Pass(); break;
    default: break;
    }
}

std::u16string Word(bool b) { return b ? u"True" : u"False"; }

// Each of the hand's procedures also reports its call, as their first versions did.
void OwnHandCalled(std::string_view name) {
    if (CallProbe) CallProbe(name, {});
}

}  // namespace

void ShowPlayTip(const std::u16string& message) {
    // Kept before the window is looked up, so the text is recorded even when there is no window to
    // show it.
    PlayTipText = message;
    auto* f = OwnHandForm(Mod_CreateForm::FormNames.PlayTip);
    if (!f) return;
    f->DxForm().SetVisible(toolkit::kTrue);
    if (f->Louvers.Holds(1)) OwnHandDesk("ShowPlayTip", [&] { f->Louvers(1).OpenLouver(message, 0); });
}

void Operate_ButtonClick(int16_t bindex) {
    auto* f = OwnHandForm(Mod_CreateForm::FormNames.Operate);
    // The tag tells which question the bar is asking, so the same button can mean play, loot or
    // double. Without a window the tag is empty and no branch applies.
    const std::u16string tag = f ? f->DxForm().Tag() : std::u16string();
    Mod_Game::LogTrace(u"Operate_ButtonClick", u"bindex =" + text::CStr(int64_t{bindex}) +
                                                   u" Forms(FormNames.Operate).DxForm.Tag=" + tag);
    if (tag == u"\u51fa\u724c") {  // 出牌
        // Button 1 is off while the click is handled, so a play cannot be started twice.
        // PlayingButton's early returns all lead back to the line that enables it again.
        EnableOperateButton1(toolkit::kFalse);
        platform::sys::Trap("Operate_ButtonClick", kOwnHandModule, [bindex] { PlayingButton(bindex); });
        EnableOperateButton1(toolkit::kTrue);
        return;
    }
    const bool loot = tag == u"\u62a2\u5730\u4e3b";    // 抢地主
    const bool dbl = tag == u"\u52a0\u500d";           // 加倍
    if (!loot && !dbl) return;
    if (bindex == 1 || bindex == 3) {
        // Button 1 answers yes, sent as 1; button 3 answers no, sent as 0.
        const uint8_t choice = bindex == 1 ? 1 : 0;
        if (loot) SendMsg().SendLoot(choice);
        else SendMsg().SendDouble(choice);
    }
    platform::sys::Trap("Operate_ButtonClick", kOwnHandModule, [] { CloseStepTimer(0); });
    HideOperate();
}

void ResetMyCard() {
    OwnHandCalled("ResetMyCard");
    PlayerInfo& me = Own();
    // Byte 0 is held free for the count, which is known only after the loop. With cards 2, 5 and 9
    // raised, the list ends as 3, 2, 5, 9.
    std::vector<uint8_t> list{0};
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i) {
        CardInfo& c = me.Cards[static_cast<size_t>(i)];
        if (c.IsUp == 0) continue;
        c.IsUp = 0;
        list.push_back(static_cast<uint8_t>(i));
    }
    list[0] = static_cast<uint8_t>(list.size() - 1);
    PutDownList("ResetMyCard", list);
    // A hovered card is tracked by HoverCardIndex and may have IsUp at 0, so the loop above can
    // miss it; it gets a list of its own.
    if (TableRecords::HoverCardIndex >= 0 && TableRecords::HoverCardIndex < kMaxHandCards)
        PutDownList("ResetMyCard", {1, static_cast<uint8_t>(TableRecords::HoverCardIndex)});
    TableRecords::HoverCardIndex = -1;
    Mod_Game::LogTrace(u"ResetMyCard", u"\u5c06\u6240\u6709\u7684\u724c\u6309\u4e0b");  // 将所有的牌按下
}

// Returns the first matching slot in hand order, or -1 when the hand has no such card.
int16_t FindCardByValueAndColor(int32_t color, int32_t value) {
    const PlayerInfo& me = Own();
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i) {
        const CardInfo& c = me.Cards[static_cast<size_t>(i)];
        if (c.Color == color && c.Value == value) return static_cast<int16_t>(i);
    }
    return -1;
}

void DeleteCardByIndex(const std::vector<uint8_t>& list) {
    if (list.empty() || list[0] == 0) return;
    // The count byte is not taken beyond the bytes present: a list of 5, 1, 2 is read as two
    // indexes.
    const size_t count = list[0] < list.size() ? list[0] : list.size() - 1;
    Mod_Game::LogTrace(u"DeleteCardByIndex", u"\u8fdb\u5165 DeleteCardByIndex  ");  // 进入
    PrintMycard();
    PlayerInfo& me = Own();
    std::vector<bool> gone(kMaxHandCards, false);
    size_t removed = 0;
    // Marks slots instead of removing them one by one, so the remaining indexes keep their meaning
    // while the list is read. A repeated index counts once, and one of 20 or more is ignored.
    for (size_t k = 1; k <= count; ++k)
        if (list[k] < kMaxHandCards && !gone[list[k]]) {
            gone[list[k]] = true;
            ++removed;
        }
    CardList kept{};
    size_t next = 0;
    // Closes the gaps in order: with five cards and the list 2, 1, 3, slots 0, 2 and 4 move to 0,
    // 1 and 2. Slots left over at the end are blank. Card indexes taken before this step no longer
    // fit the hand.
    for (int i = 0; i < kMaxHandCards; ++i)
        if (!gone[static_cast<size_t>(i)]) kept[next++] = me.Cards[static_cast<size_t>(i)];
    me.Cards = kept;
    me.CardCount = static_cast<int16_t>(me.CardCount > static_cast<int16_t>(removed) ? me.CardCount - static_cast<int16_t>(removed) : 0);
    PrintMycard();
    Mod_Game::LogTrace(u"DeleteCardByIndex", u"\u9000\u51fa DeleteCardByIndex  ");  // 退出
}

void PrintMycard() {
    OwnHandCalled("PrintMycard");
    // Returns before the lines are put together, so a hand costs no text work while logging is
    // off; the call itself has been reported by then.
    if (!Mod_Game::LogOn) return;
    Mod_Game::LogTrace(u"PrintMycard", u"\u8fdb\u5165PrintMycard");  // 进入PrintMycard
    Mod_Game::LogTrace(u"PrintMycard", u"\u7d22\u5f15  \u82b1\u8272   \u724c\u503c   \u5f39\u8d77");  // 索引  花色   牌值   弹起
    const PlayerInfo& me = Own();
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i) {
        const CardInfo& c = me.Cards[static_cast<size_t>(i)];
        Mod_Game::LogTrace(u"PrintMycard", text::CStr(int64_t{i}) + u"  " + text::CStr(int64_t{c.Color}) + u"  " +
                                               text::CStr(int64_t{c.Value}) + u"  " + Word(c.IsUp != 0));
    }
}

void ShowLastCard() {
    auto& n = Mod_CreateForm::FormNames;
    if (n.LastRound <= 0) Mod_CreateForm::Create_LastRound();
    auto* f = OwnHandForm(n.LastRound);
    if (!f) return;
    // The old faces go first, otherwise each showing would add its cards on top of the previous
    // ones.
    f->Pictures.Reset();
    const int32_t w = f->DxForm().width(), h = f->DxForm().height();
    const int16_t savedMode = TableRecords::HandSortMode;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
        const int cnt = p.LastOutCount > kMaxHandCards ? kMaxHandCards : p.LastOutCount;
        if (cnt < 1) continue;
        // SortCards takes its order from this shared setting. It is switched for the sort alone
        // and put back at once, so the player's own choice of order survives.
        TableRecords::HandSortMode = 1;
        Mod_GameSDK::SortCards(p.LastOutCards, cnt, 0);
        TableRecords::HandSortMode = savedMode;
        for (int i = 0; i < cnt; ++i) {
            int32_t x = 0, y = 0;
            if (seat == 0) {
                // Centres the row with a step of half of 33. Multiplying before halving keeps the
                // fraction from being lost: the cards stand 0, 16, 33 and 49 from the start. With
                // a width of 800 and three cards, the row starts at 367.
                x = (w - ((cnt + 1) * 33) / 2) / 2 + (i * 33) / 2;
                y = 385;
            } else {
                x = seat == 2 ? 27 : 392;
                // The same centring down the side, with a step of half of 45: a height of 500 and
                // two cards give 216 and 238.
                y = (h - ((cnt + 1) * 45) / 2) / 2 + (i * 45) / 2;
            }
            const CardInfo& c = p.LastOutCards[static_cast<size_t>(i)];
            OwnHandDesk("ShowLastCard", [&] {
                Mod_Form::AddPictureFromTexture(n.LastRound, nullptr, static_cast<float>(x), static_cast<float>(y), kLastRoundFace,
                                                kLastRoundFace, toolkit::kTrue, toolkit::kFalse, u"", u"", 0);
                const int16_t id = TableRecords::GetCardPicResid(c.Color, c.Value);
                // The picture added just above is the last one, so this must be read before
                // another is added.
                auto& pic = f->Pictures(f->Pictures.UBound());
                if (id >= 1) {
                    const auto set = mod_QuillonEx::GetPictureTextures(7, id);
                    if (!set.Textures.empty()) {
                        // A missing size, or one outside 1 to 4096, becomes 1, so the conversion
                        // to a whole number gets a value that fits.
                        const float pw = set.Width.empty() ? 1.0f : set.Width[0], ph = set.Height.empty() ? 1.0f : set.Height[0];
                        pic.LoadFromTexture(set.Textures[0], pw >= 1 && pw <= 4096 ? static_cast<int32_t>(pw) : 1,
                                            ph >= 1 && ph <= 4096 ? static_cast<int32_t>(ph) : 1, 0, 0);
                        // The small face: the picture's own size stays the source rectangle, the
                        // face is drawn at the size the window's layout steps its cards by (the
                        // desk's full-size faces ran over the window's bottom and right edges).
                        pic.Setwidth(kLastRoundFace);
                        pic.Setheight(kLastRoundFace);
                    }
                }
                pic.Setcanmove(toolkit::kFalse);
            });
        }
    }
    TableRecords::HandSortMode = savedMode;
}

void ShowLittlePai() {
    OwnHandCalled("ShowLittlePai");
    auto* f = OwnHandForm(Mod_CreateForm::FormNames.BottomCards);
    if (!f) return;
    for (int32_t i = 1; i <= 4; ++i)
        if (f->Pictures.Holds(i)) f->Pictures(i).SetVisible(toolkit::kTrue);
    if (f->Labels.Holds(1)) f->Labels(1).SetVisible(toolkit::kTrue);
    f->DxForm().SetVisible(toolkit::kTrue);
}

void PlayCardAnimation(int32_t seat) {
    TableInfo& t = TableRecords::MyTableInfo;
    std::u16string word;
    int32_t effect = 0, anchor = 0;
    // Types not listed leave the word empty and the effect at 0, so they bring no sound or effect
    // here, but the multiple on the label is still refreshed.
    switch (t.LastCardType.TypeCode) {
    case TypeStraight: word = u"\u987a\u5b50"; break;        // 顺子
    case TypePairStraight: word = u"\u8fde\u5bf9"; break;    // 连对
    case TypePlane: word = u"\u98de\u673a"; break;           // 飞机
    case TypeBomb:
        word = u"\u70b8\u5f39";  // 炸弹
        effect = 2;
        anchor = 8323164;
        // Stops at the largest 16-bit value, since one more would turn the count negative. The
        // counters are raised before countMultiple is called at the end.
        if (t.BombCount < INT16_MAX) ++t.BombCount;
        break;
    case TypeRocket:
        word = u"\u706b\u7bad";  // 火箭
        effect = 3;
        anchor = 8323167;
        if (t.RocketCount < INT16_MAX) ++t.RocketCount;
        break;
    default: break;
    }
    if (effect != 0)
        OwnHandDesk("PlayCardAnimation", [&] {
            // The same point is passed for both anchors, so the effect begins and ends at one
            // place.
            const QlEffectAnchor point{3, anchor};
            GameExports::Need(GameExports::Exports().AddNewEffect, "QL_AddNewEffect")(effect, &point, &point, 0, 0, 0, 0, 0.0f, -1);
        });
    if (!word.empty()) OwnHandDesk("PlayCardAnimation", [&] { PlaySoundNew(seat, 3, word, 0, -1, 0, 0, 0, 0, 0); });
    if (auto* f = OwnHandForm(Mod_CreateForm::FormNames.GameInfo); f && f->Labels.Holds(9))
        f->Labels(9).Setcaption(text::CStr(countMultiple(true)));
}

}  // namespace Mod_Function

namespace Mod_EngineOper {

std::array<int32_t, 4> PickTag{};

bool GetPickInfo() {
    const auto pick = GameExports::Exports().GetPickInfo;
    // Without the export, PickTag keeps its former values, so it may be read only after a true
    // result.
    if (!pick) return false;
    QlPlayerTag tag{};
    const bool picked = pick(&tag) == 1;
    // Written even when nothing was picked, so a miss also replaces the previous tag.
    PickTag = {tag.kind, tag.objectId, tag.lookKey, tag.index};
    return picked;
}

void ClickMyCard(float, float, int16_t button, int16_t) {
    // The pick is made only for button 1; other buttons leave PickTag untouched.
    if (button != 1 || !GetPickInfo()) return;
    const int32_t a = PickTag[3];
    // The index comes from the engine's pick, so it is checked against the 20 slots before it is
    // used on the hand.
    if (a < 0 || a >= kMaxHandCards) return;
    PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
    CardInfo& c = me.Cards[static_cast<size_t>(a)];
    const std::u16string line = u"\u5c06\u7d22\u5f15\u4e3aSelectindex =" + platform::text::CStr(int64_t{a}) + u" \u82b1\u8272 " +
                                platform::text::CStr(int64_t{c.Color}) + u" \u724c\u503c " + platform::text::CStr(int64_t{c.Value});
    const std::vector<uint8_t> one{1, static_cast<uint8_t>(a)};
    if (c.IsUp != 0) {
        Mod_Game::LogTrace(u"ClickMyCard", line + u"\u6309\u4e0b");  // 按下
        c.IsUp = 0;
        Mod_Function::PutDownList("ClickMyCard", one);
        const int16_t op = Mod_CreateForm::FormNames.Operate;
        // While the bar is hidden, bMyCardUp is worked out again from the whole hand, as the card
        // just lowered may have been the last one up.
        if (op > 0 && op <= Mod_Form::FormCount() && !Mod_Form::Forms(op).DxForm().Visible()) {
            bool any = false;
            for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i) any = any || me.Cards[static_cast<size_t>(i)].IsUp != 0;
            TableRecords::bMyCardUp = any ? -1 : 0;
            if (any) TableRecords::HoverCardIndex = -1;
        }
    } else {
        // The hovered card goes down before the clicked one goes up. When both are the same card,
        // the reverse order would leave it lying down although IsUp says it is raised.
        if (TableRecords::HoverCardIndex >= 0 && TableRecords::HoverCardIndex < kMaxHandCards) {
            Mod_Function::PutDownList("ClickMyCard", {1, static_cast<uint8_t>(TableRecords::HoverCardIndex)});
            TableRecords::HoverCardIndex = -1;
        }
        Mod_Game::LogTrace(u"ClickMyCard", line + u"\u5f39\u8d77");  // 弹起
        c.IsUp = -1;
        Mod_Function::PutUpList("ClickMyCard", one, 0);
        TableRecords::bMyCardUp = -1;
    }
    // Both directions end here, so raising and lowering make the same click sound.
    platform::sys::Trap("ClickMyCard", "Mod_EngineOper",
                        [] { Mod_Function::PlaySoundNew(0, 4, u"\u70b9\u51fb\u9009\u724c", 0, -1, 0, 0, 0, 0, 2); });  // 点击选牌
}

}  // namespace Mod_EngineOper
