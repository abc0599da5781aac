// The replies that open and end a login, and the client's own leaving: RoomLogin (10,1),
// RoomOut (10,2), ExitRoom and ExitLogin.
#include "hall/Mod_Room.h"

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "client/Mod_GameLog.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Room {

namespace {

constexpr char kReplyModule[] = "Mod_Room";

// Takes the low byte of the field's whole number, so 355 reads as 99. A field the message lacks
// reads as 0, without an error.
int FieldByte(const Fields& msg, size_t i) {
    return i < msg.size() ? static_cast<int>(platform::text::ValWhole(msg[i]) & 0xFF) : 0;
}
std::u16string Field(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

const char16_t kTryLater[] = u"\u5927\u5385\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01";  // 大厅暂时无法登陆，请稍后再试！
const char16_t kPushedOut[] = u"\u88ab\u6324\u4e0b\u7ebf";  // 被挤下线
const char16_t kReconnectFailed[] = u"\u91cd\u8fde\u5931\u8d25";  // 重连失败

// Code 99 hands on the server's own text from field 1, which may be empty. A code without a case
// of its own gets kTryLater.
std::u16string LoginFailureTip(int result, const Fields& msg) {
    switch (result) {
    case 1: return u"\u767b\u9646\u5931\u8d25\uff0c\u670d\u52a1\u5668\u4eba\u6ee1";  // 登陆失败，服务器人满
    case 2: return u"\u767b\u9646\u5931\u8d25\uff0c\u670d\u52a1\u5668\u5fd9";  // 登陆失败，服务器忙
    case 3: return u"\u7528\u6237\u540d\u6216\u8005\u5bc6\u7801\u9519\u8bef";  // 用户名或者密码错误
    case 4: return u"\u767b\u9646\u5931\u8d25\uff0c\u7528\u6237\u5df2\u767b\u9646";  // 登陆失败，用户已登陆
    case 5: return u"\u767b\u9646\u5931\u8d25\uff0c\u60a8\u7684\u8d26\u53f7\u88ab\u5c01";  // 登陆失败，您的账号被封
    case 99: return Field(msg, 1);
    default: return kTryLater;
    }
}

// The state is cleared ahead of the disconnect and outside its trap, so it is reset even when
// Disconnect fails. RoomOut calls this last, once the game and the user were told.
void EndSession() {
    KeepAliveCurrTime = 0;
    HallOnline = false;
    HallReconnecting = false;
    platform::sys::Trap("RoomOut", kReplyModule, [] { MsgRecvEx().Disconnect(); });
}

}  // namespace

// Result 0 fills `myinfo` and opens the hall; another result becomes a tip, shown in the notice
// window after a reconnection and through ShowTipMsg otherwise. Each step has its own trap, so a
// failing one does not hold back those after it.
void RoomLogin(const Fields& msg) {
    const char* proc = "RoomLogin";
    const int result = FieldByte(msg, 0);
    LoginStageWindows& w = LoginWindows();
    HallServices& s = Services();
    auto step = [&](const std::function<void()>& f) { platform::sys::Trap(proc, kReplyModule, f); };
    if (result == 0) {
        // Each on its own: a user id past 32 bits fails alone and the token is still taken.
        step([&] { myinfo.userId = platform::text::CLng(platform::text::Val(Field(msg, 1))); });
        step([&] { myinfo.token = Field(msg, 2); });
        ClientState = 2;
        step([&] {
            w.SetLoginVisible(false);
            w.SetLoginCaption(u"\u767b\u9646");  // 登陆
        });
        HallOnline = true;
        step([&] { s.UpdateUserinfo(myinfo.account, myinfo.password, HallServerIp, w.RememberTickTag()); });
        step([&] { myinfo.lastRelationId = s.getLGameid(myinfo.account); });
        // ReLoginSent must still hold its value here, so it is cleared after this step and not
        // before. The step also has to follow the one that stores the new token.
        step([&] {
            if (ReLoginSent && !myinfo.gameExe.empty()) Mod_Function::TellGameToken(myinfo.gameExe);
        });
        ReLoginSent = false;
        step([&] {
            s.SetMainCaption(u" Wendrel");
            s.SetMainVisible(true);
        });
        step([&] { s.ShowRoom(); });
        step([&] { s.Room_ButtonClick(1); });
        step([&] { s.PlaySound(u"\u80cc\u666f", 0, 0, 1); });  // 背景
        return;
    }
    const std::u16string tip = LoginFailureTip(result, msg);
    if (ReLoginSent) {
        // The reply to a new login after a reconnection: the hall stays on screen and its
        // notice window tells the user, whose confirmation leaves the hall.
        ReLoginSent = false;
        // An empty tip, possible with code 99, shows no text but the tag is still set. Both calls
        // share one step: if ShowRoomMsg fails, the tag is not set here.
        step([&] {
            if (!tip.empty()) s.ShowRoomMsg(tip);
            s.SetRoomMsgTag(kReconnectFailed);
        });
        return;
    }
    step([&] { w.ShowTipMsg(tip, 1); });
    // The reconnection branch has returned by now, so HallMode is dropped only when an ordinary
    // login is refused.
    HallMode = false;
    step([&] {
        if (w.LoginVisible() && w.LoginInNormalState()) w.FocusPassword();
        w.PasswordCaretToEnd();
    });
}

// Acts on results 1 and 99 alone; another value, or a message without field 0, changes nothing.
// The game gets code 2 with no text for 1, and code 3 with the server's text for 99.
void RoomOut(const Fields& msg) {
    const char* proc = "RoomOut";
    const int result = FieldByte(msg, 0);
    HallServices& s = Services();
    auto step = [&](const std::function<void()>& f) { platform::sys::Trap(proc, kReplyModule, f); };
    if (result == 1) {
        step([&] {
            if (!myinfo.gameExe.empty()) Mod_Function::TellGameExit(myinfo.gameExe, 2, u"");
        });
        step([&] { s.ShowRoomMsg(u"\u60a8\u7684\u8d26\u53f7\u5728\u5176\u5b83\u5730\u65b9\u767b\u9646\u4e86\uff01"); });  // 您的账号在其它地方登陆了！
        step([&] { s.SetRoomMsgTag(kPushedOut); });
        EndSession();
    } else if (result == 99) {
        const std::u16string text = Field(msg, 1);
        step([&] { s.ShowRoomMsg(text); });
        step([&] {
            if (!myinfo.gameExe.empty()) Mod_Function::TellGameExit(myinfo.gameExe, 3, text);
        });
        step([&] { s.SetRoomMsgTag(kPushedOut); });
        EndSession();
    }
}

void ExitRoom() { ExitRoom(myinfo.token); }

// RoomExiting lets one request through: a second call returns before sending while it is set. The
// flag and the time are set ahead of the trapped send, so they stand even if that fails.
void ExitRoom(const std::u16string& token) {
    Mod_Game::LogTrace(u"ExitRoom", u"\u65e0");
    if (RoomExiting) return;
    RoomExiting = true;
    RoomExitTime = platform::sys::timeGetTime();
    platform::sys::Trap("ExitRoom", kReplyModule, [&] { SendRoomExit(token); });
}

// Sends nothing and closes no window itself; it only sets the two engine flags.
void ExitLogin() {
    Mod_Game::LogTrace(u"ExitLogin", u"\u65e0");
    Mod_EngineOper::ExitRequested = true;
    Mod_EngineOper::EngineRunning = false;
}

}  // namespace Mod_Room
