#include "cardgame/Mod_CreateForm.h"

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "client/Mod_Form.h"

namespace Mod_CreateForm {

FormNamesRecord FormNames;

int16_t BuildGameForm(std::u16string_view name) {
    if (!Mod_Game::UIRoot) return 0;
    return Mod_Form::CreateFormFromXml(name, Mod_Game::UIRoot, 0);
}

namespace {

bool BuildInto(int16_t& member, std::u16string_view name) {
    member = BuildGameForm(name);
    return member != 0;
}

// The seat panels, the game information area and the chat and ranking area of every room type.
bool CreateInfoAreas() {
    BuildInto(FormNames.GameInfo, u"\u6e38\u620f\u4fe1\u606f");              // 游戏信息
    BuildInto(FormNames.RightPlayerInfo, u"\u53f3\u73a9\u5bb6\u4fe1\u606f");  // 右玩家信息
    BuildInto(FormNames.SelfInfo, u"\u81ea\u5df1\u4fe1\u606f");              // 自己信息
    BuildInto(FormNames.LeftPlayerInfo, u"\u5de6\u73a9\u5bb6\u4fe1\u606f");   // 左玩家信息
    BuildInto(FormNames.ChatSort, u"\u804a\u5929\u6392\u884c\u533a");         // 聊天排行区
    // The panels start empty: the build shows every animation, the seats' markers stay hidden
    // until the round needs them.
    Mod_Function::ClearPlayerinfo();
    for (int16_t form : {FormNames.SelfInfo, FormNames.RightPlayerInfo, FormNames.LeftPlayerInfo}) {
        if (form <= 0) continue;
        auto& animations = Mod_Form::Forms(form).Animations;
        for (int32_t i = 1; i <= animations.UBound(); ++i) animations(i).SetVisible(toolkit::kFalse);
        Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kTrue);
    }
    return FormNames.GameInfo != 0 && FormNames.SelfInfo != 0;
}

// The play notice: a window without a picture of its own (no empty frame over the table), whose
// notice panel fades a short message in above the play buttons, holds it and fades it out.
void PreparePlayTip() {
    const int16_t tip = FormNames.PlayTip;
    if (tip <= 0) return;
    auto& f = Mod_Form::Forms(tip);
    f.DxForm().SetVisible(toolkit::kFalse);
    f.DxForm().SetTransparency(0, toolkit::kFalse);
    if (f.Louvers.UBound() > 0) return;
    Mod_Form::AddLouver(tip, 10, 1, 280, 18, toolkit::kFalse, 0xFFFF7000u, u"\u96c5\u9ed1", 18, toolkit::kFalse,  // 雅黑
                        toolkit::kFalse, 0);
    f.Louvers(1).Fade(200, 1000, 1500);
}

}  // namespace

bool Create_GameForms() {
    if (!BuildInto(FormNames.Main, u"\u6e38\u620f\u529f\u80fd")) return false;  // 游戏功能
    BuildInto(FormNames.Call, u"\u53eb\u5206");                                   // 叫分
    BuildInto(FormNames.Operate, u"\u6e38\u620f\u64cd\u4f5c");                    // 游戏操作
    BuildInto(FormNames.PlayTip, u"\u51fa\u724c\u63d0\u793a");                    // 出牌提示
    BuildInto(FormNames.Trusteeship, u"\u6e38\u620f\u64cd\u4f5c1");               // 游戏操作1
    BuildInto(FormNames.GameMsg, u"\u5ba2\u6237\u7aef\u63d0\u793a");              // 客户端提示
    BuildInto(FormNames.BottomCards, u"\u5e95\u724c");                            // 底牌
    BuildInto(FormNames.MidBreak, u"\u4e2d\u573a\u4f11\u606f");                  // 中场休息
    BuildInto(FormNames.ShowMessageCtrl, u"\u6e38\u620f\u64cd\u4f5c2");           // 游戏操作2
    BuildInto(FormNames.PlayerMenu, u"\u73a9\u5bb6\u64cd\u4f5c");                 // 玩家操作
    // Hidden until used: the break's count-down, the low-stock hint and the bet result's intro.
    if (FormNames.MidBreak > 0 && Mod_Form::Forms(FormNames.MidBreak).Labels.Holds(1))
        Mod_Form::Forms(FormNames.MidBreak).Labels(1).SetVisible(toolkit::kFalse);
    for (int32_t anim : {11, 12})
        if (Mod_Form::Forms(FormNames.Main).Animations.Holds(anim))
            Mod_Form::Forms(FormNames.Main).Animations(anim).SetVisible(toolkit::kFalse);
    PreparePlayTip();
    return true;
}

bool Create_GoldRoomInfo() {
    const bool made = CreateInfoAreas();
    if (FormNames.EnterFillMoney == 0) BuildInto(FormNames.EnterFillMoney, u"\u5165\u573a\u643a\u6b3e");  // 入场携款
    return made;
}

bool Create_ScoreRoomInfo() { return CreateInfoAreas(); }
bool Create_ArenaRoomInfo() { return CreateInfoAreas(); }

bool Create_BorderLeft() { return BuildInto(FormNames.BianKuangLeft, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u5de6"); }
bool Create_BorderTop() { return BuildInto(FormNames.BianKuangTop, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u4e0a"); }
bool Create_BorderRight() { return BuildInto(FormNames.BianKuangRight, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u53f3"); }
bool Create_BorderBottom() { return BuildInto(FormNames.BianKuangBottom, u"\u5ba2\u6237\u7aef\u8fb9\u6846-\u4e0b"); }

void Create_ExitAffirm() { BuildInto(FormNames.ExitQuery, u"\u5ba2\u6237\u7aef\u786e\u8ba4\u63d0\u793a"); }  // 客户端确认提示
void Create_SmokeShop() { BuildInto(FormNames.SmokeShop, u"\u8d2d\u70df"); }                                // 购烟
void Create_BetAffirm() { BuildInto(FormNames.AffirmChip, u"\u4e0b\u6ce8\u786e\u8ba4\u63d0\u793a"); }        // 下注确认提示
void Create_FillMoney() { BuildInto(FormNames.GameFillMoney, u"\u8865\u4ed3\u63d0\u73b0"); }                 // 补仓提现

}  // namespace Mod_CreateForm
