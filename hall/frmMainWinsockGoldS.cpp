#include "hall/frmMainWinsockGoldS.h"

#include <functional>
#include <string>

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "hall/cls_sendMsg.h"
#include "client/LocalCmd.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "platform/net/UdpPortOwner.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace frmMain {

namespace {

constexpr char kGoldSModule[] = "frmMain";
constexpr char kGoldSProc[] = "WinsockGoldS_DataArrival";

void GoldSStep(const std::function<void()>& f) { platform::sys::Trap(kGoldSProc, kGoldSModule, f); }

std::u16string GoldSDecimal(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

uint8_t GoldSByte(std::string_view d, size_t i) { return static_cast<uint8_t>(d[i]); }

// The four bytes at `at` as a number of 0 to 2147483647; false for one with its top bit set.
bool GoldSWhole32(std::string_view d, size_t at, int32_t& v) { return LocalLink::ReadInt32BE(d, at, v) && v >= 0; }

// Whether the port is a socket of the game client this lobby started: a running process of
// `GameExe` of this user holds it.
bool HeldByGameClient(int32_t port) {
    const std::u16string& exe = myinfo.gameExe;
    if (exe.empty() || port <= 0 || port > 65535) return false;
    return platform::net::IsUdpPortHeldBy(static_cast<uint16_t>(port), platform::text::ToUtf8(exe));
}

// (9,9): the game client's port. Counted only from the game client's own socket, for a port
// of its own, so that no other local program can take the link over.
void GameAnnounced(std::string_view d, uint16_t fromPort) {
    if (d.size() != 14) return;
    int32_t port = 0;
    if (!GoldSWhole32(d, 10, port)) return;
    if (!HeldByGameClient(fromPort) || (port != fromPort && !HeldByGameClient(port))) return;
    Mod_Function::GamePort = port;
    Mod_Function::TellGameAboutLogin(myinfo.gameExe);
}

// (1,2): the game client's prize pool, redrawn when it changed.
void GamePrizePool(std::string_view d) {
    if (d.size() != 18) return;
    double value = 0;
    for (size_t i = 10; i < 18; ++i) value = value * 256 + GoldSByte(d, i);
    if (value == myinfo.prizePool) return;
    myinfo.prizePool = value;
    GoldSStep([] { Services().ShowRoomPrizePool(); });
}

// (4,1): a room jump; the hall's answer (10,4) completes it.
void GameRoomJump(std::string_view d) {
    int32_t& jump = Mod_Function::JumpRoomid;
    jump = 0;
    if (d.size() != 18) return;
    int32_t room = 0, relation = 0;
    if (!GoldSWhole32(d, 10, room)) return;
    jump = room;
    bool found = false;
    // A server room id of 0 or less names a category, which cannot be entered.
    for (size_t i = 1; room > 0 && i < Mod_Room::roominfo.size() && !found; ++i)
        found = Mod_Room::roominfo[i].Roomid == room;
    if (!found) {
        jump = 0;
        return;
    }
    GoldSStep([room] { Mod_Room::SendRoomEnter(room); });
    if (GoldSWhole32(d, 14, relation)) myinfo.relationId = relation;
    Mod_Game::LogDebug(u"\u8df3\u8f6c\u8bf7\u6c42\uff1aJumpRoomid=" + GoldSDecimal(jump) +  // 跳转请求：
                       u" myinfo.relationId=" + GoldSDecimal(myinfo.relationId));
}

// (11,2): value, n and the n byte pairs passed on to the hall server.
void GameFishResult(std::string_view d) {
    if (d.size() < 15 || d.size() != 15 + 2 * static_cast<size_t>(GoldSByte(d, 14))) return;
    int32_t value = 0;
    // A value with its top bit set stays unread.
    if (!GoldSWhole32(d, 10, value)) value = 0;
    const size_t n = GoldSByte(d, 14);
    std::u16string fields = GoldSDecimal(value) + u'\0' + GoldSDecimal(static_cast<int64_t>(n));
    for (size_t j = 0; j < n; ++j)
        fields += u'\0' + GoldSDecimal(GoldSByte(d, 15 + 2 * j)) + u'\0' + GoldSDecimal(GoldSByte(d, 16 + 2 * j));
    GoldSStep([&] { LobbySendMsg().SendGetFishResult(fields); });
}

}  // namespace

void WinsockGoldS_Datagram(std::string_view d, uint16_t fromPort) {
    LocalLink::LocalCmd cmd;
    if (!LocalLink::DecodeLocalCmd(d, cmd)) return;
    if (Mod_Game::LogOn) {
        std::u16string bytes;
        for (char c : d) bytes += GoldSDecimal(static_cast<uint8_t>(c)) + u" ";
        Mod_Game::LogDebug(u"\r\n\u672c\u5730\u6307\u4ee4 \u6536\u5230\u6307\u4ee4\uff01" + bytes + u"\r\n");  // 本地指令 收到指令！
    }
    if (cmd.big == 9 && cmd.small == 9) {
        GameAnnounced(d, fromPort);
        return;
    }
    if (Mod_Function::GamePort <= 0 || fromPort != Mod_Function::GamePort) return;
    if (cmd.big == 1 && cmd.small == 2) {
        GamePrizePool(d);
    } else if (cmd.big == 3 && cmd.small == 1) {
        // The game client ended: the hall comes back from the taskbar.
        if (d.size() == 11 && GoldSByte(d, 10) == 1) GoldSStep([] { Mod_MD5::RestoreWindow(Mod_Game::MainWindow); });
    } else if (cmd.big == 4 && cmd.small == 1) {
        GameRoomJump(d);
    } else if (cmd.big == 11 && cmd.small == 1) {
        if (d.size() == 11 && GoldSByte(d, 10) == 1) GoldSStep([] { LobbySendMsg().SendStartFish(1); });
    } else if (cmd.big == 11 && cmd.small == 2) {
        GameFishResult(d);
    }
}

void WinsockGoldS_DataArrival() {
    platform::net::UdpSocket& socket = Mod_Function::WinsockGoldS();
    if (!socket.IsBound()) return;
    std::string d;
    uint16_t from = 0;
    uint32_t address = 0;
    // Only this machine's programs reach the socket; anything else is dropped unread.
    for (int i = 0; i < 64; ++i) {
        if (!socket.Receive(d, &from, 0, &address)) {
            const platform::net::SocketError error = socket.ReceiveError();
            if (error == platform::net::sckNoError) break;
            // A read that fails loses its datagram; the next one is read all the same.
            Mod_Game::LogDebug(u"\r\nWinsockGoldS.GetData \u51fa\u9519\u3002\u3002\u3002\uff01" +  // 出错。。。！
                               GoldSDecimal(error) + u"\r\n");
            continue;
        }
        if (address == 0x7F000001u) WinsockGoldS_Datagram(d, from);
    }
}

}  // namespace frmMain
