// The seat panels: who sits on each seat (name, figures, head picture, landlord mark), the two
// shared state-icon slots (trusteeship, double, away), the alarm, and the bottom-cards window
// with the round's bottom-card task. They only display what the round has stored.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
constexpr char kPanelsModule[] = "Mod_Function";

// Engine pictures (kind 7) of the panels.
constexpr int32_t kHeadPicture1 = 94, kHeadPicture2 = 95;
constexpr int32_t kLandlordMark1 = 87, kLandlordMarkOther = 171;
constexpr int32_t kTrusteeIcon = 59, kDoubleIcon = 60, kAwayIcon = 61;

// The names a state-icon picture keeps of the icon it shows: "托管", "加倍", "离开".
constexpr char16_t kTrusteeName[] = u"\u6258\u7ba1";
constexpr char16_t kDoubleName[] = u"\u52a0\u500d";
constexpr char16_t kAwayName[] = u"\u79bb\u5f00";

void PanelsCalled(std::string_view name, std::initializer_list<int64_t> numbers) {
    if (!CallProbe) return;
    std::vector<std::u16string> f;
    for (int64_t n : numbers) f.push_back(text::CStr(n));
    CallProbe(name, f);
}

bool FormBuilt(int16_t form) { return form > 0 && form <= Mod_Form::FormCount(); }

// The panel window of a seat (0 own, 1 right, 2 left); 0 for another seat or a panel not built.
int16_t SeatPanel(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    const int16_t form = seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : seat == 2 ? n.LeftPlayerInfo : 0;
    return FormBuilt(form) ? form : 0;
}

// A seat number the records do not have is logged under `proc` and refused.
bool SeatInRange(const char* proc, int32_t seat) {
    if (seat >= 0 && seat < kSeatCount) return true;
    platform::sys::Trap(proc, kPanelsModule, [] {
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    });
    return false;
}

int32_t PictureSide(const std::vector<float>& sides) {
    const float v = sides.empty() ? 1.0f : sides[0];
    return v >= 1.0f && v <= 4096.0f ? static_cast<int32_t>(v) : 1;
}

// Engine picture `number` of kind 7 into `pic` (its first frame); 0 or less loads the empty
// picture (no texture, 1 x 1).
void LoadKind7(const char* proc, toolkit::UI_clsPicture& pic, int32_t number) {
    platform::sys::Trap(proc, kPanelsModule, [&] {
        if (number <= 0) {
            pic.LoadFromTexture(nullptr, 1, 1, 0, 0);
            return;
        }
        const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, number);
        if (set.Textures.empty()) pic.LoadFromTexture(nullptr, 1, 1, 0, 0);
        else pic.LoadFromTexture(set.Textures[0], PictureSide(set.Width), PictureSide(set.Height), 0, 0);
    });
}

void ShowFixed(const char* proc, toolkit::UI_clsPicture& pic, int32_t number) {
    LoadKind7(proc, pic, number);
    pic.Setcanmove(toolkit::kFalse);
    pic.SetVisible(toolkit::kTrue);
}

void SetLabel(Mod_Form::FormRecord& f, int index, std::u16string_view caption) {
    if (f.Labels.Holds(index)) f.Labels(index).Setcaption(caption);
}

void HidePicture(Mod_Form::FormRecord& f, int index) {
    if (f.Pictures.Holds(index)) f.Pictures(index).SetVisible(toolkit::kFalse);
}

// The state-icon slot for the icon named `name`: picture 7, unless picture 7 shows another icon,
// then picture 10.
int StateSlot(Mod_Form::FormRecord& f, std::u16string_view name) {
    if (!f.Pictures.Holds(7)) return 7;
    const auto& seven = f.Pictures(7);
    return seven.Visible() && seven.Goods_Name() != name ? 10 : 7;
}

// Shows icon `number` named `name` in its slot; a panel without that slot is left alone.
void ShowStateIcon(Mod_Form::FormRecord& f, std::u16string_view name, int32_t number) {
    const int slot = StateSlot(f, name);
    if (f.Pictures.UBound() < slot) return;
    auto& pic = f.Pictures(slot);
    pic.SetGoods_Name(name);
    ShowFixed("SetPlayerState", pic, number);
}

// Hides the slot that shows the icon named `name` (picture 7 first).
void HideStateIcon(Mod_Form::FormRecord& f, std::u16string_view name) {
    for (int slot : {7, 10}) {
        if (!f.Pictures.Holds(slot)) continue;
        auto& pic = f.Pictures(slot);
        if (pic.Goods_Name() == name) {
            pic.SetVisible(toolkit::kFalse);
            return;
        }
    }
}

// The task texts after "本局底牌任务：" by BottomTaskKind; empty for no task.
std::u16string BottomTaskText(uint8_t kind) {
    switch (kind) {
    case 1: return u"\u5bf9\u5b502\u500d";               // 对子2倍
    case 2: return u"\u987a\u5b504\u500d";               // 顺子4倍
    case 3: return u"\u540c\u82b14\u500d";               // 同花4倍
    case 4: return u"\u540c\u82b1\u987a8\u500d";         // 同花顺8倍
    case 5: return u"\u4e09\u67618\u500d";               // 三条8倍
    default: return u"";
    }
}

}  // namespace

void ShowPlayerInfo(int32_t id) {
    PanelsCalled("ShowPlayerInfo", {id});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    if (!SeatInRange("ShowPlayerInfo", id)) return;
    const int16_t form = SeatPanel(id);
    if (form == 0) return;
    const TableInfo& t = TableRecords::MyTableInfo;
    const PlayerInfo& p = t.Players[static_cast<size_t>(id)];
    const int32_t head = p.Sex == 1 ? kHeadPicture1 : p.Sex == 2 ? kHeadPicture2 : 0;
    const bool landlord = t.TableState == TableStateLandlordKnown && p.Role == 1;
    const int32_t mark = landlord ? (p.Sex == 1 ? kLandlordMark1 : kLandlordMarkOther) : 0;
    const int markSlot = t.RoomType == 1 ? 11 : t.RoomType == 2 ? 10 : 0;
    auto& f = Mod_Form::Forms(form);

    if (id != 0 && p.NickName.empty()) {  // an empty chair
        for (int label : {1, 2, 3}) SetLabel(f, label, u"");
        HidePicture(f, 5);
        return;
    }
    SetLabel(f, 1, p.NickName);
    if (t.RoomType == 1) {
        SetLabel(f, 2, text::CStr(int64_t{p.SeatValue5}));
        if (f.Labels.Holds(2)) f.Labels(2).SetVisible(toolkit::kTrue);
    } else if (t.RoomType == 2) {
        SetLabel(f, 2, text::CStr(int64_t{p.Score}));
        if (id == 0) SetLabel(f, 14, text::CStr(t.Gold));
    }
    SetLabel(f, 3, text::CStr(p.Coin));
    if (f.Pictures.Holds(5)) ShowFixed("ShowPlayerInfo", f.Pictures(5), head);
    if (markSlot > 0 && f.Pictures.Holds(markSlot)) ShowFixed("ShowPlayerInfo", f.Pictures(markSlot), mark);
}

void SetPlayerState(int32_t seat, int16_t state) {
    PanelsCalled("SetPlayerState", {seat, state});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    if (!SeatInRange("SetPlayerState", seat)) return;
    const int16_t form = SeatPanel(seat);
    if (form == 0) return;
    const PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
    auto& f = Mod_Form::Forms(form);
    if (state == 1) {
        ShowStateIcon(f, kDoubleName, kDoubleIcon);
        return;
    }
    if (state != 0) return;
    if (p.LeaveState == 1) {
        ShowStateIcon(f, kAwayName, kAwayIcon);
        return;
    }
    if (p.LeaveState != 0) return;
    // Back at the table: the away icon goes (it would otherwise stay until the panel is rebuilt).
    HideStateIcon(f, kAwayName);
    if (p.IsTrusteeship == -1) {
        ShowStateIcon(f, kTrusteeName, kTrusteeIcon);
    } else if (p.IsTrusteeship == 0) {
        if (f.Pictures.UBound() >= 10) {
            if (f.Pictures(7).Goods_Name() == kTrusteeName) f.Pictures(7).SetVisible(toolkit::kFalse);
            else if (f.Pictures(10).Goods_Name() == kTrusteeName) f.Pictures(10).SetVisible(toolkit::kFalse);
        } else {
            HidePicture(f, 7);
        }
    }
}

void SetPlayerAlarm(int32_t seat, int16_t state) {
    PanelsCalled("SetPlayerAlarm", {seat, state});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0 || seat < 0 || seat >= kSeatCount) return;
    const int16_t form = SeatPanel(seat);
    if (form > 0 && Mod_Form::Forms(form).Animations.Holds(2))
        Mod_Form::Forms(form).Animations(2).SetVisible(state != 0 ? toolkit::kTrue : toolkit::kFalse);
    if (state == 0) return;
    // The 100 ms slot sounds the alarm once, a second from now, even when it is turned off before.
    PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
    p.AlarmOn = 1;
    p.AlarmTime = static_cast<int32_t>(platform::sys::timeGetTime());
}

void ShowLittleCard(int32_t seat, const std::vector<CardInfo>& cards, uint8_t count) {
    if (CallProbe) {  // the seat, the count and each card's code (value * 256 + colour)
        std::vector<std::u16string> f = {text::CStr(int64_t{seat}), text::CStr(int64_t{count})};
        for (const CardInfo& c : cards) f.push_back(text::CStr(int64_t{c.Value} * 256 + c.Color));
        CallProbe("ShowLittleCard", f);
    }
    const int16_t form = Mod_CreateForm::FormNames.BottomCards;
    if (form <= 0 || !FormBuilt(form)) return;
    auto& f = Mod_Form::Forms(form);
    const TableInfo& t = TableRecords::MyTableInfo;
    f.DxForm().SetTag(u"");
    SetLabel(f, 1, u"");
    HidePicture(f, 1);
    // Never more cards than were passed, nor more than the three slots (pictures 2 to 4; picture 5
    // is the window's highlight).
    constexpr size_t kBottomSlots = 3;
    const size_t n = std::min<size_t>({static_cast<size_t>(count), cards.size(), kBottomSlots});
    for (size_t i = 0; i < n; ++i) {
        const int16_t number = TableRecords::GetCardPicResid(cards[i].Color, cards[i].Value);
        const int slot = static_cast<int>(i) + 2;
        if (number <= 0 || !f.Pictures.Holds(slot)) continue;
        auto& pic = f.Pictures(slot);
        // The small face: the card's picture drawn at the slot's own size (the loaded texture's
        // size stays the source rectangle), not at the desk's full size over the table.
        const float slotWidth = pic.width(), slotHeight = pic.height();
        LoadKind7("ShowLittleCard", pic, number);
        pic.Setwidth(slotWidth);
        pic.Setheight(slotHeight);
        pic.Setcanmove(toolkit::kFalse);
        pic.SetVisible(toolkit::kFalse);
    }
    if (f.Labels.Holds(1)) {
        f.Labels(1).SetVisible(toolkit::kFalse);
        f.Labels(1).Setcaption(text::CStr(int64_t{t.BottomMultiple}));
    }
    f.DxForm().SetVisible(toolkit::kFalse);

    const std::u16string task = BottomTaskText(t.BottomTaskKind);
    if (task.empty()) return;
    const int16_t info = Mod_CreateForm::FormNames.GameInfo;
    if (!FormBuilt(info) || !Mod_Form::Forms(info).Louvers.Holds(1)) return;
    auto& louver = Mod_Form::Forms(info).Louvers(1);
    louver.SetVisible(toolkit::kTrue);
    louver.OpenLouver(u"\u672c\u5c40\u5e95\u724c\u4efb\u52a1\uff1a" + task, 0, 0);  // 本局底牌任务：
}

void ClearLittleCard() {
    PanelsCalled("ClearLittleCard", {});
    const int16_t form = Mod_CreateForm::FormNames.BottomCards;
    if (form <= 0 || !FormBuilt(form)) return;
    auto& f = Mod_Form::Forms(form);
    for (int pic : {1, 2, 3, 4}) HidePicture(f, pic);
    if (f.Labels.Holds(1)) f.Labels(1).SetVisible(toolkit::kFalse);
    f.DxForm().SetVisible(toolkit::kFalse);
    if (f.Pictures.Holds(5) && f.Pictures(5).Visible()) f.Pictures(5).SetVisible(toolkit::kFalse);
}

void ClearPlayerinfo() {
    PanelsCalled("ClearPlayerinfo", {});
    const auto& n = Mod_CreateForm::FormNames;
    if (n.RightPlayerInfo <= 0) return;
    const int16_t roomType = TableRecords::MyTableInfo.RoomType;
    const int markSlot = roomType == 1 ? 11 : roomType == 2 ? 10 : 0;
    for (int16_t form : {n.RightPlayerInfo, n.LeftPlayerInfo}) {
        if (!FormBuilt(form)) continue;
        auto& f = Mod_Form::Forms(form);
        for (int label : {1, 2, 3}) SetLabel(f, label, u"");
        for (int pic : {5, 6, 9}) HidePicture(f, pic);
        if (markSlot > 0) HidePicture(f, markSlot);
        for (int anim : {1, 2, 3})
            if (f.Animations.Holds(anim)) f.Animations(anim).SetVisible(toolkit::kFalse);
        if (f.Labels.Holds(7)) f.Labels(7).SetVisible(toolkit::kFalse);
    }
    if (FormBuilt(n.SelfInfo)) {
        auto& f = Mod_Form::Forms(n.SelfInfo);
        if (markSlot > 0) HidePicture(f, markSlot);
        HidePicture(f, 6);
    }
}

}  // namespace Mod_Function
