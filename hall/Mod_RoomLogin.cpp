// The login from the login button to the login request: the account rule, the hall
// connection's loop (at most eleven attempts more than 1000 ms apart), its twin for the
// registration window, and locking the login window's input meanwhile.
#include "hall/Mod_Room.h"

#include "hall/HallServices.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/RegistForm.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

// Address and port used unless ReadServerSetting finds usable values in the settings.
std::u16string ServerIp = u"127.0.0.1";
int32_t ServerPort = 9527;

// Holds 0 or kTrue (-1). ConnectRoom compares with exactly -1, so another non-zero value would not
// keep its loop going, whereas RegistPending is tested for not being 0.
int16_t LoginPending = 0;
int16_t LoginTries = 0;
uint32_t LoginTryTime = 0;
int16_t RegistPending = 0;
int16_t RegistTries = 0;
uint32_t RegistTryTime = 0;
bool RegistConnected = false;
// The address the retries use. BeginLoginRoom copies it from ServerIp when it opens the first
// connection, so a later change of ServerIp does not redirect retries already under way.
std::u16string HallServerIp;
int32_t HallServerPort = 0;
uint32_t KeepAliveCurrTime = 0;
bool HallMode = false;

int16_t ClientState = 0;
bool HallOnline = false;
bool HallReconnecting = false;
bool ReLoginSent = false;
bool RoomExiting = false;
uint32_t RoomExitTime = 0;

namespace {

constexpr char kModule[] = "Mod_Room";
constexpr int16_t kTrue = -1;

uint32_t Now() { return platform::sys::timeGetTime(); }
// The unsigned subtraction survives the wrap of timeGetTime: from 0xFFFFFF00 to 0x00000100 it
// gives 0x200, that is 512 ms. The signed result holds for gaps up to 2^31 - 1 ms, far above the
// 1000 ms compared here.
int32_t Since(uint32_t then) { return static_cast<int32_t>(Now() - then); }
void Trace(const char16_t* procedure) { Mod_Game::LogTrace(procedure, u"\u65e0"); }  // 无

}  // namespace

void ReadServerSetting(const std::string& settingIniPath) {
    clsIniFile ini;
    ini.SetINIFileName(platform::text::FromUtf8(settingIniPath));
    std::u16string ip = ini.GetIniKey(u"server", u"ip1");
    // An empty value keeps the address already set.
    if (!ip.empty()) ServerIp = ip;
    std::u16string port = ini.GetIniKey(u"server", u"port");
    double p = platform::text::Val(port);
    // The range is tested before the cast. A missing port reads as 0 and fails the test, so the
    // port already set stays.
    if (p >= 1 && p <= 65535) ServerPort = static_cast<int32_t>(p);
}

// Resets variables only: ServerIp and ServerPort keep the values from the settings, and neither
// the network connection nor the windows are touched.
void ResetSession() {
    LoginPending = LoginTries = 0;
    LoginTryTime = 0;
    RegistPending = RegistTries = 0;
    RegistTryTime = 0;
    RegistConnected = false;
    HallServerIp.clear();
    HallServerPort = 0;
    KeepAliveCurrTime = 0;
    HallMode = false;
    ClientState = 0;
    HallOnline = HallReconnecting = ReLoginSent = RoomExiting = false;
    RoomExitTime = 0;
}

int16_t all_char(uint8_t code) {
    Trace(u"all_char");
    // Positions are 1 to 26 for A to Z, 27 to 52 for a to z, 53 to 62 for the digits and 63 for
    // the underscore. check_id relies on the letters filling exactly 1 to 52.
    if (code >= 'A' && code <= 'Z') return static_cast<int16_t>(code - 'A' + 1);
    if (code >= 'a' && code <= 'z') return static_cast<int16_t>(code - 'a' + 27);
    if (code >= '0' && code <= '9') return static_cast<int16_t>(code - '0' + 53);
    if (code == '_') return 63;
    return -1;
}

bool check_id(const std::u16string& account) {
    Trace(u"check_id");
    if (account.size() < 6 || account.size() > 16) return false;
    for (size_t i = 0; i < account.size(); ++i) {
        // A character whose ANSI form takes two bytes is never in the alphabet.
        std::string ansi = platform::text::ToGbk(account.substr(i, 1));
        // The size test also covers an empty conversion, so ansi[0] is read only when there is
        // exactly one byte.
        int16_t pos = ansi.size() == 1 ? all_char(static_cast<uint8_t>(ansi[0])) : -1;
        // The first character must be a letter: "abc_12" passes, while "1abcde" fails because '1'
        // has position 54. Later characters may be anything in the alphabet.
        if (i == 0 ? (pos < 1 || pos > 52) : pos < 1) return false;
    }
    // This name meets the length and alphabet rules above, so it has to be refused by itself.
    return account != u"sys_email";
}

// Stops the loop without closing the connection; ConnectRoom then returns at once until
// BeginLoginRoom sets LoginPending again.
void EndLoginRoom() {
    Trace(u"EndLoginRoom");
    LoginPending = 0;
    LoginTries = 0;
    LoginTryTime = 0;
}

void BeginLoginRoom() {
    Trace(u"BeginLoginRoom");
    LoginStageWindows& w = LoginWindows();
    std::u16string mark;
    // The tag marks that a login connection was opened before. If reading it fails, `mark` stays
    // empty and a new connection is opened.
    platform::sys::Trap("BeginLoginRoom", kModule, [&] { mark = w.RegistTag(); });
    if (mark.empty()) {
        HallServerIp = ServerIp;
        HallServerPort = ServerPort;
        platform::sys::Trap("BeginLoginRoom", kModule, [&] { MsgRecvEx().ConnectEx(HallServerIp, HallServerPort, 0); });
        LoginTryTime = Now();
        // The connection just opened counts as attempt 1, even when ConnectEx failed inside its
        // trap.
        LoginTries = 1;
        platform::sys::Trap("BeginLoginRoom", kModule, [&] { w.SetRegistTag(u"1"); });
        LoginPending = kTrue;
        KeepAliveCurrTime = Now();
    } else {
        // The connection opened before is used again; a closed one is opened by the first retry.
        LoginPending = kTrue;
        // Starting the clock now means a connection that is closed gets its first retry after more
        // than 1000 ms, not at once.
        LoginTryTime = Now();
        LoginTries = 1;
    }
}

// One pass of the login loop, to be called again and again: it does not wait itself, but checks
// the state, retries when the time is due, or gives up.
void ConnectRoom() {
    if (LoginPending != kTrue) return;
    const char* proc = "ConnectRoom";
    NW_clsNetWork& net = MsgRecvEx();
    LoginStageWindows& w = LoginWindows();
    if (net.GetConnectState() == 7) {
        Mod_Game::LogDebug(u"\u6210\u529f\u8fde\u63a5\u4e0a\u767b\u9646\u670d\u52a1\u5668");  // 成功连接上登陆服务器
        // Clears LoginPending before the request goes out, so the next pass returns at the top and
        // the login is not sent twice.
        EndLoginRoom();
        platform::sys::Trap(proc, kModule, [] { UnLockLoginForm(); });
        platform::sys::Trap(proc, kModule, [&] {
            // The request below is built from `myinfo`, so the window's texts have to be copied
            // first.
            myinfo.account = w.UserNameText();
            myinfo.password = w.UserPwdText();
        });
        platform::sys::Trap(proc, kModule, [] {
            // A positive `remarkSeq` selects the request that carries it; 0 or less uses the plain
            // one.
            if (myinfo.remarkSeq <= 0)
                SendRoomLogin(1, 1, myinfo.account, myinfo.password, myinfo.machineCode);
            else
                SendRoomLoginEx(1, 1, myinfo.account, myinfo.password, myinfo.machineCode, myinfo.remarkSeq);
        });
        return;
    }
    // LoginTries starts at 1, so ten retries bring it to 11; the next pass that still finds no
    // connection falls through to the giving up below.
    if (LoginTries <= 10) {
        if (Since(LoginTryTime) <= 1000) return;
        platform::sys::Trap(proc, kModule, [&] { net.ConnectEx(HallServerIp, HallServerPort, 0); });
        // Taken after ConnectEx returns, so time spent inside that call does not shorten the pause
        // before the next attempt.
        LoginTryTime = Now();
        ++LoginTries;
        Mod_Game::LogDebug(u"\u7ee7\u7eed\u8fde\u63a5\u767b\u9646\u670d\u52a1\u5668");  // 继续连接登陆服务器
        return;
    }
    EndLoginRoom();
    platform::sys::Trap(proc, kModule, [] { UnLockLoginForm(); });
    platform::sys::Trap(proc, kModule, [&] { net.Disconnect(); });
    Mod_Game::LogDebug(u"\u8d85\u8fc7\u6700\u5927\u6b21\u6570""10\u6b21,\u65ad\u5f00\u8fde\u63a5\u767b\u9646");  // 超过最大次数10次,断开连接登陆
    const std::u16string tip = u"\u5927\u5385\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01";  // 大厅暂时无法登陆，请稍后再试！
    platform::sys::Trap(proc, kModule, [&] {
        // A visible login window shows the tip itself; the hall notice is used when that window is
        // hidden and a hall window exists. With neither, no message appears.
        if (!w.LoginVisible() && Mod_EngineOper::RoomForm > 0)
            Services().ShowRoomMsg(tip);
        else if (w.LoginVisible())
            w.ShowTipMsg(tip, 1);
    });
}

void RegistConnectRoom() {
    if (RegistPending == 0) return;
    const char* proc = "RegistConnectRoom";
    NW_clsNetWork& net = MsgRecvEx();
    LoginStageWindows& w = LoginWindows();
    if (net.GetConnectState() == 7) {
        Mod_Game::LogDebug(u"RegistConnectRoom \u6210\u529f\u8fde\u63a5\u4e0a\u767b\u9646\u670d\u52a1\u5668");
        // Success sends nothing here. It records the connection in this flag, which is what tells
        // the two endings apart, since both run the same submit button calls.
        RegistConnected = true;
        RegistPending = RegistTries = 0;
        RegistTryTime = 0;
        platform::sys::Trap(proc, kModule, [&] { w.SetRegistSubmit(401, true); });
        platform::sys::Trap(proc, kModule, [] { frmRegist::SetSubmitButton(401, true); });
        return;
    }
    if (RegistTries <= 10) {
        if (Since(RegistTryTime) > 1000) {
            // HallServerIp and HallServerPort are used as they stand, so they must be filled
            // before RegistPending is set.
            platform::sys::Trap(proc, kModule, [&] { net.ConnectEx(HallServerIp, HallServerPort, 0); });
            RegistTryTime = Now();
            ++RegistTries;
            Mod_Game::LogDebug(u"RegistConnectRoom \u7ee7\u7eed\u8fde\u63a5\u767b\u9646\u670d\u52a1\u5668");
        }
        return;
    }
    RegistConnected = false;
    // The loop is stopped before the windows and the connection are touched, so a failure in those
    // steps cannot start another round of attempts.
    RegistPending = RegistTries = 0;
    RegistTryTime = 0;
    platform::sys::Trap(proc, kModule, [&] { w.SetRegistSubmit(401, true); });
    platform::sys::Trap(proc, kModule, [] { frmRegist::SetSubmitButton(401, true); });
    platform::sys::Trap(proc, kModule, [&] { net.Disconnect(); });
    Mod_Game::LogDebug(u"RegistConnectRoom \u8d85\u8fc7\u6700\u5927\u6b21\u6570""10\u6b21,\u65ad\u5f00\u8fde\u63a5\u767b\u9646");
    platform::sys::Trap(proc, kModule, [&] {
        if (w.RegistVisible())
            w.ShowTipMsg(u"\u6682\u65f6\u65e0\u6cd5\u8fde\u63a5\u670d\u52a1\u5668\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01", 2);  // 暂时无法连接服务器，请稍后再试！
    });
}

void LockLoginForm() {
    Trace(u"LockLoginForm");
    LoginStageWindows& w = LoginWindows();
    platform::sys::Trap("LockLoginForm", kModule, [&] { w.SetLoginInputEnabled(false); });
    platform::sys::Trap("LockLoginForm", kModule, [&] {
        // The button's tag remembers which picture it shows, 303 while locked and 301 otherwise,
        // so locking twice does not load the picture again.
        if (platform::text::Val(w.LoginButtonTag()) != 303) {
            w.LoadLoginButtonPicture(303);
            w.SetLoginButtonTag(u"303");
            w.RepaintLoginButton();
        }
    });
}

void UnLockLoginForm() {
    Trace(u"UnLockLoginForm");
    LoginStageWindows& w = LoginWindows();
    platform::sys::Trap("UnLockLoginForm", kModule, [&] { w.SetLoginInputEnabled(true); });
    platform::sys::Trap("UnLockLoginForm", kModule, [&] {
        // ConnectRoom calls this on success and on giving up; a button that already shows 301 is
        // left alone.
        if (platform::text::Val(w.LoginButtonTag()) != 301) {
            w.LoadLoginButtonPicture(301);
            w.SetLoginButtonTag(u"301");
        }
    });
}

}  // namespace Mod_Room
