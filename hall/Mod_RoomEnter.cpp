// The hall window's category buttons and room tiles under a click.
#include "hall/Mod_RoomEnter.h"

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_FunctionSound.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomList.h"
#include "hall/Mod_RoomRose.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

namespace retx = platform::text;

constexpr char kRoomEnterModule[] = "Mod_Room";
constexpr char16_t kEnterTaskArea[] = u"\u4efb\u52a1\u4e13\u533a";  // 任务专区
// Marks the chosen category button. `ClearSelectedLook` resets just the buttons holding this
// value, so a button in another state keeps it.
constexpr int16_t kSelectedLook = 8;

// Runs one step under the trap and drops the result, so an error ends that step and the caller
// goes on with the next one. Where the outcome decides what follows, `Trap` is called directly and
// its result tested.
void RoomEnterStep(const char* proc, const std::function<void()>& f) {
    platform::sys::Trap(proc, kRoomEnterModule, f);
}

std::u16string RoomEnterNumber(int64_t v) { return retx::FromUtf8(std::to_string(v)); }

// Throws while the hall window has no positive form number, so call it inside a trapped step, as
// the callers here do.
Mod_Form::FormRecord& EnterHallWindow() {
    if (Mod_EngineOper::RoomForm <= 0)
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(Mod_EngineOper::RoomForm);
}

// Hands out a reference into `roominfo`, valid while that list is not rebuilt. Index 0 passes this
// check; `Room_ButtonClick` keeps it out beforehand with `k > 0`.
const RoomRecord& EnterRoom(int64_t k) {
    if (k < 0 || k >= static_cast<int64_t>(roominfo.size()))
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return roominfo[static_cast<size_t>(k)];
}

// Each of the twelve buttons has its own trap, so one that cannot be reached does not keep the
// others from losing the look.
void ClearSelectedLook(const char* proc) {
    for (int16_t i = 1; i <= 12; ++i)
        RoomEnterStep(proc, [i] {
            toolkit::UI_clsButton& button = EnterHallWindow().Buttons(i);
            if (button.State() == kSelectedLook) button.SetState(0);
        });
}

// The range is tested first, so `Forms` is not asked for a number outside 1 to `FormCount()`.
bool WindowShown(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).DxForm().Visible() != 0;
}

// A game room's tile: the checks, the room recorded as the current game room, the launcher.
void GameRoomClick(int16_t p) {
    const char* proc = "Room_PictureMouseClick";
    int64_t k = 0;
    if (!platform::sys::Trap(proc, kRoomEnterModule, [&] { k = EnterHallWindow().Pictures(p).Goods_Index(); }))
        return;
    // The tile carries an index into `roominfo`. 0 counts as no room, and an index past the end of
    // the present list is ignored without a message.
    if (k <= 0 || k >= static_cast<int64_t>(roominfo.size())) return;
    // A copy, so the record stays usable through the calls below even if one of them changes
    // `roominfo`.
    const RoomRecord room = roominfo[static_cast<size_t>(k)];
    if (room.gameExeName.empty() || room.Roomid <= 0) return;
    RoomEnterStep(proc, [] {
        if (WindowShown(Mod_EngineOper::LastGameQueryForm))
            Mod_Form::Forms(Mod_EngineOper::LastGameQueryForm).DxForm().SetVisible(0);
    });
    // Both must hold: the room's program runs and the user is in this very room. The same program
    // running for another room falls through to the next check.
    if (Mod_MD5::Exitproc(room.gameExeName + u".exe") && myinfo.roomId == room.Roomid) {
        Services().ShowRoomMsg(u"\u5df2\u5728\u8be5\u6e38\u620f\u4e2d\uff01");  // 已在该游戏中！
        return;
    }
    // `gameExe` is the program `RecordGameRoom` stored last, already with ".exe"; it is empty
    // while no game room is recorded. This check comes second because the room's own running game
    // would usually match here too and get the more general message.
    if (!myinfo.gameExe.empty() && Mod_MD5::Exitproc(myinfo.gameExe)) {
        // 您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！
        Services().ShowRoomMsg(
            u"\u60a8\u5df2\u7ecf\u5728\u6e38\u620f\u4e2d\uff0c\u8bf7\u5148\u9000\u51fa\u6b63\u5728\u8fdb\u884c\u7684"
            u"\u6e38\u620f\uff0c\u518d\u5f00\u59cb\u65b0\u6e38\u620f\uff01");
        return;
    }
    if (Mod_Function::LoadDownQuery().visible) RoomEnterStep(proc, [] { Services().loadDownQuery_ButtonClick(3); });
    // Entry 0 is skipped. An entry blocks the start when it has the same game id and is in use;
    // one with `InUse` 0 does not.
    for (size_t i = 1; i < myinfo.loadDownList.size(); ++i) {
        const LoadDownRecord& entry = myinfo.loadDownList[i];
        if (entry.GameId == room.gid && entry.InUse != 0) {
            Mod_Game::LogDebug(u"******** \u5df2\u7ecf\u5728\u5217\u8868\u91cc\u9762\u54af\u3002\u3002" +  // 已经在列表里面咯。。
                               room.parentName + room.na);
            Services().ShowRoomMsg(u"\u8be5\u6e38\u620f\u7b49\u5f85\u4e0b\u8f7d\u4e2d\uff0c\u8bf7\u7a0d\u540e\u3002\u3002\u3002");  // 该游戏等待下载中，请稍后。。。
            return;
        }
    }
    // Tested before the room is recorded, so a missing launcher leaves the previous game room in
    // `myinfo`.
    if (!Mod_Function::Is_File_Exist(Mod_Game::LauncherPath, u"launch.exe")) {
        Services().ShowRoomMsg(u"launch.exe\u4e22\u5931\uff0c\u542f\u52a8\u6e38\u620f\u5931\u8d25\uff01");  // launch.exe丢失，启动游戏失败！
        return;
    }
    RecordGameRoom(room);
    Mod_Game::LogDebug(u"*\u8bf7\u6c42\u542f\u52a8\uff1a" + Mod_Game::LauncherPath + u" " +  // *请求启动：
                       RoomEnterNumber(static_cast<int64_t>(Mod_Game::MainWindow)) + u"-" + room.gameExeName + u"-" +
                       RoomEnterNumber(room.gid));
    // A start that fails is told to the user; the room stays recorded.
    Mod_Function::StartLauncherFor(room.gameExeName, room.gid);
}

HallPictureHooks LeastHallPictureBodies() {
    HallPictureHooks h;
    h.FunctionPictureClick = FunctionPictureClick;
    h.RoseTaskClick = RoseTaskClick;
    return h;
}

// Built on first use and shared from then on: a handler set through the returned reference stays
// in place until `ResetHallPictures`.
HallPictureHooks& CurrentHallPictures() {
    static HallPictureHooks h = LeastHallPictureBodies();
    return h;
}

}  // namespace

// Takes two different ids: `relationId` is the room's id in the list, `roomRid` its server room
// id. `gameExe` gets ".exe" added because the running-game check in `GameRoomClick` passes it on
// as it stands. `myinfo.roomId`, which that function compares, is not set here.
void RecordGameRoom(const RoomRecord& room) {
    myinfo.relationId = room.id;
    myinfo.roomName = room.na;
    myinfo.roomRid = room.Roomid;
    myinfo.gameId = room.gid;
    myinfo.gameFolder = room.gameExeName;
    myinfo.gameExe = room.gameExeName + u".exe";
}

HallPictureHooks& HallPictures() { return CurrentHallPictures(); }
// Assigns into the same object, so references obtained earlier stay valid and see the default
// handlers.
void ResetHallPictures() { CurrentHallPictures() = LeastHallPictureBodies(); }

void Room_ButtonClick(int16_t b) {
    const char* proc = "Room_ButtonClick";
    Mod_Game::LogTrace(u"Room_ButtonClick  bindex = " + RoomEnterNumber(b), u"\u65e0");  // 无
    if (b >= 1 && b <= 11) {
        bool shown = false;
        // `shown` stays false if the button cannot be read. A hidden button returns before
        // `ClearSelectedLook`, so the present selection is kept.
        if (!platform::sys::Trap(proc, kRoomEnterModule, [&] { shown = EnterHallWindow().Buttons(b).Visible() != 0; }) ||
            !shown)
            return;
        ClearSelectedLook(proc);
        int16_t k = 0;
        // The button's tag holds the index of its room in `roominfo` as text: "7" leads to
        // `roominfo[7]`. If reading it fails, `k` stays 0 and no room is opened.
        RoomEnterStep(proc, [&] { k = retx::CInt(retx::Val(EnterHallWindow().Buttons(b).Tag())); });
        if (k > 0)
            RoomEnterStep(proc, [&] {
                const RoomRecord& room = EnterRoom(k);
                // The ids are taken before `ShowSubRoomList`, and `serverRoom` then picks the
                // branch: above 0 the room is entered, otherwise the button becomes the selected
                // category.
                const int32_t id = room.id, serverRoom = room.Roomid;
                ShowSubRoomList(id);
                if (serverRoom > 0) {
                    // Entered at once, without the launcher: the room's own game is the one the
                    // answer starts (a room naming none leaves the last game room's as it was).
                    if (!room.gameExeName.empty()) RecordGameRoom(room);
                    // Sent after the recording, since the answer starts the game that `myinfo`
                    // names at that time.
                    SendRoomEnter(serverRoom);
                } else {
                    EnterHallWindow().Buttons(b).SetState(kSelectedLook);
                }
            });
        // Runs even when the tag gave no room or the step above failed.
        RoomEnterStep(proc, [] { EnterHallWindow().Pictures(39).SetVisible(0); });
    } else if (b == 12) {
        bool shown = false;
        if (!platform::sys::Trap(proc, kRoomEnterModule, [&] { shown = EnterHallWindow().Buttons(12).Visible() != 0; }) ||
            !shown)
            return;
        ClearSelectedLook(proc);
        RoomEnterStep(proc, [] { EnterHallWindow().Buttons(12).SetState(kSelectedLook); });
        ShowTaskRoomList();
    }
}

void Room_PictureMouseClick(int16_t p) {
    const char* proc = "Room_PictureMouseClick";
    if (p == 7) {
        CheckPictureClick();
    } else if (p >= 1 && p <= 6) {
        RoomEnterStep(proc, [p] { HallPictures().FunctionPictureClick(p); });
    } else if (p >= 11 && p <= 25) {
        std::u16string name;
        if (!platform::sys::Trap(proc, kRoomEnterModule, [&] { name = EnterHallWindow().Pictures(p).Goods_Name(); }))
            return;
        // Tiles 11 to 25 are shared, so the task tile is known by its name, not by its number;
        // spaces around the name do not matter.
        if (retx::Trim(name) == kEnterTaskArea)
            RoomEnterStep(proc, [p] { HallPictures().RoseTaskClick(p); });
        else
            GameRoomClick(p);
    }
}

}  // namespace Mod_Room
