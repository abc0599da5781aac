// Quick phrases and faces at the table: the phrases-and-faces window and its pages, the speech
// bubble over a seat, the animated face beside it, the notice strip, the seat menu's rose and
// the phrase and face clicks with their rate limits. The texts come from the game's chat.ini.
#include "cardgame/Mod_FunctionChat.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/cls_sendMsg.h"
#include "client/Mod_Form.h"
#include "cardgame/rules/TableRecords.h"
#include "client/clsIniFile.h"
#include "client/clsInterFace.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
constexpr char kChatModule[] = "Mod_Function";
constexpr char16_t kPhraseSection[] = u"\u77ed\u8bed";                      // 短语
constexpr char16_t kFaceSection[] = u"\u5927\u8868\u60c5\u8d44\u6e90";      // 大表情资源
// Slots 1 to 6 are the window's animations 1 to 6, with their names in labels 4 to 9.
constexpr int kFacesAPage = 6;
constexpr int32_t kRoseGoodsId = 3;

// Clock readings in milliseconds of the last phrase and face sent. They count only while the
// matching flag below is true, so the first send after a start or a reset is not measured against
// a stale time.
uint32_t g_lastPhraseSent = 0, g_lastFaceSent = 0;
bool g_phraseSent = false, g_faceSent = false;

// Gives null for 0, the number of a window not yet created, and for a number past the last form,
// so callers need a single test before touching the window.
Mod_Form::FormRecord* ChatForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// An unknown seat gives 0, which ChatForm turns into null; FaceForm below follows the same rule.
int16_t SeatInfoForm(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    switch (seat) {
    case 0: return n.SelfInfo;
    case 1: return n.RightPlayerInfo;
    case 2: return n.LeftPlayerInfo;
    default: return 0;
    }
}

int16_t FaceForm(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    switch (seat) {
    case 0: return n.FaceSelf;
    case 1: return n.FaceRight;
    case 2: return n.FaceLeft;
    default: return 0;
    }
}

// A count that is no number, is not positive or reaches 10000 is taken as no faces at all, which
// keeps the cast and the page arithmetic in range.
int32_t FaceCount(clsIniFile& ini) {
    const double v = text::Val(ini.GetIniKey(kFaceSection, u"num"));
    return v > 0 && v < 10000 ? static_cast<int32_t>(v) : 0;
}

// Animation `a` rebuilt from engine picture `picture` (kind 7): 150 ms a frame at the first
// frame's size, looping, started at frame 1 and shown.
void FaceAnimation(toolkit::UI_clsAnimation& a, int32_t picture) {
    // Width and height come from the first frame and are repeated for every frame. A picture with
    // no textures gives an animation of 0 frames, with 1 by 1 standing in for the size. The frame
    // count is capped at 32767 because it is passed as an int16_t.
    const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, picture);
    const size_t frames = set.Textures.size();
    const float w = set.Width.empty() ? 1.0f : set.Width[0];
    const float h = set.Height.empty() ? 1.0f : set.Height[0];
    a.CreateSpriteQL(static_cast<int16_t>(std::min<size_t>(frames, 32767)), 150, set.Textures, std::vector<float>(frames, 0.0f),
                     std::vector<float>(frames, 0.0f), std::vector<float>(frames, w), std::vector<float>(frames, h));
    a.SetIsLoop(toolkit::kTrue);
    a.StartAnimation(1);
    a.SetVisible(toolkit::kTrue);
}

// The window becomes the one drawn above the others and offered the mouse first.
void ChatActivate(int16_t form) { Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{form}); }

void HideLittleChat() {
    if (auto* f = ChatForm(Mod_CreateForm::FormNames.LittleChat)) f->DxForm().SetVisible(toolkit::kFalse);
}

}  // namespace

std::string ChatIniPath() { return Mod_Game::GameIniPath + "chat.ini"; }

// The ini object is set up anew on each call, so no phrase is kept between calls.
std::u16string PhraseText(int32_t number) {
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(ChatIniPath()));
    return ini.GetIniKey(kPhraseSection, text::CStr(int64_t{number}));
}

// The two results are written only when true is returned. A first field outside 1 to 32767 still
// counts as an entry, with picture 0; fields after the second are ignored.
bool FaceEntry(int32_t number, int32_t& picture, std::u16string& name) {
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(ChatIniPath()));
    if (number <= 0 || number > FaceCount(ini)) return false;
    const std::vector<std::u16string> fields = text::Split(ini.GetIniKey(kFaceSection, text::CStr(int64_t{number})), u";");
    if (fields.size() < 2) return false;
    const double v = text::Val(fields[0]);
    picture = v > 0 && v < 32768 ? static_cast<int32_t>(v) : 0;
    name = fields[1];
    return true;
}

void ShowChatMsg(int32_t id, const std::u16string& chatstr) {
    AddMsgToShowMessage(id, chatstr, 0, 0);
    ShowBubble(id, chatstr, 0);
}

// State 0 is a chat phrase in label 5, state 1 a round's word in label 4. Each clears and hides
// the other label, so the two never share the bubble. Another state leaves both labels alone and
// only shows the bubble picture and renews its time.
void ShowBubble(int32_t seat, const std::u16string& chatText, uint8_t state) {
    if (CallProbe) CallProbe("ShowBubble", {text::CStr(int64_t{seat}), text::CStr(int64_t{state}), chatText});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    // A chat line or a round's word with no text (a phrase chat.ini lacks, a call code with no
    // word) would raise an empty bubble over the seat's name: none is shown.
    if ((state == 0 || state == 1) && chatText.empty()) return;
    auto* f = ChatForm(SeatInfoForm(seat));
    // The highest indexes used below, picture 6 and label 5, are tested once here, before anything
    // changes.
    if (!f || f->Pictures.UBound() < 6 || f->Labels.UBound() < 5) return;
    f->Pictures(6).SetVisible(toolkit::kTrue);
    auto& chat = f->Labels(5);
    auto& action = f->Labels(4);
    if (state == 0) {
        chat.Setcaption(u"<c:255, 218, 249, 252>" + chatText + u"</c>");
        chat.SetVisible(toolkit::kTrue);
        action.Setcaption(u"");
        action.SetVisible(toolkit::kFalse);
    } else if (state == 1) {
        action.Setcaption(chatText);
        action.SetVisible(toolkit::kTrue);
        chat.Setcaption(u"");
        chat.SetVisible(toolkit::kFalse);
    }
    // The bubble's picture carries the time of showing in its Goods_ID. The unsigned clock is
    // stored as a signed number, so a reader has to cast it back to uint32_t before taking a
    // difference.
    f->Pictures(6).SetGoods_ID(static_cast<int32_t>(platform::sys::timeGetTime()));
}

// A seat outside 0 to 2 has no form and returns early, which also keeps the index into
// FaceShowTime at the end in range. The time is written last, once the face is up, and a new face
// on the same seat restarts it.
void ShowfaceChat(int32_t seat, int16_t faceId, int16_t picture) {
    const int16_t form = FaceForm(seat);
    auto* f = ChatForm(form);
    if (!f || f->Animations.UBound() < 1) return;
    auto& a = f->Animations(1);
    FaceAnimation(a, picture);
    a.SetScX(1.5f);
    a.SetScY(1.5f);
    a.SetTag(text::CStr(int64_t{faceId}));
    f->DxForm().SetVisible(toolkit::kTrue);
    ChatActivate(form);
    Mod_EngineOper::FaceShowTime[static_cast<size_t>(seat)] = platform::sys::timeGetTime();
}

// Window 0 is fetched directly because ChatForm refuses the number 0.
void ShowServerMsg(const std::u16string& chatstr) {
    if (CallProbe) CallProbe("ShowServerMsg", {chatstr});
    auto& strip = Mod_Form::Forms(0);
    if (strip.Louvers.UBound() < 1) return;
    strip.Louvers(1).OpenLouver(chatstr, 0, 0);
}

// On the first opening the creation fills page 1, so only a request for another page goes on to
// the code below. The page is taken by reference but is not changed here.
void InitLittleChat(uint8_t& page) {
    auto& n = Mod_CreateForm::FormNames;
    if (n.LittleChat == 0) {
        Mod_CreateForm::Create_LittleChat();  // fills page 1 itself
        if (page == 1) return;
    }
    auto* f = ChatForm(n.LittleChat);
    if (!f) return;
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(ChatIniPath()));
    // The phrase list is rebuilt on page 1 only; turning to other pages leaves its rows as they
    // are.
    if (page == 1 && f->ListBoxes.UBound() >= 1) {
        auto& list = f->ListBoxes(1);
        list.Clear();
        const double count = text::Val(ini.GetIniKey(kPhraseSection, u"num"));
        // Row k holds phrase k, so LittleChat_PhraseClick can send the row number as the phrase
        // number. The limit of 32767 matches the int16_t that carries the row.
        for (int32_t k = 1; k <= count && k <= 32767; ++k)
            list.add(ini.GetIniKey(kPhraseSection, text::CStr(int64_t{k})), 0, u"", 0xFFFFFFFFu);
    }
    const int32_t faces = FaceCount(ini);
    // Rounded up: 13 faces give (13 + 5) / 6 = 3 pages, and no faces give 0.
    const int32_t pages = (faces + kFacesAPage - 1) / kFacesAPage;
    int32_t slot = 1;
    // Page 2 starts at face 2 * 6 - 5 = 7 and runs to face 12 or to the last face, whichever comes
    // first.
    for (int32_t v = page * kFacesAPage - (kFacesAPage - 1); v <= faces && slot <= kFacesAPage; ++v) {
        const std::vector<std::u16string> fields = text::Split(ini.GetIniKey(kFaceSection, text::CStr(int64_t{v})), u";");
        if (fields.size() < 2) return;
        if (f->Animations.UBound() >= slot) {
            auto& a = f->Animations(slot);
            const double picture = text::Val(fields[0]);
            FaceAnimation(a, picture > 0 && picture < 32768 ? static_cast<int32_t>(picture) : 0);
            // The tag holds the face number, not the slot or the picture; LittleChat_FaceClick
            // reads it to know what to send.
            a.SetTag(text::CStr(int64_t{v}));
        }
        if (f->Labels.UBound() >= slot + 3) {
            f->Labels(slot + 3).Setcaption(fields[1]);
            f->Labels(slot + 3).SetVisible(toolkit::kTrue);
        }
        ++slot;
    }
    // The last page's slots after its last face stay empty: hidden, no face number.
    for (; slot <= kFacesAPage; ++slot) {
        if (f->Animations.UBound() >= slot) {
            f->Animations(slot).SetVisible(toolkit::kFalse);
            // A tag of 0 makes LittleChat_FaceClick ignore the slot, even if it held a face on the
            // page before.
            f->Animations(slot).SetTag(u"0");
        }
        if (f->Labels.UBound() >= slot + 3) f->Labels(slot + 3).Setcaption(u"");
    }
    // This label is also the only record of the current page: LittleChat_ButtonClick reads it back
    // to find the neighbouring page, so its form must stay "page/pages".
    if (f->Labels.UBound() >= 2) f->Labels(2).Setcaption(text::CStr(int64_t{page}) + u"/" + text::CStr(int64_t{pages}));
}

void LittleChat_ButtonClick(int16_t bindex) {
    auto* f = ChatForm(Mod_CreateForm::FormNames.LittleChat);
    if (!f) return;
    if (bindex == 1) {
        HideLittleChat();
        return;
    }
    if ((bindex != 2 && bindex != 3) || f->Labels.UBound() < 2) return;
    const std::u16string shown = f->Labels(2).caption();
    if (shown.empty()) return;
    const std::vector<std::u16string> parts = text::Split(shown, u"/");
    const double current = text::Val(parts[0]);
    const double pages = parts.size() > 1 ? text::Val(parts[1]) : 0;
    // Stays 0 when there is no page to turn to. With "1/3" shown, button 2 changes nothing and
    // button 3 gives 2; with "3/3", button 3 changes nothing. The bound of 255 keeps the next page
    // within a uint8_t.
    uint8_t page = 0;
    if (bindex == 2 && current > 1) page = static_cast<uint8_t>(current - 1);
    else if (bindex == 3 && pages > current && current >= 0 && current < 255) page = static_cast<uint8_t>(current + 1);
    if (page > 0) InitLittleChat(page);
}

void LittleChat_PhraseClick(int16_t row) {
    if (row < 1) return;
    const uint32_t now = platform::sys::timeGetTime();
    // The unsigned subtraction stays right across the clock's wrap. A refused click does not renew
    // the time, so clicking on does not lengthen the wait; at exactly 3000 ms the phrase is still
    // refused.
    if (g_phraseSent && now - g_lastPhraseSent <= 3000) {
        AddMsgToShowMessage(0, u"\u60a8\u53d1\u8a00\u592a\u5feb\uff0c\u8bf7\u4f11\u606f\u4e00\u4e0b\u518d\u53d1\u8a00\u5427\u3002", 1, 0);  // 您发言太快，请休息一下再发言吧。
    } else {
        g_phraseSent = true;
        g_lastPhraseSent = now;
        SendMsg().SendChat(0, 1, row);
    }
    HideLittleChat();
}

void LittleChat_FaceClick(int16_t slot) {
    auto* f = ChatForm(Mod_CreateForm::FormNames.LittleChat);
    if (!f || f->Animations.UBound() < slot || slot < 1) return;
    const double face = text::Val(f->Animations(slot).Tag());
    // An empty slot's click ends here, and the window stays open.
    if (face <= 0 || face > 32767) return;
    const uint32_t now = platform::sys::timeGetTime();
    // Faces have their own time and flag, so a phrase just sent does not hold up a face. At
    // exactly 10000 ms the face goes out.
    if (g_faceSent && now - g_lastFaceSent < 10000) {
        // The rest of the wait in whole seconds: 2600 ms after the last face it is 7400 / 1000 =
        // 7.4, shown as 7.
        const double wait = std::nearbyint((10000.0 - (now - g_lastFaceSent)) / 1000.0);
        // 您发送表情频率过高，请等待[ n ]秒再发
        AddMsgToShowMessage(0, u"\u60a8\u53d1\u9001\u8868\u60c5\u9891\u7387\u8fc7\u9ad8\uff0c\u8bf7\u7b49\u5f85[" + text::CStr(wait) +
                                   u"]\u79d2\u518d\u53d1", 1, 0);
    } else {
        g_faceSent = true;
        g_lastFaceSent = now;
        SendMsg().SendChat(0, 2, static_cast<int16_t>(face));
    }
    HideLittleChat();
}

// Clearing the flags is enough, since the times are not looked at while the flags are false.
void ResetChatSends() { g_phraseSent = g_faceSent = false; }

namespace {

// The user id of the row of `list` under (x, y); 0 when no row with a key lies there.
int32_t RowUserAt(toolkit::UI_clsListBox& list, int32_t x, int32_t y) {
    // A hidden list takes no clicks, and an item height of 0 must be turned away before the
    // division below. The edges count as inside.
    if (!list.Visible() || list.ItemHeight() <= 0 || x < list.Left() || x > list.Left() + list.width() || y < list.Top() ||
        y > list.Top() + list.height())
        return 0;
    // Rows count from 1, shifted by the list's scroll position: with a top of 100, a height of 20
    // and FirstCurCount 5, y = 145 gives 45 / 20 + 5 + 1 = row 8.
    const int32_t row = (y - list.Top()) / list.ItemHeight() + list.FirstCurCount() + 1;
    if (row < 1 || row > list.Count()) return 0;
    const double key = text::Val(list.GetItemKey(static_cast<int16_t>(row)));
    // The range is checked on the double before the cast, so a key that does not fit an int32_t
    // counts as no user.
    return key >= 1 && key <= 2147483647.0 ? static_cast<int32_t>(key) : 0;
}

bool Inside(const toolkit::UI_clsPicture& p, int32_t x, int32_t y) {
    return p.Visible() && x >= p.Left() && x <= p.Left() + p.width() && y >= p.Top() && y <= p.Top() + p.height();
}

}  // namespace

// The lists are searched first, two in the chat and ranking area and one in the ranking window,
// and the first user found wins. The seat panels are tried only when no list gave one.
bool PlayerMenuAt(int32_t x, int32_t y) {
    const auto& n = Mod_CreateForm::FormNames;
    int32_t user = 0;
    for (auto [form, lists] : {std::pair{n.ChatSort, 2}, std::pair{n.Sort, 1}}) {
        auto* f = ChatForm(form);
        if (!f || !f->DxForm().Visible()) continue;
        for (int32_t i = 1; i <= lists && i <= f->ListBoxes.UBound() && user == 0; ++i) user = RowUserAt(f->ListBoxes(i), x, y);
    }
    for (auto [form, seat] : {std::pair{n.RightPlayerInfo, 1}, std::pair{n.LeftPlayerInfo, 2}}) {
        auto* f = ChatForm(form);
        if (user != 0 || !f || !f->DxForm().Visible()) continue;
        // Any visible picture of the panel stands for the whole seat; the user id comes from the
        // table's record, not from the panel.
        for (int32_t i = 1; i <= f->Pictures.UBound(); ++i)
            if (f->Pictures.Holds(i) && Inside(f->Pictures(i), x, y)) user = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)].UserId;
    }
    auto* menu = ChatForm(n.PlayerMenu);
    // An empty seat's id of 0 and the own user open no menu, and a menu already open is then left
    // as it is.
    if (!menu || user < 1 || user == TableRecords::MyTableInfo.MyUserId) return false;
    InterFace().ControlMove(n.PlayerMenu, x, y);
    menu->DxForm().SetVisible(toolkit::kTrue);
    // PlayerMenu_ButtonClick takes the receiver of the rose from here, so it must be set on each
    // opening.
    menu->Pictures(0).SetGoods_ID(user);
    ChatActivate(n.PlayerMenu);
    return true;
}

void PlayerMenu_ButtonClick(int16_t bindex) {
    auto* menu = ChatForm(Mod_CreateForm::FormNames.PlayerMenu);
    if (menu) menu->DxForm().SetVisible(toolkit::kFalse);
    if (bindex != 3) return;
    const int32_t userId = menu ? menu->Pictures(0).Goods_ID() : 0;
    // The count is checked against the goods held here, so with no rose only the hint appears and
    // no request goes out.
    if (GoodsCountOf(MyGoods, MyGoodsCount, kRoseGoodsId) > 0) {
        SendMsg().SendUseGoodsNum(userId, kRoseGoodsId, 1);
        return;
    }
    AddMsgToShowMessage(0, u"\u60a8\u6ca1\u6709\u73ab\u7470\u53ef\u4ee5\u8d60\u9001\uff01", 2, 0);  // 您没有玫瑰可以赠送！
}

}  // namespace Mod_Function
