#include "netclient/NW_clsNetWork.h"

#include "netclient/NW_CmdTables.h"
#include "netclient/NW_Mod_RecMsg.h"
#include "netclient/NW_Mod_SendMsg.h"
#include "netclient/NetErrorLog.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"

#include <random>

using platform::net::sckConnected;
using platform::net::TcpSocket;

namespace {

std::vector<std::u16string> ToTexts(const std::vector<std::string>& gbk) {
    std::vector<std::u16string> out;
    out.reserve(gbk.size());
    for (const auto& f : gbk)
        out.push_back(platform::text::FromGbk(f));
    return out;
}

}  // namespace

NW_clsNetWork::NW_clsNetWork(const NW_ScrambleSettings& scramble) : scrambler_(scramble) {}

void NW_clsNetWork::SetLogPath(const std::u16string& path) {
    (void)path;  // the debug switches are off in both clients: no debug log is opened
}

int16_t NW_clsNetWork::ConnectThrough(TcpSocket& s, const std::u16string& addr, int32_t port, int16_t protocol) {
    sendRing_.Reset();
    recvRing_.Reset();
    if (WSock && WSock != &s) {
        WSock->onDataArrival = nullptr;
    }
    WSock = &s;
    WSock->onDataArrival = [this](size_t count) {
        if (bTestNetFlux_)
            RecBytesTotal_ += static_cast<int32_t>(count);
        if (StateCode() != sckConnected)
            return;  // the bytes stay in the socket
        OnArrival(WSock->GetData());
    };
    WSock->Close();
    // A new connection has not been silent yet: the silence alarm measures from its arrivals,
    // so a login sent on it right after a long-silent connection was dropped still goes out.
    lastRecvTime_ = 0;
    if (protocol != 1)
        WSock->Connect(platform::text::ToUtf8(addr), static_cast<uint32_t>(port));
    linkOpened_ = true;
    passRunning_ = false;
    return 0;
}

int16_t NW_clsNetWork::Connect(const std::u16string& addr, int32_t port, int16_t protocol) {
    return ConnectThrough(winsock1_, addr, port, protocol);
}

int16_t NW_clsNetWork::ConnectEx(const std::u16string& addr, int32_t port, int16_t protocol) {
    return ConnectThrough(winsock2_, addr, port, protocol);
}

void NW_clsNetWork::Disconnect() {
    if (WSock)
        WSock->Close();
}

int16_t NW_clsNetWork::StateCode() const {
    return WSock ? static_cast<int16_t>(WSock->State()) : 0;
}

bool NW_clsNetWork::StillConnecting() const {
    const int16_t state = StateCode();
    return state >= platform::net::sckConnectionPending && state <= platform::net::sckConnecting;
}

int16_t NW_clsNetWork::GetConnectState() const {
    return IsReplay_ ? 7 : StateCode();
}

bool NW_clsNetWork::ConnectionEnded() const {
    return !IsReplay_ && WSock && WSock->Ended();
}

void NW_clsNetWork::Poll(int waitMs) {
    if (WSock)
        WSock->Poll(waitMs);
}

void NW_clsNetWork::PumpMessage() {
    if (pump_)
        pump_();
}

void NW_clsNetWork::Yield() {
    PumpMessage();
    if (WSock)
        WSock->Poll(0);
    platform::sys::Sleep(1);
}

void NW_clsNetWork::RaiseConnectionLost() {
    linkOpened_ = false;
    if (ReceiveMessage)
        ReceiveMessage(1, 99, 0, {platform::text::FromUtf8(std::to_string(StateCode()))});
}

int16_t NW_clsNetWork::SendMessage(int16_t cmdBigType, int16_t cmdSmallType, int32_t cmdValue,
                                   const std::u16string& msg, int16_t nextNum) {
    (void)cmdValue;
    if (!isReConnect_)
        return 0;
    if (cmdSmallType < 0 || cmdSmallType > 255 || nextNum < 0 || nextNum > 255)
        return 0;
    if (cmdBigType == 0 || cmdSmallType == 0)
        return 0;
    PacketHeader h;
    h.cmdBType = cmdBigType;
    h.cmdSType = cmdSmallType;
    h.scrambleKey = 0;
    h.nextNum = static_cast<uint8_t>(nextNum);
    while (sendBusy_)
        Yield();

    // A message whose fields do not code is not sent: a partly filled body would go out as a
    // different request.
    std::string body;
    if (!NW_Mod_SendMsg::GetSendLayout(h, platform::text::ToGbk(msg), body))
        return 0;
    if (h.totalLen == 0 || h.totalLen > NW_Packet::kMaxPacket)
        return 0;

    // Only a connection still being opened is waited for: a socket that is closed, closing or
    // failed is known to be down at once, and the loss is raised without holding the caller.
    uint32_t waitStart = platform::sys::timeGetTime();
    while (StillConnecting() && linkOpened_) {
        Yield();
        if (static_cast<int32_t>(platform::sys::timeGetTime() - waitStart) > 1000)
            break;
    }

    if (lastRecvTime_ != 0 && static_cast<int32_t>(waitStart - lastRecvTime_) >= 50000) {
        lastRecvTime_ = 0;
        RaiseConnectionLost();
        return 0;
    }

    if (StateCode() == sckConnected && isReConnect_ && !IsReplay_) {
        // Framed only now, when it goes on the wire: a packet that is dropped takes no sequence
        // number, and one sent by a handler that ran during the wait above cannot be overtaken
        // by this one with a lower number.
        sendBusy_ = true;
        std::string packet = sendRing_.Frame(h, body, isReConnect_);
        sendBusy_ = false;
        if (scrambler_.Enabled())
            scrambler_.ScrambleOut(packet, h.totalLen);
        WSock->SendData(packet);
        passRunning_ = false;
    } else if (linkOpened_) {
        sendRing_.ResetIndexes();
        recvRing_.Reset();
        RaiseConnectionLost();
    }
    if (bTestNetFlux_)
        SendBytesTotal_ += h.totalLen;
    return StateCode();
}

void NW_clsNetWork::OnArrival(const std::string& bytes) {
    // Appended in pieces that fit, with a pass after each, so that a burst of any size is taken
    // whole; a ring that stays full (a pass already running cannot empty it) drops the
    // connection instead of overwriting unread bytes.
    size_t done = 0;
    while (done < bytes.size()) {
        size_t room = static_cast<size_t>(recvRing_.Free());
        if (room == 0) {
            NW_ErrorLog::Append("ErrMsg:" + NW_ErrorLog::Timestamp() + "--" +
                                platform::text::Utf8ToGbk("接收缓冲区已满，连接被断开。"));
            if (WSock)
                WSock->Close();
            recvRing_.Reset();
            sendRing_.ResetIndexes();
            if (linkOpened_)
                RaiseConnectionLost();
            return;
        }
        size_t n = std::min(room, bytes.size() - done);
        recvRing_.Append(std::string_view(bytes).substr(done, n));
        done += n;
        if (!passRunning_)
            ReceiveMsg();
    }
    lastRecvTime_ = platform::sys::timeGetTime();
}

NW_clsNetWork::Parsed NW_clsNetWork::ParsePacket(PacketHeader& h, std::vector<std::u16string>& fields) {
    parserIdle_ = false;
    std::string body;
    NW_ReceiveRing::Take t = recvRing_.TakePacket(scrambler_, h, body, bTestNetFlux_);
    if (t != NW_ReceiveRing::Take::Packet) {
        parserIdle_ = true;
        return t == NW_ReceiveRing::Take::NeedMore ? Parsed::NeedMore : Parsed::Nothing;
    }
    // The first message taken after a connect sets the count before any handler runs, so that a
    // request its handler sends already continues from the server's number.
    if (!NW_CmdTables::RecvCmdTable(h.cmdBType, h.cmdSType).empty()) {
        parserIdle_ = true;
        SeedOnce(h.orderNum);
        if (ReceiveMessageEx)
            ReceiveMessageEx(h.cmdBType, h.cmdSType, h.orderNum, body);
        return Parsed::Raw;
    }
    std::vector<std::string> gbk;
    bool ok = NW_Mod_RecMsg::GetRecvLayout(h, body, gbk);
    parserIdle_ = true;
    if (!ok)
        return Parsed::Nothing;
    SeedOnce(h.orderNum);
    fields = ToTexts(gbk);
    return Parsed::Decoded;
}

void NW_clsNetWork::SeedOnce(int32_t orderNum) {
    if (!sendRing_.Seeded())
        sendRing_.Seed(orderNum);
}

void NW_clsNetWork::ReceiveMsg() {
    passRunning_ = true;
    // Every whole packet waiting is taken: a dropped packet does not hold back those behind it.
    while (recvRing_.Waiting() > 0 && parserIdle_) {
        PacketHeader h;
        std::vector<std::u16string> fields;
        Parsed r = ParsePacket(h, fields);
        if (r == Parsed::NeedMore)
            break;
        if (r == Parsed::Nothing)
            continue;
        if (r == Parsed::Decoded && ReceiveMessage)
            ReceiveMessage(h.cmdBType, h.cmdSType, h.orderNum, fields);
        PumpMessage();
    }
    passRunning_ = false;
}

void NW_clsNetWork::testDecodeMsg(const std::u16string& strmsg) {
    std::string bytes;
    std::string utf8 = platform::text::ToUtf8(strmsg);
    size_t start = 0;
    for (;;) {
        size_t p = utf8.find('-', start);
        if (p == std::string::npos)
            break;
        bytes.push_back(static_cast<char>(std::atoi(utf8.substr(start, p - start).c_str()) & 0xFF));
        start = p + 1;
    }
    if (!recvRing_.Append(bytes))
        return;
    PacketHeader h;
    std::vector<std::u16string> fields;
    Parsed r = ParsePacket(h, fields);
    if (r == Parsed::Decoded && ReceiveMessage)
        ReceiveMessage(h.cmdBType, h.cmdSType, h.orderNum, fields);
    std::vector<std::string> discard;
    NW_Mod_RecMsg::DecodeQuiet("1;1;2;16;1;4;1;4;1;8;", bytes + std::string(1, '\0'), discard);
}

void NW_clsNetWork::testSendMsg(const std::string& byteMsg) {
    if (sendBusy_ || !WSock)
        return;
    sendBusy_ = true;
    static std::mt19937 rng{std::random_device{}()};
    PacketHeader h;
    h.cmdBType = static_cast<int16_t>(std::uniform_int_distribution<int>(0, 30)(rng));
    std::string packet = sendRing_.Frame(h, byteMsg, isReConnect_);
    for (int i = 8; i < 12 && i < static_cast<int>(packet.size()); ++i)
        packet[i] = 0;
    scrambler_.ScrambleOut(packet, static_cast<int>(packet.size()));
    WSock->SendData(packet);
    sendBusy_ = false;
}

void NW_clsNetWork::DecodeMsgEx(int16_t cmdBType, int16_t cmdSType, const std::string& msg,
                                std::vector<std::u16string>& dcmsg) {
    if (NW_CmdTables::RecvCmdTable(cmdBType, cmdSType).empty())
        return;
    PacketHeader h;
    h.cmdBType = cmdBType;
    h.cmdSType = cmdSType;
    std::vector<std::string> gbk;
    NW_Mod_RecMsg::DecodeByLayout(std::string(), h, msg, gbk);
    dcmsg = ToTexts(gbk);
}

void NW_clsNetWork::AddSendCmd(int16_t cmdBType, int16_t cmdSType, const std::string& CmdString) {
    if (cmdBType >= 1 && cmdBType <= 255 && cmdSType >= 1 && cmdSType <= 255)
        NW_CmdTables::SetSendCmd(cmdBType, cmdSType, CmdString);
}

void NW_clsNetWork::AddRecvCmd(int16_t cmdBType, int16_t cmdSType, const std::string& CmdString) {
    if (cmdBType >= 1 && cmdBType <= 255 && cmdSType >= 1 && cmdSType <= 255)
        NW_CmdTables::SetRecvCmd(cmdBType, cmdSType, CmdString);
}
