#include "hall/HallServices.h"

#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "platform/window/Window.h"
#include "hall/common/Mod_Form.h"
#include "hall/common/logins/RememberedLogins.h"

namespace {

HallServices LeastBodies() {
    HallServices s;
    // The main window as the start made it: its caption and whether it shows.
    s.SetMainCaption = [](const std::u16string& caption) {
        if (Mod_Game::MainWindow) platform::window::SetWindowText(Mod_Game::MainWindow, caption);
    };
    s.SetMainVisible = [](bool visible) {
        if (Mod_Game::MainWindow)
            platform::window::ShowWindow(Mod_Game::MainWindow, visible ? platform::window::SW_SHOW : platform::window::SW_HIDE);
    };
    s.CreateHallForms = [] { return true; };
    s.ActivateMainWindow = [] {};
    s.ShowRoom = [] {};
    s.Room_ButtonClick = [](int16_t) {};
    s.ShowBaseInfo = [] {};
    // Label 22 of the hall window and the notice window's tag, once those windows are built.
    s.ShowGoldLabel = [](const std::u16string& text) {
        const int16_t form = Mod_EngineOper::RoomForm;
        if (form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).Labels.UBound() >= 22)
            Mod_Form::Forms(form).Labels(22).Setcaption(text);
    };
    s.ShowRoomMsg = [](const std::u16string&) {};
    s.SetRoomMsgTag = [](const std::u16string& tag) {
        const int16_t form = Mod_EngineOper::RoomMsgForm;
        if (form > 0 && form <= Mod_Form::FormCount()) Mod_Form::Forms(form).DxForm().SetTag(tag);
    };
    s.UIRender = [] {};
    s.UpdateRoomPrizePool = [] {};
    s.UpdateCheckPrize = [] {};
    s.ClearSharedTooltip = [] {};
    s.loadDownQuery_ButtonClick = [](int16_t) {};
    s.OnLostDevice = [] {};
    s.OnResetDevice = [] {};
    s.PlaySound = [](const std::u16string&, int32_t, int32_t, int16_t) {};
    s.UpdateUserinfo = Mod_Function::UpdateUserinfo;
    // The game the account entered last, as the remembered logins hold it.
    s.getLGameid = [](const std::u16string& account) {
        for (size_t i = 1; i < Mod_Function::SavedUserList.size(); ++i)
            if (!account.empty() && Mod_Function::SavedUserList[i].username == account)
                return Mod_Function::SavedUserList[i].lg;
        return 0;
    };
    s.CheckLoadDown = [] {};
    auto none = [](const HallFields&) {};
    for (auto* h : {&s.BugRoomShopGoods, &s.RoomShopGoodsList, &s.RoomGoodsList, &s.GetRoomPrizePool, &s.CheckMsg,
                    &s.GoldTopTen, &s.StartCheckPrize, &s.GetCheckPrize, &s.RevRegister, &s.SynthesizeGoods,
                    &s.RevRoseContribute, &s.ChangeRoseNum, &s.GetLimitRoseNum, &s.chooseEnterGame, &s.LastGameTip})
        *h = none;
    s.GetGameIp = [](const HallFields&, bool) {};
    s.TellGameAboutPropChang = [](const std::u16string&) {};
    auto noneGame = [](const std::u16string&, const HallFields&) {};
    for (auto* h : {&s.TellGameAboutFish_start, &s.TellGameAboutFish_result, &s.TellGame_RoseComp,
                    &s.TellGame_ServerMsg})
        *h = noneGame;
    return s;
}

HallServices& Current() {
    static HallServices s = LeastBodies();
    return s;
}

}  // namespace

HallServices& Services() { return Current(); }

void ResetServices() { Current() = LeastBodies(); }
