// The hall window's category buttons, room tiles, the user's figures and the pictures' hover
// look. Only properties of controls the UI description made are set: nothing is created.
#include "hall/Mod_RoomList.h"

#include "hall/EventServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

namespace rltx = platform::text;

constexpr char kRoomListModule[] = "Mod_Room";
constexpr char16_t kTaskArea[] = u"\u4efb\u52a1\u4e13\u533a";  // 任务专区
constexpr char16_t kRoseTask[] = u"\u73ab\u7470\u4efb\u52a1";  // 玫瑰任务
// Tiles and captions advance together: picture 11 goes with label 2 and picture 25 with label 16.
// Both ranges must keep the same length, 15, because ShowSubRoomList bounds its loop by the tiles
// alone.
constexpr int16_t kFirstTile = 11, kLastTile = 25, kFirstCaption = 2, kLastCaption = 16;
// Shared by ShowTaskRoomList and HallPictureId, so the task tile's hover look comes from the same
// picture as its normal look.
constexpr int32_t kTaskPicture = 72;

void RoomListStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kRoomListModule, f); }

std::u16string RoomListNumber(int64_t v) { return rltx::FromUtf8(std::to_string(v)); }

// The hall window's record (error 9 while it is not built).
Mod_Form::FormRecord& HallWindow() {
    if (Mod_EngineOper::RoomForm <= 0)
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(Mod_EngineOper::RoomForm);
}

// Checks the upper bound as well, which HallWindow does not. The drawing functions test it once
// and leave early, instead of raising an error in each of their steps.
bool HallBuilt() { return Mod_EngineOper::RoomForm > 0 && Mod_EngineOper::RoomForm <= Mod_Form::FormCount(); }

const RoomRecord& RoomEntry(int64_t k) {
    // Index 0 passes and gives the empty room; a negative index or one past the table throws,
    // which ends the caller's step.
    if (k < 0 || k >= static_cast<int64_t>(roominfo.size()))
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return roominfo[static_cast<size_t>(k)];
}

// Frame `frame` (0 or 1) of engine picture `id` into hall picture `p`, sized as frame 0; only a
// picture of more than one frame has a hover look.
void LoadHallFrame(int16_t p, int32_t id, int16_t frame) {
    const mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
    // Count and Textures are tested separately because they are different fields: a Count of 2
    // with one texture must still stop frame 1 from being read past the end.
    if (set.Count <= 1 || set.Textures.size() <= static_cast<size_t>(frame) || set.Width.empty() ||
        set.Height.empty())
        return;
    // Loading a texture makes a picture movable: a tile stays where the hall put it.
    toolkit::UI_clsPicture& picture = HallWindow().Pictures(p);
    const int16_t canmove = picture.canmove();
    // Both frames take the size of frame 0, so the picture does not grow or shrink as the mouse
    // enters and leaves.
    picture.LoadFromTexture(set.Textures[static_cast<size_t>(frame)], rltx::CLng(set.Width[0]),
                            rltx::CLng(set.Height[0]), 0, 0);
    // Has to follow the load; put back earlier, the value would be overwritten by it.
    picture.Setcanmove(canmove);
}

// Frame 0 of picture `id`: a picture's normal look.
void LoadTileFrame0(int16_t p, int32_t id) {
    const mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
    // Unlike LoadHallFrame, this accepts a picture of a single frame and does not put `canmove`
    // back, so callers set it themselves after the call.
    toolkit::UI_clsPicture& tile = HallWindow().Pictures(p);
    if (set.Textures.empty() || set.Width.empty() || set.Height.empty()) {
        // With no usable picture the control gets an empty texture, so the look of the room shown
        // before does not remain.
        tile.LoadFromTexture({}, 1, 1, 0, 0);
        return;
    }
    tile.LoadFromTexture(set.Textures[0], rltx::CLng(set.Width[0]), rltx::CLng(set.Height[0]), 0, 0);
}

void EmptyTileArea(const char* proc) {
    // One step per control: a tile or caption that fails does not keep the others from being
    // cleared.
    for (int16_t p = kFirstTile; p <= kLastTile; ++p)
        RoomListStep(proc, [p] {
            toolkit::UI_clsPicture& tile = HallWindow().Pictures(p);
            // Index 0 refers to the empty room, so an emptied tile no longer leads to a room of
            // the previous list. The task mark in Goods_Name is not touched here.
            tile.SetGoods_Index(0);
            tile.LoadFromTexture({}, 78, 68, 0, 0);
            tile.SetVisible(0);
        });
    for (int16_t q = kFirstCaption; q <= kLastCaption; ++q)
        RoomListStep(proc, [q] { HallWindow().Labels(q).SetVisible(0); });
}

}  // namespace

int32_t HallPictureId(int16_t p) {
    // Slot 0 is padding that lets `p` index the array directly: picture 4 gives 268 and picture 7
    // gives 249.
    static constexpr int32_t kFunctionPictures[] = {0, 245, 246, 247, 268, 248, 250, 249};
    if (p >= 1 && p <= 7) return kFunctionPictures[p];
    // Stands before the window is touched, so a picture such as 8 or 36 gives 0 even when the hall
    // is not built.
    if (p < kFirstTile || p > kLastTile) return 0;
    toolkit::UI_clsPicture& tile = HallWindow().Pictures(p);
    // The name is tested before the index, because the task tile's Goods_Index is 0 and would lead
    // to the empty room instead of picture 72.
    if (rltx::Trim(tile.Goods_Name()) == kTaskArea) return kTaskPicture;
    return RoomEntry(tile.Goods_Index()).pic;
}

void ShowRoom() {
    const char* proc = "ShowRoom";
    Mod_Game::LogTrace(u"ShowRoom", u"\u65e0");  // 无
    // The state and the room id are set before the window test, so they change even when there is
    // no hall window to show.
    ClientState = 2;
    myinfo.roomId = 0;
    if (!HallBuilt()) return;
    RoomListStep(proc, [] { HallWindow().DxForm().SetVisible(-1); });
    RoomListStep(proc, [] { HallWindow().Labels(26).Setcaption(RoomListNumber(myinfo.userId)); });
    RoomListStep(proc, [] { EventHooks().ShowSoundSetting(); });
}

void ShowBaseInfo() {
    const char* proc = "ShowBaseInfo";
    Mod_Game::LogTrace(u"ShowBaseInfo", u"\u65e0");
    if (!HallBuilt()) return;
    RoomListStep(proc, [] { HallWindow().Labels(18).Setcaption(myinfo.nickname); });
    RoomListStep(proc, [] { HallWindow().Labels(22).Setcaption(GoldText(myinfo.gold)); });
    RoomListStep(proc, [] {
        LoadTileFrame0(36, myinfo.headKind == 1 ? 94 : 95);
        // Comes after LoadTileFrame0, since loading a texture makes a picture movable again.
        HallWindow().Pictures(36).Setcanmove(0);
        HallWindow().Pictures(36).SetVisible(-1);
    });
}

void ShowRoomList() {
    const char* proc = "ShowRoomList";
    Mod_Game::LogTrace(u"ShowRoomList", u"\u65e0");
    if (!HallBuilt()) return;
    // Clears all eleven buttons first, so a shorter list leaves no button of an earlier one
    // visible. Each category shown then switches its own button on again.
    for (int16_t b = 1; b <= 11; ++b)
        RoomListStep(proc, [b] {
            toolkit::UI_clsButton& button = HallWindow().Buttons(b);
            button.SetVisible(0);
            button.SetTag(u"");
            button.Settooltiptext(u"");
        });
    // Only eleven categories fit; the task area button is set up however many there are.
    int16_t b = 1;
    // With three top-level rooms, buttons 1 to 3 are filled and 4 to 11 stay hidden. `v` walks
    // TopRooms in its sorted order.
    for (int16_t v = 1; v <= TopRoomsNum && b <= 11; ++v, ++b)
        RoomListStep(proc, [b, v] {
            if (v >= static_cast<int16_t>(TopRooms.size()))
                throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
            const int16_t room = TopRooms[static_cast<size_t>(v)];
            toolkit::UI_clsButton& button = HallWindow().Buttons(b);
            // The tag holds the room's index in `roominfo`, not the relation id that
            // ShowSubRoomList takes, so a reader of the tag has to go through the record to get
            // that id.
            button.SetTag(RoomListNumber(room));
            button.Settooltiptext(RoomEntry(room).ds);
            button.SetVisible(-1);
        });
    RoomListStep(proc, [] {
        toolkit::UI_clsButton& task = HallWindow().Buttons(12);
        task.SetVisible(-1);
        task.SetTag(kTaskArea);
        task.Settooltiptext(kTaskArea);
    });
}

void ShowSubRoomList(int32_t id) {
    const char* proc = "ShowSubRoomList";
    Mod_Game::LogTrace(u"ShowSubRoomList  id = " + RoomListNumber(id), u"\u65e0");
    if (!HallBuilt()) return;
    // Emptied before the lookup, so an unknown id leaves a blank area rather than the previous
    // room's tiles.
    EmptyTileArea(proc);
    const int16_t k = GetRoomIndexByRelationId(id);
    if (k <= 0 || k >= static_cast<int16_t>(roominfo.size())) return;
    // A reference into `roominfo`: it stays valid as long as nothing in the loop below resizes or
    // rebuilds the table.
    const RoomRecord& parent = roominfo[static_cast<size_t>(k)];
    int16_t p = kFirstTile, q = kFirstCaption;
    // Three children fill pictures 11 to 13 and labels 2 to 4; with twenty, the last five are not
    // shown. The counters advance outside the step, so a child that fails leaves its own place
    // unfilled and the next keeps its position.
    for (int16_t v = 1; v <= parent.childNum && p <= kLastTile; ++v, ++p, ++q)
        RoomListStep(proc, [&, p, q, v] {
            if (v >= static_cast<int16_t>(parent.childList.size()))
                throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
            const int16_t c = parent.childList[static_cast<size_t>(v)];
            const RoomRecord& room = RoomEntry(c);
            toolkit::UI_clsLabel& caption = HallWindow().Labels(q);
            caption.Setcaption(room.na);
            caption.SetVisible(-1);
            LoadTileFrame0(p, room.pic);
            toolkit::UI_clsPicture& tile = HallWindow().Pictures(p);
            // HallPictureId reads this index back to find the room's picture for the hover look.
            tile.SetGoods_Index(c);
            tile.Settooltiptext(room.ds);
            // Removes the mark ShowTaskRoomList may have left on picture 11; with it,
            // HallPictureId would give 72 instead of this room's picture.
            tile.SetGoods_Name(u"");
            tile.Setcanmove(0);
            tile.SetVisible(-1);
        });
}

void ShowTaskRoomList() {
    const char* proc = "ShowTaskRoomList";
    Mod_Game::LogTrace(u"ShowTaskRoomList", u"\u65e0");
    if (!HallBuilt()) return;
    EmptyTileArea(proc);
    RoomListStep(proc, [] {
        toolkit::UI_clsLabel& caption = HallWindow().Labels(kFirstCaption);
        caption.Setcaption(kRoseTask);
        caption.SetVisible(-1);
    });
    RoomListStep(proc, [] {
        LoadTileFrame0(kFirstTile, kTaskPicture);
        toolkit::UI_clsPicture& tile = HallWindow().Pictures(kFirstTile);
        // This name is what marks the tile as the task tile, since EmptyTileArea has just set its
        // Goods_Index to 0.
        tile.SetGoods_Name(kTaskArea);
        tile.Settooltiptext(kRoseTask);
        tile.Setcanmove(0);
        tile.SetVisible(-1);
    });
}

void Room_PictureMouseMove(int16_t p) {
    const char* proc = "Room_PictureMouseMove";
    int16_t& hover = Mod_Events::HoverTile;
    if (!HallBuilt()) return;
    RoomListStep(proc, [&] {
        // 0 means no picture was hovered before. The return leaves this step alone, so the new
        // picture still gets its frame 1.
        if (hover == 0 || HallWindow().Pictures(hover).Visible() == 0) return;
        const int32_t id = HallPictureId(hover);
        if (id >= 1) LoadHallFrame(hover, id, 0);
    });
    // Set between the two steps and outside them, so a failed restore of the old picture cannot
    // leave the hover pointing at it.
    hover = p;
    // For p = 0 the id is 0 and nothing is loaded, so such a call just gives the old picture its
    // frame 0 back. For the picture already hovered, frame 0 is loaded and then frame 1 again.
    RoomListStep(proc, [p] {
        const int32_t id = HallPictureId(p);
        if (id >= 1) LoadHallFrame(p, id, 1);
    });
}

}  // namespace Mod_Room
