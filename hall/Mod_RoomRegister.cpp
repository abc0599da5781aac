// The reply (10,14) to the registration window's requests: the registration's result, and the
// answers of the account and nickname checks, each filed under the text it answers (the texts
// sent wait in a queue per operation). An answer for a text that is no longer in its box only
// goes to the check cache. A submit that waited for the check is finished or refused, and its
// waiting mark cleared, by the answer.
#include <array>
#include <functional>

#include "hall/LoginStageWindows.h"
#include "hall/Mod_Room.h"
#include "hall/RegistForm.h"
#include "hall/RegistInputRules.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

std::array<std::u16string, 2> registinfo;

namespace {

constexpr char kRegisterModule[] = "Mod_Room";
constexpr char kRegisterProc[] = "RevRegister";

int RegisterFieldByte(const Fields& msg, size_t i) {
    return i < msg.size() ? static_cast<int>(platform::text::ValWhole(msg[i]) & 0xFF) : 0;
}

void RegisterStep(const std::function<void()>& statement) {
    platform::sys::Trap(kRegisterProc, kRegisterModule, statement);
}

struct RegisterCheckAnswer {
    int operation, result;
    bool refused;
    const char16_t* hint;
    int cacheCode;  // -1: not cached
};

const RegisterCheckAnswer kRegisterCheckAnswers[] = {
    {2, 0, false, u"", 0},
    {2, 10, true, u"\u60a8\u7684\u64cd\u4f5c\u592a\u9891\u7e41\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5", -1},  // 您的操作太频繁，请稍后再试
    {2, 1, true, u"\u8be5\u8d26\u53f7\u5df2\u6ce8\u518c", 1},                                          // 该账号已注册
    {2, 3, true, u"\u8d26\u53f7\u957f\u5ea6\u4e0d\u591f", 1},                                          // 账号长度不够
    {3, 0, false, u"", 0},
    {3, 10, true, u"\u60a8\u7684\u64cd\u4f5c\u592a\u9891\u7e41\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5", -1},
    {3, 1, true, u"\u8be5\u6635\u79f0\u5df2\u6ce8\u518c", 1},                    // 该昵称已注册
    {3, 2, true, u"\u8be5\u6635\u79f0\u4e2d\u5305\u542b\u654f\u611f\u8bcd", 2},  // 该昵称中包含敏感词
    {3, 3, true, u"\u6635\u79f0\u957f\u5ea6\u4e0d\u591f", 1},                    // 昵称长度不够
};

void RegisterResultOf(const Fields& msg) {
    using namespace frmRegist;
    LoginStageWindows& w = LoginWindows();
    int result = 0;
    RegisterStep([&] { result = RegisterFieldByte(msg, 1); });
    if (result == 0) {
        int32_t n = 0;
        RegisterStep([&] { n = platform::text::CLng(platform::text::Val(msg.size() > 2 ? msg[2] : u"")); });
        RegisterStep([&] {
            w.ShowTipMsg(u"\u606d\u559c\u60a8\u6210\u4e3a\u672c\u6e38\u620f\u7b2c" + platform::text::FromUtf8(std::to_string(n)) +
                             u"\u4f4d\u7528\u6237",  // 恭喜您成为本游戏第 n 位用户
                         2);
        });
        RegisterStep([&] {
            Window().Focused = 0;
            w.SetRegistVisible(false);
        });
        RegisterStep([] { InitData(); });
        RegisterStep([&] { w.SetUserNameText(registinfo[0]); });
        RegisterStep([&] { w.SetUserPwdText(registinfo[1]); });
        return;
    }
    const char16_t* text = result == 1    ? u"\u8be5\u8d26\u53f7\u5df2\u88ab\u6ce8\u518c"  // 该账号已被注册
                           : result == 10 ? u"\u60a8\u7684\u64cd\u4f5c\u592a\u9891\u7e41\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5"
                                          : u"\u6ce8\u518c\u5931\u8d25";  // 注册失败
    RegisterStep([&] { w.ShowTipMsg(text, 2); });
}

void RegisterCheckResult(int operation, int result) {
    using namespace frmRegist;
    const bool account = operation == 2;
    const int16_t box = account ? 1 : 2, mark = account ? 1 : 2, hint = account ? 10 : 11;
    auto& queue = Window().SentForCheck[account ? 0 : 1];
    // Nothing asked and not yet answered: there is no text to file the answer under.
    if (queue.empty()) return;
    // Every answer answers the oldest text in flight, also one whose result no table lists:
    // the next answer then belongs to the next text.
    const std::u16string answered = queue.front();
    queue.pop_front();
    const RegisterCheckAnswer* answer = nullptr;
    for (const RegisterCheckAnswer& a : kRegisterCheckAnswers)
        if (a.operation == operation && a.result == result) answer = &a;
    if (!answer) return;
    if (answer->cacheCode >= 0)
        Buttons(account ? 1 : 2).Tag += answered + u";" + platform::text::FromUtf8(std::to_string(answer->cacheCode)) + u"/";
    if (answered != platform::text::Trim(TextBoxs(box).Text)) return;

    Mod_Function::SaveFileFromRes(answer->refused ? 409 : 408, u"GIF", Pictures(mark));
    Pictures(mark).Visible = true;
    if (answer->refused) Labels(hint).ForeColor = kRefusalColour;
    Labels(hint).Caption = answer->hint;
    TextBoxs(box).Tag = answer->refused ? u"2" : u"1";
    if (TagValue(Labels(12).Tag) != (account ? 1 : 2)) return;

    // The submit waited for this answer: it ends here, one way or the other.
    Labels(12).Tag.clear();
    if (answer->refused) {
        RegisterStep([] { LoginWindows().ShowTipMsg(u"\u8bf7\u68c0\u67e5\u60a8\u7684\u8f93\u5165", 2); });  // 请检查您的输入
        TextBox& b = TextBoxs(box);
        b.SelStart = static_cast<int32_t>(b.Text.size());
        b.SelLength = 0;
        SetFocus(box);
        Mod_Function::SaveFileFromRes(401, u"GIF", Buttons(4));
        Buttons(4).Enabled = true;
        return;
    }
    SendRegistration();
}

}  // namespace

void RevRegister(const Fields& msg) {
    int operation = 0;
    RegisterStep([&] { operation = RegisterFieldByte(msg, 0); });
    RegisterStep([] {
        Mod_Function::SaveFileFromRes(401, u"GIF", frmRegist::Buttons(4));
        frmRegist::Buttons(4).Enabled = true;
    });
    if (operation == 1) {
        RegisterResultOf(msg);
    } else if (operation == 2 || operation == 3) {
        int result = -1;
        RegisterStep([&] { result = RegisterFieldByte(msg, 1); });
        RegisterStep([&] { RegisterCheckResult(operation, result); });
    }
    frmRegist::Notify();
}

}  // namespace Mod_Room

namespace frmRegist {

void SendRegistration() {
    TextBoxs_SetText(2, FiltChatWords(TextBoxs(2).Text));
    const int sex = TagValue(Labels(10).Tag) == 1 ? 1 : TagValue(Labels(11).Tag) == 1 ? 2 : 0;
    if (sex != 0) Mod_Room::SendRoomRegister(1, TextBoxs(1).Text, TextBoxs(2).Text, TextBoxs(4).Text, sex);
    Mod_Room::registinfo[0] = platform::text::Trim(TextBoxs(1).Text);
    Mod_Room::registinfo[1] = platform::text::Trim(TextBoxs(4).Text);
}

}  // namespace frmRegist
