#include "hall/GameLink.h"

#include <cmath>

#include "hall/MyInfo.h"
#include "client/LocalCmd.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

int32_t GamePort = 0;
int32_t JumpRoomid = 0;

namespace {

// A text through its fixed room: its GBK bytes, those past the room zero (the text's byte count
// still sets the datagram's size; the game client's reader stops at the first zero).
std::string TextInRoom(const std::u16string& text, size_t room) {
    std::string gbk = platform::text::ToGbk(text);
    for (size_t i = room; i < gbk.size(); ++i) gbk[i] = '\0';
    return gbk;
}

}  // namespace

platform::net::UdpSocket& WinsockGoldS() {
    static platform::net::UdpSocket socket;
    return socket;
}

int32_t BindLocalPort() {
    for (uint16_t port = 9000; port <= 9009; ++port) {
        WinsockGoldS().Close();
        if (WinsockGoldS().Bind(port) == platform::net::sckNoError) return port;
    }
    WinsockGoldS().Close();
    return 0;
}

std::string LocalCmd(int big, int small, const std::string& payload) {
    // Longer than its 16-bit length field can say: empty, and so never sent.
    return LocalLink::EncodeLocalCmd(static_cast<uint16_t>(big), static_cast<uint16_t>(small), payload);
}

bool GameRunning(const std::u16string& gameExe) { return !gameExe.empty() && Mod_MD5::Exitproc(gameExe); }

bool SendToGame(const std::string& datagram) {
    if (datagram.empty() || GamePort <= 0 || GamePort > 65535) return false;
    return WinsockGoldS().SendTo(static_cast<uint16_t>(GamePort), datagram);
}

void TellGameExit(const std::u16string& gameExe, int flag, const std::u16string& text) {
    Mod_Game::LogTrace(u"TellGameExit", u"\u65e0");
    if (!GameRunning(gameExe)) return;
    SendToGame(LocalCmd(3, 1, std::string(1, static_cast<char>(flag & 0xFF)) + TextInRoom(text, 257)));
    Mod_Game::LogDebug(u"\u63d0\u793a\u6e38\u620f \u5ba2\u6237\u7aef\u9000\u51fa" +  // 提示游戏 客户端退出
                       platform::text::FromUtf8(std::to_string(flag)) + u" " + Mod_Game::NowText());
}

void TellGameToken(const std::u16string& gameExe) {
    Mod_Game::LogTrace(u"TellGameToken", u"\u65e0");
    if (!GameRunning(gameExe)) return;
    SendToGame(LocalCmd(1, 3, TextInRoom(myinfo.token, 32)));
    // The token itself stays out of the log.
    Mod_Game::LogDebug(u"\u63d0\u793a\u6e38\u620f \u53e3\u4ee4\u53d8\u5566\u3002\u3002 " +  // 提示游戏 口令变啦。。
                       std::u16string(Mod_Game::kSecretMask));
}

void TellGameGold(const std::u16string& gameExe) {
    if (!GameRunning(gameExe)) return;
    double rounded = std::nearbyint(myinfo.gold);
    uint64_t v = rounded <= 0 ? 0 : rounded >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(rounded);
    std::string payload(8, '\0');
    for (int i = 0; i < 8; ++i) payload[i] = static_cast<char>(v >> (56 - 8 * i) & 0xFF);
    SendToGame(LocalCmd(1, 1, payload));
}

}  // namespace Mod_Function
