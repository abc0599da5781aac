#include "hall/GameLink.h"

#include <cmath>

#include "hall/MyInfo.h"
#include "hall/common/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

int32_t GamePort = 0;

namespace {

// A text in a fixed room of the datagram: its GBK bytes, cut to the room.
std::string TextInRoom(const std::u16string& text, size_t room) {
    std::string gbk = platform::text::ToGbk(text);
    if (gbk.size() > room) gbk.resize(room);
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
    const size_t total = 10 + payload.size();
    std::string d(10, '\0');
    d[0] = static_cast<char>(big >> 8 & 0xFF);
    d[1] = static_cast<char>(big & 0xFF);
    d[2] = static_cast<char>(small >> 8 & 0xFF);
    d[3] = static_cast<char>(small & 0xFF);
    d[4] = static_cast<char>(0x0F);
    d[5] = static_cast<char>(0xFF);
    d[6] = static_cast<char>(total >> 8 & 0xFF);
    d[7] = static_cast<char>(total & 0xFF);
    return d + payload;
}

bool GameRunning(const std::u16string& gameExe) { return !gameExe.empty() && Mod_MD5::Exitproc(gameExe); }

bool SendToGame(const std::string& datagram) {
    if (GamePort <= 0 || GamePort > 65535) return false;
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
