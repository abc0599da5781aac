// The hall's fixed window set, built from the UI description when the login button is first
// pressed: eight windows by name (hidden), the notice panels, the four frame strips (shown), the
// sign-in rules, the lobby map and the camera on it, the room list and the mailbox cleared.
#include <string>

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_FunctionSound.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_RoomMsg.h"
#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"

namespace Mod_Game {

platform::xml::Element HallUiRoot;

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

constexpr char16_t kHallUiFailed[] = u"启动游戏UI初始化失败！";
constexpr char16_t kSignInRules[] =
    u"<title font=雅黑;size=11;color=(255,255,255,0);id=1></title><body font=雅黑;size=10;color=(255,255,255,255)>"
    u"<size=10><color=(255,0,255,0)>抽奖说明:</color></size><en><en>1.登录大厅即视为签到，签到后有抽奖机会；<en><en>"
    u"2.连续签到<color=(255,0,255,0)>1-2天</color>，每天<color=(255,0,255,0)>1次</color>抽奖机会；连续签到"
    u"<color=(255,0,255,0)>3-6天</color>，每天<color=(255,0,255,0)>2次</color>抽奖机会；连续签到"
    u"<color=(255,0,255,0)>7天及以上</color>，每天有<color=(255,0,255,0)>3次</color>抽奖机会；</body>";

struct HallWindow {
    const char16_t* name;
    int16_t* number;
};

// The eight windows in build order.
const HallWindow* HallWindowTable() {
    static const HallWindow table[8] = {
        {u"大厅", &eo::RoomForm},           {u"大厅退出提示", &eo::ExitQueryForm},
        {u"商城", &eo::RoomShopForm},       {u"大厅物品", &eo::RoomPropForm},
        {u"签到", &eo::RoomCheckForm},      {u"大厅提示", &eo::RoomMsgForm},
        {u"消息列表", &eo::MessageListForm}, {u"消息内容", &eo::MessageDetailForm}};
    return table;
}

// Whether the windows the login depends on exist (the goods window is not among them).
bool AnyTestedWindowBuilt() {
    for (int16_t w : {eo::RoomForm, eo::ExitQueryForm, eo::RoomShopForm, eo::RoomCheckForm, eo::RoomMsgForm,
                      eo::MessageListForm, eo::MessageDetailForm})
        if (w > 0) return true;
    return false;
}

bool EveryTestedWindowBuilt() {
    for (int16_t w : {eo::RoomForm, eo::ExitQueryForm, eo::RoomShopForm, eo::RoomCheckForm, eo::RoomMsgForm,
                      eo::MessageListForm, eo::MessageDetailForm})
        if (w <= 0) return false;
    return true;
}

bool HallUiFailed() {
    platform::window::MessageBox(0, kHallUiFailed, kMessageTitle, platform::window::MB_OK);
    return false;
}

// A control of a window, its slot made when the array is shorter.
template <class T>
T& SlotOf(Mod_Form::ControlArray<T>& array, int32_t index) {
    while (array.UBound() < index) array.Grow();
    return array(index);
}

}  // namespace

bool LoadHallUi(const std::u16string& path) {
    clsOperXML xml;
    HallUiRoot = xml.LoadXMLString(Mod_Form::ReadBase64File(platform::text::ToUtf8(path)));
    return !HallUiRoot.IsNull();
}

bool CreateHallForms() {
    if (AnyTestedWindowBuilt()) return true;
    Mod_Function::CreateqrTooltip();
    Mod_Function::CreateArmsCompareTips();
    Services().GetRoomInfo();

    const HallWindow* table = HallWindowTable();
    for (int i = 0; i < 8; ++i) *table[i].number = Mod_Form::CreateFormFromXml(table[i].name, HallUiRoot, 0);
    if (!EveryTestedWindowBuilt()) return HallUiFailed();
    for (int i = 0; i < 8; ++i) Mod_Form::Forms(*table[i].number).DxForm().SetVisible(tk::kFalse);

    SlotOf(Mod_Form::Forms(eo::RoomShopForm).Buttons, 1).SetState(8);

    // The screen's scrolling notice line, in entry 0.
    Mod_Form::AddLouver(0, 250, 100, 500, 30, tk::kFalse, 0xFFFFFFFFu, u"宋体", 20, tk::kFalse, tk::kTrue,
                        0xFF3D387Bu);
    tk::UI_clsLouver& screen = SlotOf(Mod_Form::Forms(0).Louvers, 1);
    screen.Srcoll(2);
    screen.SetFontName(u"雅黑");

    Mod_Form::AddLouver(eo::RoomShopForm, 219, 200, 280, 20, tk::kFalse, 0xFFFF7000u, u"雅黑", 20, tk::kFalse,
                        tk::kFalse, 0);
    SlotOf(Mod_Form::Forms(eo::RoomShopForm).Louvers, 1).Fade(200, 1000, 1500);

    SlotOf(Mod_Form::Forms(eo::RoomForm).ListBoxes, 1).SetAlignment(1);

    // Without the goods window its panel lands in entry 0 too, as the second one.
    Mod_Form::AddLouver(eo::RoomPropForm, 50, 111, 280, 20, tk::kFalse, 0xFFFF7000u, u"雅黑", 20, tk::kFalse,
                        tk::kFalse, 0);
    SlotOf(Mod_Form::Forms(eo::RoomPropForm).Louvers, 1).Fade(200, 1000, 1500);

    struct Strip {
        int16_t* number;
        void (*create)();
    };
    const Strip strips[4] = {{&eo::BianKuangLeftForm, Mod_CreateForm::create_BianKuangLeft},
                             {&eo::BianKuangTopForm, Mod_CreateForm::create_BianKuangTop},
                             {&eo::BianKuangRightForm, Mod_CreateForm::create_BianKuangRight},
                             {&eo::BianKuangBottomForm, Mod_CreateForm::create_BianKuangBottom}};
    for (const Strip& s : strips) {
        if (*s.number != 0) continue;
        s.create();
        if (*s.number == 0) return HallUiFailed();
        Mod_Form::Forms(*s.number).DxForm().SetVisible(tk::kTrue);
    }

    SlotOf(Mod_Form::Forms(eo::RoomForm).Animations, 2).SetVisible(tk::kFalse);
    SlotOf(Mod_Form::Forms(eo::RoomCheckForm).CmdFormats, 1).ShowMess(kSignInRules, u"1");

    // A shared INI object of its own is not kept: every reader opens its file.
    mod_QuillonEx::ChangeMap(DataPath + u"UI/dating.map", 128, 96);
    // x 127, y 84 in 4-pixel units.
    mod_QuillonEx::SetCameraTrack(8323156, 3);

    Services().ShowRoomList();
    Mod_Room::ClearFormInfo();
    Mod_Function::GetSetting();
    Mod_Function::ShowSoundSetting();
    return true;
}

}  // namespace Mod_Game
