// The hall's own windows: a tile's normal picture back when the pointer rests on the hall's
// background, the unfinished-game question, the rose-petal donation window and the promotion
// link.
#include "hall/EventServices.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomEnter.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "netclient/Mod_MD5.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Events {

namespace {

namespace eo = Mod_EngineOper;
namespace tx = platform::text;

void HallStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Events", f); }

std::u16string Decimal(int64_t v) { return tx::FromUtf8(std::to_string(v)); }

// The engine picture (kind 7) of hall tile `tile`; 0 for none.
int32_t TilePicture(int16_t tile, toolkit::UI_clsPicture& picture) {
    // The leading 0 is a filler that lets the tile number index the table directly: tile 4 gives
    // 268 and tile 5 gives 248.
    static constexpr int32_t kFixedTiles[] = {0, 245, 246, 247, 268, 248, 250, 249};
    if (tile >= 1 && tile <= 7) return kFixedTiles[tile];
    // Tiles 8 to 10 and those above 25 have no picture here. From 11 to 25 the answer depends on
    // what the tile currently holds.
    if (tile < 11 || tile > 25) return 0;
    // Tested before the room lookup, so this tile needs no valid room number in Goods_Index.
    if (tx::Trim(picture.Goods_Name()) == u"\u4efb\u52a1\u4e13\u533a") return 72;  // 任务专区
    const int16_t room = picture.Goods_Index();
    // Checked by hand because operator[] on a vector does not check; a bad room number becomes an
    // error instead of a stray read.
    if (room < 0 || static_cast<size_t>(room) >= Mod_Room::roominfo.size())
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Room::roominfo[static_cast<size_t>(room)].pic;
}

// The server room, address and port of a question button's tag ("a;b;c;"); empty when the tag
// holds fewer than three parts.
HallFields TagFields(const std::u16string& tag) {
    if (tag.empty()) return {};
    std::vector<std::u16string> parts = tx::Split(tag, u";");
    // Parts after the third are ignored, so the closing semicolon does no harm; "a;b" is too short
    // and gives the empty result that callers test for.
    if (parts.size() < 3) return {};
    return {parts[0], parts[1], parts[2]};
}

// Takes a double because the index comes from parsed text. The range is tested before the cast, so
// a negative or huge number is never converted; a fraction is cut, 3.7 reading room 3. The
// reference lasts until roominfo is resized.
const RoomRecord& RoomAt(double index) {
    if (index < 1 || index >= static_cast<double>(Mod_Room::roominfo.size()))
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Room::roominfo[static_cast<size_t>(index)];
}

}  // namespace

void Room_FormMouseMove() {
    HallStep("Room_FormMouseMove", [] {
        const int16_t form = eo::RoomForm;
        // HoverTile is read but not reset here, so the normal picture is loaded again on later
        // moves while it stays set.
        if (HoverTile == 0 || form <= 0) return;
        toolkit::UI_clsPicture& tile = Mod_Form::Forms(form).Pictures(HoverTile);
        if (tile.Visible() == 0) return;
        const int32_t id = TilePicture(HoverTile, tile);
        if (id <= 0) return;
        // Fetched again every time: nothing is kept between frames.
        mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
        // A set of one texture or none leaves the tile's picture unchanged. From two up, the first
        // texture is the normal picture.
        if (set.Count > 1)
            tile.LoadFromTexture(set.Textures[0], tx::CLng(set.Width[0]), tx::CLng(set.Height[0]), 0, 0);
    });
}

void LastGameQuery_ButtonClick(int16_t button) {
    const char* proc = "LastGameQuery_ButtonClick";
    Mod_Game::LogTrace(tx::FromUtf8(proc), u" bindex =" + Decimal(button));
    const int16_t form = eo::LastGameQueryForm;
    if (form == 0) return;
    // Hidden before the button is looked at, so the question closes whichever button was pressed
    // and even if a tag proves unusable.
    HallStep(proc, [&] { Mod_Form::Forms(form).DxForm().SetVisible(0); });
    HallStep(proc, [&] {
        Mod_Form::FormRecord& f = Mod_Form::Forms(form);
        if (button == 1) {
            const HallFields fields = TagFields(f.Buttons(1).Tag());
            if (fields.empty()) return;
            // The window's tag carries the room's index as text, while the button's tag carries
            // the server fields. An index below 1 ends the step before anything is recorded.
            const double index = tx::Val(f.DxForm().Tag());
            if (index < 1) return;
            // The room is recorded before the server is asked. Button 3 skips this and passes true
            // instead of false.
            Mod_Room::RecordGameRoom(RoomAt(index));
            Services().GetGameIp(fields, false);
        } else if (button == 3) {
            const HallFields fields = TagFields(f.Buttons(3).Tag());
            if (fields.empty()) return;
            Services().GetGameIp(fields, true);
        }
    });
}

void RoseContribute_ButtonClick(int16_t window, int16_t button) {
    const char* proc = "RoseContribute_ButtonClick";
    if (window <= 0) return;
    std::u16string text;
    HallStep(proc, [&] { text = Mod_Form::Forms(window).TextBoxes(1).text(); });
    // Parsed once for all the buttons; the typed text itself is kept for the messages and the
    // button's tag.
    const double amount = tx::Val(text);
    auto setAmount = [&](const std::u16string& t) {
        HallStep(proc, [&] { Mod_Form::Forms(window).TextBoxes(1).Settext(t); });
    };
    switch (button) {
        case 1:
            setAmount(u"0");
            HallStep(proc, [&] { Mod_Form::Forms(window).DxForm().SetVisible(0); });
            break;
        case 2:
            // Stops at zero: 5 becomes 4, and 0 stays 0.
            setAmount(amount > 0 ? tx::CStr(amount - 1) : u"0");
            break;
        case 3: {
            // The smaller of what the user owns and what today still allows. With 120 petals and
            // 80 left today the limit is 80: 79 steps up to 80, and 80 or more is set to 80.
            const int32_t limit = RosePetals < RoseLeftToday ? RosePetals : RoseLeftToday;
            setAmount(amount >= limit ? Decimal(limit) : tx::CStr(amount + 1));
            break;
        }
        case 4:
            HallStep(proc, [&] {
                if (amount <= 0) return;
                // Typed amounts bypass the limit of the step buttons, so both bounds are tested
                // again here. The user's own stock comes first, and one message at most is shown.
                if (amount > RosePetals) {
                    Services().ShowRoomMsg(u"\u60a8\u7684\u73ab\u7470\u82b1\u74e3\u6570\u91cf\u4e0d\u591f" + text +  // 您的玫瑰花瓣数量不够
                                           u"\u4e2a");                                                       // 个
                    return;
                }
                if (amount > RoseLeftToday) {
                    Services().ShowRoomMsg(
                        u"\u60a8\u4eca\u5929\u5269\u4e0b\u6350\u732e\u73ab\u7470\u82b1\u6570\u91cf\u4e3a" +  // 您今天剩下捐献玫瑰花数量为
                        Decimal(RoseLeftToday) + u"\u4e2a");
                    return;
                }
                // Without the hall connection no reply could come to enable the button again.
                if (!Mod_Room::HallOnline || MsgRecvEx().GetConnectState() != 7) return;
                toolkit::UI_clsButton& donate = Mod_Form::Forms(window).Buttons(4);
                // Disabled before sending, so a second press cannot donate again while the reply
                // is awaited. The tag keeps the amount that was asked for.
                donate.SetEnabled(0);
                donate.SetTag(text);
                // The amount is at most RoseLeftToday here, a 16-bit value, so the conversion
                // stays in range.
                Mod_Room::SendRoomRoseContribute(4, tx::CInt(amount));
            });
            break;
        default:
            break;
    }
}

std::u16string PromotionAddress(int32_t userId) {
    clsIniFile ini;
    ini.SetINIFileName(tx::FromUtf8(Mod_Game::ProgramFolder + "/setting.ini"));
    const std::u16string page = ini.GetIniKey(u"promotion", u"url");
    const std::u16string key = ini.GetIniKey(u"promotion", u"key");
    if (page.empty() || key.empty()) return u"";
    const std::u16string id = Decimal(userId);
    // The digest covers the user number followed directly by the key: for user 42 and key "k" the
    // text hashed is "42k". The page must already be free of a query, since "?" is added here.
    return page + u"?d1=" + id + u"&d2=" + Mod_MD5::MD5Text(id + key);
}

void Room_LableClick(int16_t label) {
    HallStep("Room_LableClick", [&] {
        // Both labels lead to the same page, here and in the hover handler below.
        if (label != 25 && label != 26) return;
        const std::u16string address = PromotionAddress(myinfo.userId);
        if (address.empty()) return;
        EventHooks().OpenPage(tx::ToUtf8(address));
    });
}

void Room_LableMouseMove(int16_t label) {
    HallStep("Room_LableMouseMove", [&] {
        if (label != 25 && label != 26) return;
        // Pointer 99 doubles as a mark that the hover is already shown, so repeated moves over the
        // label do no further work until the pointer is changed elsewhere.
        if (EventHooks().MainPointer() == 99) return;
        EventHooks().SetMainPointer(99);
        Mod_Form::FormRecord& hall = Mod_Form::Forms(eo::RoomForm);
        const float digits = static_cast<float>(Decimal(myinfo.userId).size());
        toolkit::UI_clsPicture& mark = hall.Pictures(42);
        // Widens the mark by 9 for each digit of the user number: 12345 has five digits and adds
        // 45 to the width of label 25.
        mark.Setwidth(hall.Labels(25).width() + 9 * digits);
        mark.SetVisible(1);
    });
}

}  // namespace Mod_Events
