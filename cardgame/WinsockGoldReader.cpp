/*
 * Receives commands that the platform client sends to the game over local UDP and applies them to
 * the game and table state. PollWinsockGold takes waiting datagrams from the socket and passes
 * each one to WinsockGold_DataArrival, which checks the sender, decodes the header, logs, and
 * picks a handler by the command's two numbers. Payloads start at byte 10. Length checks sit
 * mostly in the switch, so the handlers rely on being called from there. A command that fails is
 * trapped, and polling goes on.
 */
#include "cardgame/WinsockGoldReader.h"

#include <string>
#include <vector>

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/LocalCmd.h"
#include "platform/net/UdpPortOwner.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace frmMain {

namespace {

namespace linktext = platform::text;

constexpr uint32_t kLoopback = 0x7F000001u;
// Bounds the work of one poll, so a steady stream cannot hold up the caller; what is left waits
// for the next poll.
constexpr int kDatagramsPerPoll = 64;
constexpr char kReaderProc[] = "WinsockGold_DataArrival";
constexpr char kReaderModule[] = "frmMain";

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
std::function<bool(uint16_t)>& SenderCheck() {
    static std::function<bool(uint16_t)> check;
    return check;
}

// A check that has been set decides alone. Otherwise the holder of the port is compared with
// HallExeName.
bool SenderIsPlatform(uint16_t port) {
    if (SenderCheck()) return SenderCheck()(port);
    return platform::net::IsUdpPortHeldBy(port, linktext::ToUtf8(Mod_Game::HallExeName));
}

// char may be signed, in which case a byte of 0xFF would count as -1 in the sums and comparisons
// here.
uint8_t Byte(std::string_view d, size_t i) { return static_cast<uint8_t>(d[i]); }

// Bytes 10 to 17 as one unsigned big-endian number, held in a double.
double Amount(std::string_view d) {
    // Bytes 0 0 0 0 0 0 1 44 give 1 * 256 + 44 = 300. Above 2^53 a double no longer holds every
    // whole number. The caller has checked that the size is 18.
    double v = 0;
    for (size_t i = 10; i < 18; ++i) v = v * 256 + Byte(d, i);
    return v;
}

// "本地指令 收到指令！", the time and every byte in decimal; a token's bytes stand as "***".
void LogDatagram(std::string_view d, bool secret) {
    std::u16string line = u"\u672c\u5730\u6307\u4ee4 \u6536\u5230\u6307\u4ee4\uff01" + Mod_Game::NowText() + u" ";
    // The header length is not compared with d.size(), so this must run only after DecodeLocalCmd
    // has accepted the datagram.
    const size_t shown = secret ? LocalLink::kLocalCmdHeader : d.size();
    for (size_t i = 0; i < shown; ++i) line += linktext::CStr(int32_t{Byte(d, i)}) + u" ";
    if (secret) line += u"***";
    Mod_Game::LogDebug(line);
}

void NewTokenArrived(std::string_view d) {
    TableInfo& t = TableRecords::MyTableInfo;
    const std::u16string token = LinkText(d, 10);
    // An empty token keeps the previous token and its time, but the connection check further down
    // still runs.
    if (!token.empty()) {
        t.NewToken = token;
        Mod_Game::NewTokenTime = platform::sys::timeGetTime();
        if (Mod_Game::GetNewTokenTime > 0) Mod_Game::GetNewTokenTime = 0;
    }
    // 收到大厅重连后的token=
    Mod_Game::LogDebug(u"\u6536\u5230\u5927\u5385\u91cd\u8fde\u540e\u7684token=" +
                       std::u16string(token.empty() ? u"" : u"***"));
    if (Mod_Game::Net().GetConnectState() == 7 || Mod_Game::IsReconnecting) return;
    Mod_Game::CheckConnect = true;
}

// The payload is a count followed by 8 bytes per item, id then number, both big-endian. Item 0 is
// at bytes 11 and 15, item 1 at 19 and 23. The caller has matched the size to the count.
void GoodsRefresh(std::string_view d) {
    const int n = Byte(d, 10);
    std::u16string line = u"2-1\u9053\u5177\u5237\u65b0  Data(10)=" + linktext::CStr(int32_t{n});  // 2-1道具刷新
    const auto& props = Mod_Function::MyGoods;
    const int32_t count = Mod_Function::MyGoodsCount;
    bool missing = false;
    // Stops at the first item whose id and number are not both held, since one difference is
    // enough to request the whole list again.
    for (int i = 0; i < n && !missing; ++i) {
        int32_t id = 0, num = 0;
        LocalLink::ReadInt32BE(d, 11 + 8 * static_cast<size_t>(i), id);
        LocalLink::ReadInt32BE(d, 15 + 8 * static_cast<size_t>(i), num);
        bool found = false;
        // MyGoods counts from 1, and both its stated count and its real size limit the search.
        for (int32_t k = 1; k <= count && static_cast<size_t>(k) < props.size() && !found; ++k)
            found = props[static_cast<size_t>(k)].id == id && props[static_cast<size_t>(k)].count == num;
        line += u"\r\n i=" + linktext::CStr(int32_t{i}) + u" id=" + linktext::CStr(id) + u" num=" + linktext::CStr(num) +
                (found ? u" found" : u" not found");
        missing = !found;
    }
    Mod_Game::LogDebug(line);
    if (missing) SendMsg().SendGetGoodsList(TableRecords::MyTableInfo.MyUserId);
}

void Kicked(const std::u16string& text) {
    Mod_Function::ShowGameMsg(text);
    Mod_Function::SetGameMsgTag(u"\u88ab\u6324\u4e0b\u7ebf");  // 被挤下线
    // Cleared before Disconnect, so anything the disconnect sets off already sees these values.
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    Mod_Game::Net().Disconnect();
}

void ExitOrKick(std::string_view d) {
    const uint8_t kind = Byte(d, 10);
    // Kinds 1 and 2 must be exactly 11 bytes, as they carry no text. Kind 3 brings its own message
    // from byte 11.
    if (kind == 1 && d.size() == 11) {
        // A repeated command does not start ExitGame again while an exit is under way.
        if (!Mod_Game::IsExiting) Mod_Function::ExitGame();
    } else if (kind == 2 && d.size() == 11) {
        Kicked(u"\u60a8\u7684\u8d26\u53f7\u5728\u5176\u5b83\u5730\u65b9\u767b\u9646\u4e86\uff01");  // 您的账号在其它地方登陆了！
    } else if (kind == 3) {
        Kicked(LinkText(d, 11));
    }
}

void RoomJump(std::string_view d) {
    const std::u16string address = LinkText(d, 12);
    // This also stands in for a length check: a non-empty address means more than 12 bytes, so the
    // port bytes 10 and 11 exist when they are read below.
    if (address.empty()) return;  // no server to go to
    Mod_Game::JumpTime = 0;
    // High byte first: 31 and 144 give 31 * 256 + 144 = 8080.
    Mod_Game::ServerPort = static_cast<uint16_t>(Byte(d, 10) * 256 + Byte(d, 11));
    Mod_Game::ServerIp = address;
    if (Mod_Game::Net().GetConnectState() == 7) {
        Mod_Game::CheckConnect = false;
        Mod_Game::IsReconnecting = false;
        Mod_Game::KeepAliveCurrTime = 0;
        Mod_Game::IsConnecting = false;
        Mod_Game::Net().Disconnect();
    }
    // Trapped separately, so that if Connect throws, the attempt is still recorded below with its
    // start time and a count of 1.
    platform::sys::Trap(kReaderProc, kReaderModule,
                        [] { Mod_Game::Net().Connect(Mod_Game::ServerIp, Mod_Game::ServerPort, 0); });
    Mod_Game::IsConnecting = true;
    Mod_Game::ConnectTime = platform::sys::timeGetTime();
    Mod_Game::ConnectCount = 1;
    Mod_Game::IsJumpLogin = true;
}

void Notice(std::string_view d) {
    // Builds six text fields, five single bytes in decimal and then the message, and hands them to
    // the message handler HallTalkServerMsg. The caller guarantees at least 15 bytes.
    Mod_RecMsg::Fields texts;
    for (size_t i = 10; i < 15; ++i) texts.push_back(linktext::CStr(int32_t{Byte(d, i)}));
    texts.push_back(LinkText(d, 15));
    Mod_RecMsg::HallTalkServerMsg(texts);
}

}  // namespace

// Reads GBK text up to a zero byte or the end; a start past the end gives empty text. A byte of
// 0x80 or more is copied together with its successor, so bytes 41 C4 E3 00 (hex) give "A你". A lone
// first half at the very end is dropped.
std::u16string LinkText(std::string_view datagram, size_t from) {
    std::string bytes;
    for (size_t i = from; i < datagram.size() && datagram[i] != '\0'; ++i) {
        if (Byte(datagram, i) < 0x80) {
            bytes += datagram[i];
        } else if (i + 1 < datagram.size()) {
            bytes += datagram.substr(i, 2);
            ++i;
        }
    }
    return linktext::FromGbk(bytes);
}

// Setting an empty function brings back the check of the port's holder.
void SetLocalLinkSenderCheck(std::function<bool(uint16_t port)> check) { SenderCheck() = std::move(check); }

void WinsockGold_DataArrival(std::string_view d, uint32_t fromAddress, uint16_t fromPort) {
    // The test for port 0 matters while HallUdpPort is itself 0, when equality alone would let
    // such a datagram through.
    if (fromAddress != kLoopback || fromPort == 0 || fromPort != Mod_Game::HallUdpPort) return;
    LocalLink::LocalCmd cmd;
    if (!LocalLink::DecodeLocalCmd(d, cmd)) return;
    // Placed after decoding, so the holder of the port is looked up only for datagrams that have
    // the right format.
    if (!SenderIsPlatform(fromPort)) return;
    // Command (1,3) carries the token, whose bytes must not reach the log.
    const bool secret = cmd.big == 1 && cmd.small == 3;
    LogDatagram(d, secret);
    const size_t size = d.size();
    platform::sys::Trap(kReaderProc, kReaderModule, [&] {
        // The two numbers form one key, so (10,1) is 2561. Each return below leaves only the
        // lambda.
        switch (cmd.big * 256 + cmd.small) {
        case 1 * 256 + 1:
            // 10 bytes before the payload plus the 8 that Amount reads.
            if (size != 18) return;
            TableRecords::MyTableInfo.Gold = Amount(d);
            Mod_Function::RefreshGameInfo(TableRecords::MyTableInfo.Gold);
            return;
        case 1 * 256 + 2: {
            if (size != 18) return;
            const double pool = Amount(d);
            // An unchanged pool is not redrawn, whereas the gold above is refreshed on every
            // command.
            if (pool == TableRecords::MyTableInfo.PrizePool) return;
            TableRecords::MyTableInfo.PrizePool = pool;
            Mod_Function::ShowPrizePool();
            return;
        }
        case 1 * 256 + 3: NewTokenArrived(d); return;
        case 2 * 256 + 1:
            // The first test makes byte 10 readable for the second. Two items need 2 * 8 + 11 = 27
            // bytes exactly.
            if (size < 11 || size != size_t{Byte(d, 10)} * 8 + 11) return;
            GoodsRefresh(d);
            return;
        case 3 * 256 + 1:
            if (size < 11) return;
            ExitOrKick(d);
            return;
        case 4 * 256 + 1: RoomJump(d); return;
        case 9 * 256 + 9:
            // Accepted only without a payload; a longer datagram leaves the time as it was.
            if (size == 10) Mod_Game::LoginHallTime = 0;
            return;
        case 10 * 256 + 1:
            if (size < 15) return;
            Notice(d);
            return;
        default: return;
        }
    });
}

void PollWinsockGold() {
    auto& socket = Mod_Game::WinsockGold();
    if (!socket.IsBound()) return;
    std::string datagram;
    for (int i = 0; i < kDatagramsPerPoll; ++i) {
        uint16_t port = 0;
        uint32_t address = 0;
        // Ends the poll as soon as Receive reports no datagram.
        if (!socket.Receive(datagram, &port, 0, &address)) return;
        WinsockGold_DataArrival(datagram, address, port);
    }
}

}  // namespace frmMain
