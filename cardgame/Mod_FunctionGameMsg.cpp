// The game client's two shared displays: the message log (text box 1 of "聊天排行区") and the
// game message box "客户端提示", whose tag names the kind of box and so what its OK does. A box
// that ends the game is never replaced by a later plain notice, and its OK leaves the table.
#include <array>

#include "cardgame/FormAccess.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/LabelPlacement.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

std::u16string GameMsgText, GameMsgTag;
int32_t GameMsgCount = 0;

namespace {

// The kinds of box that end the game: none is replaced by a later message.
constexpr std::array<const char16_t*, 7> kProtectedKinds = {
    u"1",
    u"\u8df3\u8f6c\u5931\u8d25",              // 跳转失败
    u"\u88ab\u6324\u4e0b\u7ebf",              // 被挤下线
    u"\u8fde\u63a5\u5931\u8d25",              // 连接失败
    u"\u767b\u9646\u5931\u8d25",              // 登陆失败
    u"\u91cd\u8fde\u5931\u8d25",              // 重连失败
    u"\u91cd\u8fde\u767b\u9646\u5931\u8d25",  // 重连登陆失败
};
const std::u16string kLotteryKind = u"\u62bd\u5956";                  // 抽奖
const std::u16string kJumpFailedKind = u"\u8df3\u8f6c\u5931\u8d25";  // 跳转失败

bool IsProtectedKind(const std::u16string& tag) {
    for (const char16_t* kind : kProtectedKinds)
        if (tag == kind) return true;
    return false;
}

// The seat's player name for a phrase or face line; a seat outside the table is the caller's
// fault: it is logged and the line goes on without a name.
std::u16string SeatName(int32_t seat) {
    std::u16string name;
    platform::sys::Trap("AddMsgToShowMessage", "Mod_Function", [&] {
        if (seat < 0 || seat > 2) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        name = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)].NickName;
    });
    return name;
}

}  // namespace

void AddMsgToShowMessage(int32_t seat, const std::u16string& text, int16_t kind, int32_t color) {
    namespace txt = platform::text;
    if (CallProbe) CallProbe("AddMsgToShowMessage", {txt::CStr(int64_t{seat}), txt::CStr(int64_t{kind}), txt::CStr(int64_t{color}), text});
    const uint32_t given = static_cast<uint32_t>(color);
    std::u16string line;
    uint32_t shown = 0xFFFFFFFFu;
    switch (kind) {
        case 0: {
            const std::u16string name = SeatName(seat);
            // 【短语】 name 说: text
            line = seat < 0 || seat > 2 ? u"" : u"\u3010\u77ed\u8bed\u3011" + name + u"\u8bf4:" + text;
            break;
        }
        case 1:
            line = u"\u3010\u7cfb\u7edf\u3011" + text;  // 【系统】
            shown = given != 0 ? given : 0xFFFF0000u;
            break;
        case 2:
            line = u"\u3010\u63d0\u793a\u3011" + text;  // 【提示】
            shown = given != 0 ? given : 0xFFFFFF00u;
            break;
        case 3:
            line = text;
            shown = given != 0 ? given : 0xFF00FF00u;
            break;
        case 4: {
            const std::u16string name = SeatName(seat);
            // 【表情】[name]使用了动态表情[face]
            line = seat < 0 || seat > 2 ? u""
                                        : u"\u3010\u8868\u60c5\u3011[" + name + u"]\u4f7f\u7528\u4e86\u52a8\u6001\u8868\u60c5[" +
                                              text + u"]";
            break;
        }
        default:
            return;
    }
    const int16_t area = Mod_CreateForm::FormNames.ChatSort;
    if (area <= 0 || !Mod_Form::Forms(area).TextBoxes.Holds(1)) return;
    Mod_Form::Forms(area).TextBoxes(1).AddText(line, shown, 100, toolkit::kFalse, 0, 0, toolkit::kTrue);
}

void ShowGameMsg(const std::u16string& text) {
    const int16_t form = Mod_CreateForm::FormNames.GameMsg;
    if (form > 0 && Mod_Form::Forms(form).DxForm().Visible() && IsProtectedKind(Mod_Form::Forms(form).DxForm().Tag()))
        return;
    GameMsgText = text;
    GameMsgTag.clear();
    ++GameMsgCount;
    if (form <= 0) return;
    auto& box = Mod_Form::Forms(form);
    if (box.Labels.Holds(2)) {
        box.Labels(2).Setcaption(text);
        Mod_Form::PlaceMessageLabel(box, 2);
    }
    box.DxForm().SetVisible(toolkit::kTrue);
    box.DxForm().SetTag(u"");
    Mod_EngineOper::PressedControlName = u"Form" + platform::text::CStr(int64_t{form});
}

void SetGameMsgTag(const std::u16string& tag) {
    GameMsgTag = tag;
    const int16_t form = Mod_CreateForm::FormNames.GameMsg;
    if (form > 0) Mod_Form::Forms(form).DxForm().SetTag(tag);
}

void GameMsg_ButtonClick(int16_t bindex) {
    const auto& n = Mod_CreateForm::FormNames;
    if (bindex != 1 || n.GameMsg <= 0) return;
    const std::u16string tag = Mod_Form::Forms(n.GameMsg).DxForm().Tag();
    if (platform::text::Trim(tag) == u"1") {
        ExitGame();
    } else if (tag == kLotteryKind) {
        FormAccess::SetShown(n.Sortition, false);
    } else if (tag == kJumpFailedKind) {
        FormAccess::SetShown(n.MidBreak, false);
        ExitGame();
    } else if (IsProtectedKind(tag)) {
        ExitGame();
    }
    Mod_Form::Forms(n.GameMsg).DxForm().SetVisible(toolkit::kFalse);
}

}  // namespace Mod_Function
