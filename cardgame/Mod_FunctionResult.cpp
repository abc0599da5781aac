// The result panel of a round of the history, rebuilt from "战绩" (won) or "战绩灰" at every
// showing; the win or lose effect with its sound; the panel's continue button.
#include <cmath>
#include <string>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "engine/exports/QuillonExports.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

int16_t HistoryPage = 1, HistoryPageCount = 1;

namespace {

namespace text = platform::text;

// Checks the index against both HistoryCount and the vector's size, as the two are separate
// values. The pointer refers into the shared history, so it is good only while that vector is
// unchanged.
const RoundResult* HistoryRecord(int32_t index) {
    const TableInfo& t = TableRecords::MyTableInfo;
    if (index < 0 || index >= t.HistoryCount || static_cast<size_t>(index) >= t.History.size()) return nullptr;
    return &t.History[static_cast<size_t>(index)];
}

// "×", 2 to the power p, "倍".
std::u16string FactorText(uint8_t p) { return u"\u00d7" + text::CStr(std::ldexp(1.0, p)) + u"\u500d"; }

// A zero or negative reward reads as 0.
std::u16string RewardText(int32_t reward) { return (reward > 0 ? text::CStr(int64_t{reward}) : u"0") + u"\u91d1"; }  // 金

std::u16string DoubleText(uint8_t state) {
    if (state >= 2) return u"\u52a0\u500d\u00d72";    // 加倍×2
    if (state == 1) return u"\u4e0d\u52a0\u500d";      // 不加倍
    return u"";
}

void ResultCaption(Mod_Form::FormRecord& f, int32_t label, const std::u16string& caption) {
    // A label the form's layout does not have is skipped, so the fillers below need no checks of
    // their own.
    if (f.Labels.Holds(label)) f.Labels(label).Setcaption(caption);
}

// Names, coins and double states go through kOrder: i = 1 takes seat 2 into labels 9, 27 and 17.
// TaskRewards is read by i itself, into labels 31, 33 and 35.
void FillGoldLayout(Mod_Form::FormRecord& f, const RoundResult& r) {
    ResultCaption(f, 11, FactorText(r.PowerA));
    ResultCaption(f, 13, FactorText(r.ExtraDouble));
    ResultCaption(f, 15, FactorText(r.PowerC));
    ResultCaption(f, 6, r.TableMultiple > 0 ? u"\u00d7" + text::CStr(int64_t{r.TableMultiple}) + u"\u500d" : u"\u65e0");  // 无
    // Own, left, right.
    constexpr int kOrder[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const size_t s = static_cast<size_t>(kOrder[i]);
        ResultCaption(f, 8 + i, text::CStr(r.Coins[s]) + u"\u91d1");
        ResultCaption(f, 26 + i, r.Names[s]);
        ResultCaption(f, 31 + 2 * i, RewardText(r.TaskRewards[static_cast<size_t>(i)]));
        ResultCaption(f, 16 + i, DoubleText(r.DoubleStates[s]));
    }
}

void FillPointsLayout(Mod_Form::FormRecord& f, const RoundResult& r) {
    ResultCaption(f, 16, FactorText(r.PowerA));
    ResultCaption(f, 18, FactorText(r.ExtraDouble));
    ResultCaption(f, 5, text::CStr(int64_t{r.ResultRate}) + u"%");
    for (int i = 0; i < 3; ++i) ResultCaption(f, 8 + i, RewardText(r.TaskRewards[static_cast<size_t>(i)]));
    // Indexed by seat: seat 1 has its name in label 11 and its coins in label 12.
    constexpr int kNames[3] = {6, 11, 13}, kCoins[3] = {7, 12, 14};
    for (size_t s = 0; s < 3; ++s) {
        ResultCaption(f, kNames[s], r.Names[s]);
        ResultCaption(f, kCoins[s], text::CStr(r.Coins[s]) + u"\u5206");  // 分
    }
}

void FillArenaLayout(Mod_Form::FormRecord& f, const RoundResult& r) {
    ResultCaption(f, 9, FactorText(r.PowerA));
    ResultCaption(f, 11, FactorText(r.ExtraDouble));
    for (size_t s = 0; s < 3; ++s) {
        // Name and coins alternate: seat 0 uses labels 12 and 13, seat 2 labels 16 and 17.
        ResultCaption(f, 12 + 2 * static_cast<int>(s), r.Names[s]);
        ResultCaption(f, 13 + 2 * static_cast<int>(s), text::CStr(r.Coins[s]) + u"\u5206");
    }
}

}  // namespace

// Rebuilds the panel for one history entry: picks the form element, creates the form, fills the
// common labels and then those of the room's layout, and finally decides whether it may be seen.
// An index outside the history leaves the present panel alone.
void ShowResultByindex(int32_t index) {
    if (CallProbe) CallProbe("ShowResultByindex", {text::CStr(int64_t{index})});
    const RoundResult* found = HistoryRecord(index);
    if (!found) return;
    // A copy, so that the values stay valid through the form calls below even if the history
    // changes.
    const RoundResult r = *found;
    const int16_t roomType = TableRecords::MyTableInfo.RoomType;
    const std::u16string won = u"\u6218\u7ee9", lost = u"\u6218\u7ee9\u7070";  // 战绩, 战绩灰
    std::u16string element;
    // A record of kind 1 counts before the present room type. When neither test matches, the
    // element stays empty and the panel's number is cleared.
    if (r.RoomKind == 1 || roomType == 2) element = r.Won != 0 ? won : lost;
    else if (roomType == 3) element = won;
    auto& n = Mod_CreateForm::FormNames;
    if (element.empty() || !Mod_Game::UIRoot) {
        n.Result = 0;
        return;
    }
    // The old number is passed in and the returned one replaces it. A failure is stored as 0, the
    // value the click handlers take for no panel.
    n.Result = Mod_Form::CreateFormFromXml(element, Mod_Game::UIRoot, n.Result);
    if (n.Result <= 0) {
        n.Result = 0;
        return;
    }
    auto& f = Mod_Form::Forms(n.Result);
    // Follows the same precedence as the element above, so the filler matches the form that was
    // built.
    const int kind = r.RoomKind == 1 ? 1 : roomType;
    const std::u16string own = text::CStr(int64_t{TableRecords::MyTableInfo.ScoreInfoValue});
    const std::u16string score = text::CStr(int64_t{r.ResultScore}) + u"\u5206";
    // The shared captions are placed by the record's own kind, while the layouts below are chosen
    // by `kind`.
    if (r.RoomKind == 1 || r.RoomKind == 2) {
        ResultCaption(f, 1, own);
        ResultCaption(f, 2, score);
        ResultCaption(f, 3, FactorText(r.PowerB));
        ResultCaption(f, 4, u"\u00d7" + text::CStr(int64_t{r.ResultTimes}) + u"\u500d");
    } else if (r.RoomKind == 3) {
        ResultCaption(f, 3, own);
        ResultCaption(f, 4, score);
        ResultCaption(f, 7, FactorText(r.PowerB));
    }
    if (kind == 1) FillGoldLayout(f, r);
    else if (kind == 2) FillPointsLayout(f, r);
    else if (kind == 3) FillArenaLayout(f, r);
    // Visible only at exactly 1, where the factor is 2 to the power 1, that is ×2.
    if (f.Pictures.Holds(1)) f.Pictures(1).SetVisible(r.ExtraDouble == 1 ? toolkit::kTrue : toolkit::kFalse);
    const int16_t jade = n.jadePrize;
    // A jade prize form counts as running while its tag is not blank. The number is tested first,
    // so Forms is not asked for a form that does not exist.
    const bool jadeRunning = jade > 0 && jade <= Mod_Form::FormCount() && !text::Trim(Mod_Form::Forms(jade).DxForm().Tag()).empty();
    if (jadeRunning) {
        // The panel is complete but stays hidden under a running jade effect, and
        // PressedControlName is left unchanged.
        f.DxForm().SetVisible(toolkit::kFalse);
    } else {
        f.DxForm().SetVisible(toolkit::kTrue);
        Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.Result});
    }
    // Set in both cases, so a panel still hidden also carries the index of its history entry.
    f.DxForm().SetTag(text::CStr(int64_t{index}));
}

void PlayResultAnimation(int32_t index) {
    const RoundResult* r = HistoryRecord(index);
    if (!r) return;
    const bool won = r->Won != 0;
    platform::sys::Trap("PlayResultAnimation", "Mod_Function", [won] {
        // Both ends at the table's middle cell (x 130, y 82).
        const QlEffectAnchor end{3, 8519762};
        // Effect 4 is for a won round, 5 for a lost one. The anchor's second value packs the cell
        // as x * 65536 + y: 130 * 65536 + 82 = 8519762.
        GameExports::Need(GameExports::Exports().AddNewEffect, "QL_AddNewEffect")(won ? 4 : 5, &end, &end, 0, 0, 0, 0, 0.0f, -1);
    });
    // Called after the trap and not inside it, so the sound does not depend on the effect's call
    // completing there.
    PlaySoundNew(0, 3, won ? u"\u80dc\u5229" : u"\u5931\u8d25", 0, -1, 0, 0, 0, 0, 0);  // 胜利, 失败
}

// Picture 1 belongs to the doubling mark that ShowResultByindex switches, so only 2 to 4 act here.
void Result_PictureMouseClick(int16_t index) {
    if (CallProbe) CallProbe("Result_PictureMouseClick", {platform::text::CStr(index)});
    // The panel's cigarette pictures open the cigarette shop, or close it when it is open.
    if (Mod_CreateForm::FormNames.Result == 0 || index < 2 || index > 4) return;
    MySmoke_PictureClick(1);
}

// Only hides the form; its number stays in FormNames, and the next ShowResultByindex hands it to
// the rebuild.
void CloseResult() {
    const int16_t form = Mod_CreateForm::FormNames.Result;
    if (form <= 0 || form > Mod_Form::FormCount()) return;
    auto& f = Mod_Form::Forms(form);
    f.DxForm().SetVisible(toolkit::kFalse);
    // Closed by the player, the round's result has been read: a jade effect that ends later (the
    // round's jade prize, which comes after the result) must not bring it back over the break
    // or over the next round, where it would hide the plays and take the clicks meant for the
    // play buttons under it.
    if (f.Buttons.Holds(0)) f.Buttons(0).SetTag(u"");
}

void Result_ButtonClick(int16_t index) {
    const int16_t form = Mod_CreateForm::FormNames.Result;
    // Without a valid panel, or for a button other than 1, nothing is closed and no break message
    // goes out.
    if (form <= 0 || form > Mod_Form::FormCount() || index != 1) return;
    CloseResult();
    SendMsg().SendBreak(0);
}

}  // namespace Mod_Function
