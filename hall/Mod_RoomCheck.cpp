// The draw window's state, buttons, replies and animation.
#include "hall/Mod_RoomCheck.h"

#include <random>

#include "hall/EventServices.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;
namespace txt = platform::text;

constexpr char16_t kDrawSound[] = u"\u62bd\u5956";  // 抽奖
constexpr char16_t kWinSound[] = u"\u4e2d\u5956";   // 中奖
// Length of the even-paced first phase of a draw, before the highlight slows down.
constexpr uint32_t kRunMs = 2500;
// UpdateCheckPrize divides by a literal 10 when it places the flying picture, so that divisor has
// to change together with this count.
constexpr int16_t kFlightSteps = 10;

// The one draw state, shared by the reply handlers, the buttons and UpdateCheckPrize. `running` is
// 0 when idle and -1 during a draw. `slowStepsLeft` is -1 until the slow phase has been measured
// and 0 once it is over.
CheckAnimation g_check;

// An empty function means that no source was set, and NextCheckUniform then uses its own
// generator.
std::function<double()>& CheckUniform() {
    static std::function<double()> uniform;
    return uniform;
}

double NextCheckUniform() {
    if (CheckUniform()) return CheckUniform()();
    // Seeded once, on first use, and kept for later calls.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

void CheckStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Room", f); }

std::u16string CheckNumber(int64_t v) { return txt::FromUtf8(std::to_string(v)); }

uint32_t CheckNow() { return platform::sys::timeGetTime(); }
// The unsigned subtraction comes first, so a clock that wrapped still gives the right span: from
// 0xFFFFFFF0 to 0x10 it is 32 ms.
int32_t CheckSince(uint32_t then) { return static_cast<int32_t>(CheckNow() - then); }

// Raises an error while the draw window does not exist, so its callers reach it inside a
// CheckStep.
Mod_Form::FormRecord& DrawWindow() {
    if (eo::RoomCheckForm <= 0 || eo::RoomCheckForm > Mod_Form::FormCount())
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(eo::RoomCheckForm);
}

// Pictures 1 to 8 are the ring of goods, 9 is the display of the prize, 10 the picture that flies
// to it, 11 the highlight and 12 the win marker.
tk::UI_clsPicture& DrawSlot(int16_t i) { return DrawWindow().Pictures(i); }

int32_t CheckField(const std::vector<std::u16string>& msg, size_t i) {
    // A missing field raises an error instead of reading as 0. The assignment around the call is
    // then skipped, and the variable keeps its earlier value.
    if (i >= msg.size()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return txt::ValWhole32(msg[i]);
}

// Picture `p` of the draw window shows frame 0 of engine picture (7, id).
void LoadCheckPicture(tk::UI_clsPicture& p, int32_t id) {
    mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
    // Without frames the picture stays as it was, which for a slot just cleared by ShowRoomCheck
    // means hidden.
    if (set.Count < 1) return;
    p.LoadFromTexture(set.Textures[0], txt::CLng(set.Width[0]), txt::CLng(set.Height[0]), 0, 0);
    p.Setcanmove(tk::kFalse);
    p.SetVisible(tk::kTrue);
}

// Button 1 usable (with its attention animation) while draws are left.
void OfferCheckDraw(const char* proc) {
    // Read once, so the button and its animation follow the same answer.
    const bool left = myinfo.drawsLeft > 0;
    CheckStep(proc, [left] { DrawWindow().Buttons(1).SetEnabled(left ? tk::kTrue : tk::kFalse); });
    CheckStep(proc, [left] {
        tk::UI_clsAnimation& a = DrawWindow().Animations(1);
        if (left) {
            a.StartAnimation(1);
            a.SetVisible(tk::kTrue);
            a.SetIsLoop(tk::kTrue);
        } else {
            a.SetVisible(tk::kFalse);
        }
    });
}

// Picture `picture` shown `left` and `up` pixels left of and above the current slot.
void ShowBesideCurrentSlot(const char* proc, int16_t picture, float left, float up) {
    CheckStep(proc, [=] {
        tk::UI_clsPicture& s = DrawSlot(g_check.currentSlot);
        tk::UI_clsPicture& p = DrawSlot(picture);
        p.SetLeft(s.Left() - left);
        p.SetTop(s.Top() - up);
        p.SetVisible(tk::kTrue);
    });
}

// The highlight frame 3 pixels left of and above the current slot.
void PlaceCheckHighlight(const char* proc) { ShowBesideCurrentSlot(proc, 11, 3, 3); }

void MoveCheckHighlight(const char* proc) {
    // Slots count from 1 to 8, so the remainder 0 stands for slot 8: 7 gives 8 % 8 = 0 and becomes
    // 8, and 8 gives 9 % 8 = 1.
    g_check.currentSlot = static_cast<int16_t>((g_check.currentSlot + 1) % 8);
    if (g_check.currentSlot == 0) g_check.currentSlot = 8;
    PlaceCheckHighlight(proc);
    CheckStep(proc, [] { Services().PlaySound(kDrawSound, 0, 0, 2); });
}

void EndCheckDraw(const char* proc) {
    // Cleared first, so the next UpdateCheckPrize call returns at once and the ending is not
    // played again.
    g_check.running = 0;
    g_check.slowStepsLeft = -1;
    CheckStep(proc, [] { DrawSlot(10).SetVisible(tk::kFalse); });
    CheckStep(proc, [] { DrawSlot(11).SetVisible(tk::kFalse); });
    // The win marker.
    ShowBesideCurrentSlot(proc, 12, 35, 38);
    CheckStep(proc, [] {
        tk::UI_clsPicture& display = DrawSlot(9);
        // The slow phase has stopped the highlight on the target, so the current slot is the
        // winning one here.
        display.SetGoods_Index(DrawSlot(g_check.currentSlot).Goods_Index());
        LoadCheckPicture(display, display.Goods_Index());
    });
    CheckStep(proc, [] { Services().PlaySound(kWinSound, 0, 0, 2); });
    // Asks for the prize after the animation; GetCheckPrize handles the answer. If the window is
    // closed during a draw, button 2 sends this request instead and this function is not reached.
    CheckStep(proc, [] { SendRoomGetCheckPrize(myinfo.userId); });
    // StartCheckPrize has already taken this draw off `drawsLeft`, so the button comes back only
    // if another one remains.
    OfferCheckDraw(proc);
}

}  // namespace

const CheckAnimation& CheckState() { return g_check; }
void SetCheckRandom(std::function<double()> uniform) { CheckUniform() = std::move(uniform); }
// Drops the random source as well, so SetCheckRandom has to be called after a reset, not before
// it.
void ResetCheckState() {
    g_check = {};
    CheckUniform() = nullptr;
}

bool DrawGoodsEntry(int32_t number, std::u16string& name, int32_t& picture) {
    clsIniFile ini;
    ini.SetINIFileName(Mod_Game::IniPath + u"draw.ini");
    const std::vector<std::u16string> parts =
        txt::Split(ini.GetIniKey(u"drawgoods", u"goods" + CheckNumber(number)), u"|");
    // An entry has the form name|picture: "Rose|120" gives the name "Rose" and picture 120. Any
    // other number of parts returns false and leaves both outputs untouched.
    if (parts.size() != 2) return false;
    name = parts[0];
    picture = txt::ValWhole32(parts[1]);
    return true;
}

// Fields 0 to 3 are single values, field 4 is the number of goods and their ids follow from field
// 5. Each value is stored in its own step, so one bad field does not stop the others.
void CheckMsg(const std::vector<std::u16string>& msg) {
    const char* proc = "CheckMsg";
    CheckStep(proc, [&] { myinfo.drawCode = txt::CInt(static_cast<double>(CheckField(msg, 0))); });
    CheckStep(proc, [&] { myinfo.drawNum = txt::CInt(static_cast<double>(CheckField(msg, 1))); });
    CheckStep(proc, [&] { myinfo.drawsLeft = txt::CInt(static_cast<double>(CheckField(msg, 2))); });
    CheckStep(proc, [&] { myinfo.drawValue = CheckField(msg, 3); });
    CheckStep(proc, [&] {
        int32_t n = CheckField(msg, 4);
        const int32_t carried = msg.size() > 5 ? static_cast<int32_t>(msg.size() - 5) : 0;
        // The announced count is not taken on trust: with 10 fields and a count of 8, only 5 ids
        // are present and n becomes 5. ShowRoomCheck then leaves the slots empty, as it fills them
        // for exactly 8 goods.
        if (n > carried) n = carried;
        if (n < 0) n = 0;
        myinfo.drawGoodsCount = txt::CInt(static_cast<double>(n));
        // Element 0 is unused, so goods i belongs to slot i. Its id is message field 4 + i, which
        // is field 5 for the first one.
        myinfo.drawGoods.assign(static_cast<size_t>(n) + 1, 0);
        for (int32_t i = 1; i <= n; ++i) myinfo.drawGoods[static_cast<size_t>(i)] = CheckField(msg, 4 + i);
    });
    // A new draw state (a new login) forgets a request whose reply never came.
    g_check.requested = false;
    if (myinfo.drawsLeft > 0) ShowRoomCheck();
}

void ShowRoomCheck() {
    const char* proc = "ShowRoomCheck";
    Mod_Game::LogTrace(u"ShowRoomCheck", u"\u65e0");  // 无
    // A value from 0 up to but not including 1 maps to slots 1 to 8: 0.5 gives 5 and 0.99 gives 8.
    // A source that returns exactly 1.0 would give 9, which the next line turns into 1.
    int16_t start = static_cast<int16_t>(NextCheckUniform() * 8 + 1);
    if (start < 1 || start > 8) start = 1;
    g_check.startSlot = g_check.currentSlot = start;
    // Opening the window afresh drops an animation that was still under way.
    g_check.running = 0;
    g_check.slowStepsLeft = -1;
    CheckStep(proc, [] { DrawWindow().Labels(3).Setcaption(CheckNumber(myinfo.drawNum)); });
    CheckStep(proc, [] { DrawWindow().Labels(5).Setcaption(CheckNumber(myinfo.drawsLeft)); });
    CheckStep(proc, [] { DrawSlot(9).LoadFromTexture(mod_QuillonEx::TextureRef{}, 32, 32, 0, 0); });
    CheckStep(proc, [] { DrawSlot(10).SetVisible(tk::kFalse); });
    // The slots are cleared whatever the number of goods. Otherwise RoomCheckStartTakePrize could
    // match an id left over from an earlier set.
    for (int16_t i = 1; i <= 8; ++i)
        CheckStep(proc, [i] {
            DrawSlot(i).SetVisible(tk::kFalse);
            DrawSlot(i).SetGoods_ID(0);
        });
    CheckStep(proc, [] { DrawSlot(11).SetVisible(tk::kFalse); });
    if (myinfo.drawGoodsCount == 8) {
        PlaceCheckHighlight(proc);
        CheckStep(proc, [] { DrawSlot(12).SetVisible(tk::kFalse); });
        for (int16_t i = 1; i <= 8; ++i)
            CheckStep(proc, [i] {
                std::u16string name;
                int32_t picture = 0;
                // The name and picture are looked up by slot number, while the id comes from the
                // server's list. A slot without an entry stays hidden and keeps id 0.
                if (!DrawGoodsEntry(i, name, picture)) return;
                tk::UI_clsPicture& s = DrawSlot(i);
                s.SetGoods_Index(static_cast<int16_t>(picture));
                LoadCheckPicture(s, picture);
                s.SetGoods_ID(static_cast<size_t>(i) < myinfo.drawGoods.size() ? myinfo.drawGoods[static_cast<size_t>(i)] : 0);
                s.Settooltiptext(name);
            });
    }
    CheckStep(proc, [] {
        DrawWindow().DxForm().SetVisible(tk::kTrue);
        eo::SelectedControlKey = u"Form" + CheckNumber(eo::RoomCheckForm);
    });
    OfferCheckDraw(proc);
    // A request still unanswered keeps its button.
    if (g_check.requested) CheckStep(proc, [] { DrawWindow().Buttons(1).SetEnabled(tk::kFalse); });
}

void RoomCheck_ButtonClick(int16_t button) {
    const char* proc = "RoomCheck_ButtonClick";
    Mod_Game::LogTrace(u"RoomCheck_ButtonClick", u" bindex =" + CheckNumber(button));
    if (button == 1) {
        // One request at a time: the flag set below blocks further clicks until StartCheckPrize or
        // a new CheckMsg clears it, and a running animation blocks them too.
        if (myinfo.drawsLeft <= 0 || g_check.requested || g_check.running != 0) return;
        g_check.requested = true;
        CheckStep(proc, [] { DrawWindow().Buttons(1).SetEnabled(tk::kFalse); });
        CheckStep(proc, [] { SendRoomStartCheck(myinfo.userId); });
    } else if (button == 2) {
        // Closing during the animation means EndCheckDraw will not run, so the prize is requested
        // here. When no draw is running there is nothing to ask for.
        if (g_check.running != 0) CheckStep(proc, [] { SendRoomGetCheckPrize(myinfo.userId); });
        g_check.running = 0;
        CheckStep(proc, [] { DrawWindow().DxForm().SetVisible(tk::kFalse); });
    }
}

void StartCheckPrize(const std::vector<std::u16string>& msg) {
    const char* proc = "StartCheckPrize";
    // Cleared before the fields are read, so even an incomplete reply ends the waiting.
    g_check.requested = false;
    // The start value -1 makes a reply without a result field count as a draw that did not happen.
    int32_t result = -1, prize = 0;
    CheckStep(proc, [&] { result = CheckField(msg, 0); });
    CheckStep(proc, [&] { prize = CheckField(msg, 1); });
    if (result != 0) {
        // Nothing was drawn: the button the request held is free again.
        if (myinfo.drawsLeft > 0) CheckStep(proc, [] { DrawWindow().Buttons(1).SetEnabled(tk::kTrue); });
        return;
    }
    CheckStep(proc, [] { DrawWindow().Buttons(1).SetEnabled(tk::kFalse); });
    CheckStep(proc, [] { DrawWindow().Animations(1).SetVisible(tk::kFalse); });
    RoomCheckStartTakePrize(prize);
    // The count drops as soon as the draw is granted, not when the animation ends. EndCheckDraw
    // later decides from this lower number whether to offer another draw.
    --myinfo.drawsLeft;
    CheckStep(proc, [] { DrawWindow().Labels(5).Setcaption(CheckNumber(myinfo.drawsLeft)); });
}

void RoomCheckStartTakePrize(int32_t id) {
    const char* proc = "RoomCheckStartTakePrize";
    Mod_Game::LogTrace(u"RoomCheckStartTakePrize", u" prizeid =" + CheckNumber(id));
    g_check.targetSlot = 0;
    for (int16_t i = 1; i <= 8 && g_check.targetSlot == 0; ++i)
        CheckStep(proc, [&] {
            if (DrawSlot(i).Goods_ID() == id) g_check.targetSlot = i;
        });
    // Without a slot for the prize there is nothing to stop on, and the animation is not started.
    if (g_check.targetSlot == 0) return;
    CheckStep(proc, [] { DrawWindow().Buttons(1).SetEnabled(tk::kFalse); });
    CheckStep(proc, [] { DrawWindow().Animations(1).SetVisible(tk::kFalse); });
    CheckStep(proc, [] { DrawSlot(12).SetVisible(tk::kFalse); });
    g_check.startTime = g_check.stepTime = CheckNow();
    // Tells UpdateCheckPrize to measure the slow phase when it gets there, because the slot
    // reached by then is not known yet.
    g_check.slowStepsLeft = -1;
    g_check.flightStepsLeft = kFlightSteps;
    g_check.running = -1;
}

// Has to be called repeatedly; each call moves the animation by one step at most. The phases are
// the even run, the slowing run to the target, the flight of the picture to the display, and
// EndCheckDraw.
void UpdateCheckPrize() {
    const char* proc = "UpdateCheckPrize";
    if (g_check.running == 0) return;
    const uint32_t now = CheckNow();
    const int32_t elapsed = static_cast<int32_t>(now - g_check.startTime);
    if (elapsed < static_cast<int32_t>(kRunMs)) {
        // A late call still moves only one slot and does not catch up. Where the highlight stands
        // after the run therefore depends on the timing of the calls.
        if (CheckSince(g_check.stepTime) >= 20) {
            MoveCheckHighlight(proc);
            g_check.stepTime = now;
        }
    } else if (g_check.slowStepsLeft != 0) {
        if (g_check.slowStepsLeft == -1) {
            const int16_t target = g_check.targetSlot, current = g_check.currentSlot;
            // Distance forward round the ring, 1 to 8. From slot 6 to target 3 it is 3 + 8 - 6 =
            // 5, and with the extra round below 13 steps, which end on 3. From 4 to 5 it is 1,
            // raised to 9, so 17 steps. Both additions are full rounds of 8 and leave the final
            // slot unchanged.
            int16_t d = target > current ? target - current : target + 8 - current;
            if (d < 3) d += 8;
            g_check.slowStepsLeft = static_cast<int16_t>(d + 8);
            g_check.stepInterval = 20;
        }
        if (CheckSince(g_check.stepTime) >= static_cast<int32_t>(g_check.stepInterval)) {
            // Each wait is 10 ms longer than the last: 20, 30, 40 and so on, which makes 140 ms
            // before the last of 13 steps.
            g_check.stepInterval += 10;
            MoveCheckHighlight(proc);
            --g_check.slowStepsLeft;
            g_check.stepTime = now;
        }
    } else if (g_check.flightStepsLeft > 0) {
        // Repeated on each call until the first flight step lowers the counter, setting the same
        // values again. It also ends the growing waits of the slow phase.
        if (g_check.flightStepsLeft == kFlightSteps) {
            g_check.stepInterval = 20;
            CheckStep(proc, [] {
                tk::UI_clsPicture& s = DrawSlot(g_check.currentSlot);
                tk::UI_clsPicture& flying = DrawSlot(10);
                flying.SetLeft(s.Left());
                flying.SetTop(s.Top());
                flying.SetGoods_Index(s.Goods_Index());
                LoadCheckPicture(flying, s.Goods_Index());
            });
        }
        if (CheckSince(g_check.stepTime) >= static_cast<int32_t>(g_check.stepInterval)) {
            const float f = static_cast<float>(g_check.flightStepsLeft);
            CheckStep(proc, [f] {
                tk::UI_clsPicture& s = DrawSlot(g_check.currentSlot);
                tk::UI_clsPicture& display = DrawSlot(9);
                tk::UI_clsPicture& flying = DrawSlot(10);
                // `f` falls from 10 to 1, the tenths of the way still to go. With the slot at 200
                // and the display at 100 the picture stands at 200 for 10, at 150 for 5 and at 110
                // for 1; EndCheckDraw then hides it.
                flying.SetLeft((s.Left() - display.Left()) * f / 10 + display.Left());
                flying.SetTop((s.Top() - display.Top()) * f / 10 + display.Top());
            });
            --g_check.flightStepsLeft;
            g_check.stepTime = now;
        }
    } else {
        EndCheckDraw(proc);
    }
}

void GetCheckPrize(const std::vector<std::u16string>& msg) {
    const char* proc = "GetCheckPrize";
    // As in StartCheckPrize, a missing result counts as a failure and leads to the failure notice.
    int32_t result = -1, prize = 0;
    CheckStep(proc, [&] { result = CheckField(msg, 0); });
    CheckStep(proc, [&] { prize = CheckField(msg, 1); });
    if (result == 0) {
        CheckStep(proc, [&] {
            std::u16string name;
            int32_t picture = 0;
            if (DrawGoodsEntry(prize, name, picture)) Services().ShowRoomMsg(u"\u606d\u559c\u60a8\u83b7\u5f97" + name);  // 恭喜您获得
        });
    } else {
        CheckStep(proc, [] { Services().ShowRoomMsg(u"\u62bd\u5956\u5931\u8d25"); });  // 抽奖失败
    }
    // Offered again after success and failure alike, according to the draws left.
    OfferCheckDraw(proc);
    if (myinfo.drawsLeft <= 0) CheckStep(proc, [] { Services().SetRoomMsgTag(u"\u62bd\u5956"); });  // 抽奖
}

void CheckPictureClick() {
    const char* proc = "Room_PictureMouseClick";
    CheckStep(proc, [] {
        if (eo::RoomForm <= 0) return;
        // The pressed look: frame 2 of the picture's engine picture, at frame 0's size.
        mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, 249);
        // Frame 2 exists only when the set has at least three; otherwise the picture keeps its
        // present look.
        if (set.Count > 2)
            Mod_Form::Forms(eo::RoomForm).Pictures(7).LoadFromTexture(set.Textures[2], txt::CLng(set.Width[0]),
                                                                      txt::CLng(set.Height[0]), 0, 0);
    });
    bool shown = false;
    // If the draw window does not exist, the error leaves `shown` false and the click counts as a
    // request to open it.
    CheckStep(proc, [&] { shown = DrawWindow().DxForm().Visible() != 0; });
    if (shown)
        RoomCheck_ButtonClick(2);
    else
        ShowRoomCheck();
}

}  // namespace Mod_Room
