// The procedures of the lobby, the hall services, the remembered logins, the download watchdog,
// the notice window and the interface pass that the hall session calls, one hook each, named
// after the procedure. Each hook starts with the least body that keeps the session working
// (most do nothing) until its module is bound in its place; tests install recorders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using HallFields = std::vector<std::u16string>;

struct HallServices {
    using FieldsHandler = std::function<void(const HallFields& fields)>;
    using GameFieldsHandler = std::function<void(const std::u16string& gameExe, const HallFields& fields)>;

    // ---- main window frmMain
    std::function<void(const std::u16string& caption)> SetMainCaption;
    std::function<void(bool visible)> SetMainVisible;
    std::function<void()> ActivateMainWindow;

    // ---- the hall window set: true when it was built (the login button's step)
    std::function<bool()> CreateHallForms;

    // ---- hall views
    std::function<void()> ShowRoom;
    std::function<void(int16_t button)> Room_ButtonClick;
    std::function<void()> ShowBaseInfo;
    // The room list into `roominfo`, and the hall's room tiles from it.
    std::function<void()> GetRoomInfo;
    std::function<void()> ShowRoomList;
    // Label 22 of the hall window: the gold as decimal text.
    std::function<void(const std::u16string& text)> ShowGoldLabel;
    // The hall notice window: its text, and its window tag ("被挤下线", "重连失败").
    std::function<void(const std::u16string& text)> ShowRoomMsg;
    std::function<void(const std::u16string& tag)> SetRoomMsgTag;
    std::function<void()> UIRender;
    std::function<void()> UpdateRoomPrizePool;
    std::function<void()> UpdateCheckPrize;
    // The shared tooltip: text emptied and hidden at the start of every hall frame.
    std::function<void()> ClearSharedTooltip;
    // The download question's buttons (3 refuses).
    std::function<void(int16_t button)> loadDownQuery_ButtonClick;
    // The interface's device objects on a lost or a reset device.
    std::function<void()> OnLostDevice;
    std::function<void()> OnResetDevice;

    // ---- sound, remembered logins, watchdog
    std::function<void(const std::u16string& name, int32_t n, int32_t game, int16_t kind)> PlaySound;
    std::function<void(const std::u16string& account, const std::u16string& password, const std::u16string& ip,
                       const std::u16string& remember)>
        UpdateUserinfo;
    std::function<int32_t(const std::u16string& account)> getLGameid;
    std::function<void()> CheckLoadDown;

    // ---- reply handlers of the hall services
    FieldsHandler BugRoomShopGoods, RoomShopGoodsList, RoomGoodsList, GetRoomPrizePool, CheckMsg, GoldTopTen,
        StartCheckPrize, GetCheckPrize, RevRegister, SynthesizeGoods, RevRoseContribute, ChangeRoseNum,
        GetLimitRoseNum, chooseEnterGame, LastGameTip;
    std::function<void(const HallFields& fields, bool checkGold)> GetGameIp;

    // ---- notices to the running game client
    std::function<void(const std::u16string& gameExe)> TellGameAboutPropChang;
    GameFieldsHandler TellGameAboutFish_start, TellGameAboutFish_result, TellGame_RoseComp, TellGame_ServerMsg;
    // The hall's prize-pool figure redrawn from `myinfo.prizePool`.
    std::function<void()> ShowRoomPrizePool;
};

// The hooks in use.
HallServices& Services();
// Every hook back to its least body.
void ResetServices();
