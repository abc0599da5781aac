/*
 * Builds the table of hooks through which the hall session reaches windows, room views, goods,
 * sound and the game client. `LeastBodies` fills a new table, `Current` keeps the single one in
 * use, and `Services` hands it out by reference, so a replaced hook stays replaced until
 * `ResetServices`. Many hooks lead straight to a function of the same name; the small lambdas
 * check that a window or the toolkit exists, or adapt arguments.
 */
#include "hall/HallServices.h"

#include "hall/GameLink.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "platform/window/Window.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_FunctionSound.h"
#include "hall/Mod_RecMsg.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomEnter.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomList.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/Mod_RoomPrizePool.h"
#include "hall/Mod_RoomRose.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/logins/RememberedLogins.h"
#include "platform/text/TextCodec.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

// Returns a complete new table on each call and touches no shared state, so it serves both the
// first build and every reset.
HallServices LeastBodies() {
    HallServices s;
    // The main window as the start made it: its caption and whether it shows.
    s.SetMainCaption = [](const std::u16string& caption) {
        // The handle is read when the hook runs, not when the table is built, so a table made
        // before the main window works once the window exists.
        if (Mod_Game::MainWindow) platform::window::SetWindowText(Mod_Game::MainWindow, caption);
    };
    s.SetMainVisible = [](bool visible) {
        if (Mod_Game::MainWindow)
            platform::window::ShowWindow(Mod_Game::MainWindow, visible ? platform::window::SW_SHOW : platform::window::SW_HIDE);
    };
    s.CreateHallForms = [] { return Mod_Game::CreateHallForms(); };
    // The frame loop's first step. A hidden main window stays as it is: bringing it forward
    // would show it over the login window.
    s.ActivateMainWindow = [] {
        // Read once into a local, so the null test, the visibility test and the call all use the
        // same handle.
        const platform::window::HWND main = Mod_Game::MainWindow;
        if (main && platform::window::IsWindowVisible(main)) platform::window::SetForegroundWindow(main);
    };
    // The hall's room list, tiles and the user's figures.
    s.ShowRoom = Mod_Room::ShowRoom;
    s.Room_ButtonClick = Mod_Room::Room_ButtonClick;
    s.ShowBaseInfo = Mod_Room::ShowBaseInfo;
    s.GetRoomInfo = Mod_Room::GetRoomInfo;
    s.ShowRoomList = Mod_Room::ShowRoomList;
    // Label 22 of the hall window and the notice window's tag, once those windows are built.
    s.ShowGoldLabel = [](const std::u16string& text) {
        const int16_t form = Mod_EngineOper::RoomForm;
        // The tests run left to right and each protects the next: the number must name a built
        // window before its labels are asked for, and label 22 must be within their bound before
        // it is written. If one fails, the text is dropped and not kept for later.
        if (form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).Labels.UBound() >= 22)
            Mod_Form::Forms(form).Labels(22).Setcaption(text);
    };
    s.ShowRoomMsg = Mod_Room::ShowRoomMsg;
    s.SetRoomMsgTag = [](const std::u16string& tag) {
        const int16_t form = Mod_EngineOper::RoomMsgForm;
        // The window number is looked up at each call, since it is 0 until the notice window is
        // built; a tag set before then is lost.
        if (form > 0 && form <= Mod_Form::FormCount()) Mod_Form::Forms(form).DxForm().SetTag(tag);
    };
    s.UIRender = Mod_EngineOper::UIRender;
    s.UpdateRoomPrizePool = Mod_Room::UpdateRoomPrizePool;
    s.UpdateCheckPrize = Mod_Room::UpdateCheckPrize;
    s.ClearSharedTooltip = [] {
        Mod_Function::SharedTooltip().Settext(u"");
        Mod_Function::SharedTooltip().SetVisible(0);
    };
    s.loadDownQuery_ButtonClick = Mod_Function::loadDownQuery_ButtonClick;
    s.OnLostDevice = [] {
        // The toolkit pointer is fetched anew each time and may be null, in which case there are
        // no device objects to handle.
        if (toolkit::UI_clsInit* ui = Mod_EngineOper::UiToolkit()) ui->OnLostDevice();
    };
    s.OnResetDevice = [] {
        if (toolkit::UI_clsInit* ui = Mod_EngineOper::UiToolkit()) ui->OnResetDevice();
    };
    s.PlaySound = [](const std::u16string& name, int32_t, int32_t game, int16_t kind) {
        // The second argument is ignored, and the game flag is reduced to two values: 0 stays 0,
        // while anything else, such as 1, becomes -1.
        Mod_Function::PlaySound(name, static_cast<int16_t>(game != 0 ? -1 : 0), kind);
    };
    s.UpdateUserinfo = Mod_Function::UpdateUserinfo;
    s.getLGameid = Mod_Game::getLGameid;
    s.CheckLoadDown = Mod_Game::CheckLoadDown;
    // An empty `std::function` throws `std::bad_function_call` when called, so the reply handlers
    // first get a body that does nothing.
    auto none = [](const HallFields&) {};
    // The list holds pointers so that the loop writes into the hooks of `s` itself and not into
    // copies.
    for (auto* h : {&s.BugRoomShopGoods, &s.RoomShopGoodsList, &s.RoomGoodsList, &s.GetRoomPrizePool, &s.CheckMsg,
                    &s.GoldTopTen, &s.StartCheckPrize, &s.GetCheckPrize, &s.RevRegister, &s.SynthesizeGoods,
                    &s.RevRoseContribute, &s.ChangeRoseNum, &s.GetLimitRoseNum, &s.chooseEnterGame, &s.LastGameTip})
        *h = none;
    // The real handlers must be assigned after the loop above; moved before it, they would be
    // overwritten by the empty body.
    s.RevRegister = Mod_Room::RevRegister;
    s.RoomGoodsList = Mod_Room::RoomGoodsList;
    s.RoomShopGoodsList = Mod_Room::RoomShopGoodsList;
    s.BugRoomShopGoods = Mod_Room::BugRoomShopGoods;
    s.SynthesizeGoods = Mod_Room::SynthesizeGoods;
    // This hook also takes a `checkGold` flag, so its type differs and it cannot be in the loop;
    // this line is its only binding.
    s.GetGameIp = Mod_RecMsg::GetGameIp;
    s.chooseEnterGame = Mod_RecMsg::chooseEnterGame;
    s.LastGameTip = Mod_RecMsg::LastGameTip;
    s.GetRoomPrizePool = Mod_Room::GetRoomPrizePool;
    s.GoldTopTen = Mod_Room::GoldTopTen;
    s.CheckMsg = Mod_Room::CheckMsg;
    s.StartCheckPrize = Mod_Room::StartCheckPrize;
    s.GetCheckPrize = Mod_Room::GetCheckPrize;
    s.RevRoseContribute = Mod_Room::RevRoseContribute;
    s.ChangeRoseNum = Mod_Room::ChangeRoseNum;
    s.GetLimitRoseNum = Mod_Room::GetLimitRoseNum;
    // The game notices have no default from the loop either. A hook added to the struct needs its
    // own line here, or calling it throws.
    s.TellGameAboutPropChang = Mod_Function::TellGameAboutPropChang;
    s.TellGameAboutFish_start = Mod_Function::TellGameAboutFish_start;
    s.TellGameAboutFish_result = Mod_Function::TellGameAboutFish_result;
    s.TellGame_RoseComp = Mod_Function::TellGame_RoseComp;
    s.TellGame_ServerMsg = Mod_Function::TellGame_ServerMsg;
    s.ShowRoomPrizePool = Mod_Room::ShowRoomPrizePool;
    return s;
}

HallServices& Current() {
    static HallServices s = LeastBodies();
    return s;
}

}  // namespace

HallServices& Services() { return Current(); }

// Assigns into the same object, so references from `Services` stay valid while each replaced hook
// is dropped. A hook must not call this while it runs, because the assignment destroys its own
// function object.
void ResetServices() { Current() = LeastBodies(); }
