// The network object of both clients: one TCP connection to a server, over which it sends
// messages named by a command pair whose fields are coded by the pair's layout, and from which
// it reassembles packets and hands each message to its owner as an event.
//
// Frame-loop use: Connect/ConnectEx, then call Poll() every frame (it raises the socket's data
// arrival, which runs a receive pass); SendMessage when needed; events arrive through the
// ReceiveMessage / ReceiveMessageEx callbacks. The connection-lost event is ReceiveMessage
// with the pair (1, 99), sequence 0 and one field: the socket's state code in decimal.
#pragma once

#include "netclient/NW_ReceiveRing.h"
#include "netclient/NW_Scrambler.h"
#include "netclient/NW_SendRing.h"
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NW_clsNetWork {
public:
    explicit NW_clsNetWork(const NW_ScrambleSettings& scramble = {});
    NW_clsNetWork(const NW_clsNetWork&) = delete;
    NW_clsNetWork& operator=(const NW_clsNetWork&) = delete;

    // ---- events -----------------------------------------------------------------------------
    // A message of a pair without a `RecvCmdTable` entry, decoded by its built-in layout.
    std::function<void(int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                       const std::vector<std::u16string>& msg)> ReceiveMessage;
    // A message of a pair with a `RecvCmdTable` entry: the body bytes and one extra zero byte.
    std::function<void(int16_t cmdBType, int16_t cmdSType, int32_t msgindex, const std::string& msg)>
        ReceiveMessageEx;

    // The owner's message pump: handles one pending window message. It runs after each packet of
    // a receive pass and whenever the object yields while waiting to send.
    void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }

    // ---- members ----------------------------------------------------------------------------
    // The debug log is kept only behind debug switches that are off; nothing is written.
    void SetLogPath(const std::u16string& path);

    bool bTestNetFlux() const { return bTestNetFlux_; }
    void SetbTestNetFlux(bool on) { bTestNetFlux_ = on; }
    int32_t SendBytesTotal() const { return SendBytesTotal_; }
    void SetSendBytesTotal(int32_t v) { SendBytesTotal_ = v; }
    int32_t RecBytesTotal() const { return RecBytesTotal_; }
    void SetRecBytesTotal(int32_t v) { RecBytesTotal_ = v; }
    void SetIsReplay(bool on) { IsReplay_ = on; }
    bool isReConnect() const { return isReConnect_; }
    void SetisReConnect(bool on) { isReConnect_ = on; }

    // Connect through the first socket (game client) or the second (platform client). Returns at
    // once with 0; the owner polls GetConnectState. Protocol 1 (UDP) does not connect.
    int16_t Connect(const std::u16string& addr, int32_t port, int16_t protocol);
    int16_t ConnectEx(const std::u16string& addr, int32_t port, int16_t protocol);
    void Disconnect();
    // 7 when connected (or in replay mode); 0 before any connect.
    int16_t GetConnectState() const;
    // The connection ended, whichever way: closed by the server (state 8) or failed (state 9: a
    // reset, a refused connect), its close or error event raised. Nothing more comes from it
    // until it is connected again, so a loop that only waits on it may rest.
    bool ConnectionEnded() const;

    // Sends one message; `msg` is its field texts joined by a zero character. The result is the
    // socket's state code after the attempt, or 0 when nothing was attempted (sending switched
    // off, a command out of range, no layout, a field that does not code, over 8192 bytes, the
    // silence alarm). A connection still being opened is waited for (at most a second, the
    // window's messages handled meanwhile); one that is closed or failed is not: the first send
    // after the connect raises the connection-lost event at once.
    int16_t SendMessage(int16_t cmdBigType, int16_t cmdSmallType, int32_t cmdValue, const std::u16string& msg,
                        int16_t nextNum);

    // A receive pass over the ring.
    void ReceiveMsg();
    void Listen(int32_t port) { (void)port; }

    // Development hooks.
    void testDecodeMsg(const std::u16string& strmsg);
    void testSendMsg(const std::string& byteMsg);

    // Decodes a raw body with the pair's `RecvCmdTable` layout; nothing when the pair has none.
    void DecodeMsgEx(int16_t cmdBType, int16_t cmdSType, const std::string& msg, std::vector<std::u16string>& dcmsg);
    void AddSendCmd(int16_t cmdBType, int16_t cmdSType, const std::string& CmdString);
    void AddRecvCmd(int16_t cmdBType, int16_t cmdSType, const std::string& CmdString);

    // ---- frame-loop and test access -----------------------------------------------------------
    // Handles the bound socket's events, waiting up to `waitMs` for them.
    void Poll(int waitMs = 0);
    // The arrival handler, as the socket raises it (tests feed bytes through OnArrival).
    void OnArrival(const std::string& bytes);
    platform::net::TcpSocket& Winsock1() { return winsock1_; }
    platform::net::TcpSocket& Winsock2() { return winsock2_; }
    NW_ReceiveRing& RecvRing() { return recvRing_; }
    NW_SendRing& SendRing() { return sendRing_; }
    NW_Scrambler& Scrambler() { return scrambler_; }
    bool LinkOpened() const { return linkOpened_; }
    uint32_t LastRecvTime() const { return lastRecvTime_; }

private:
    enum class Parsed { Nothing, Raw, Decoded, NeedMore };
    int16_t ConnectThrough(platform::net::TcpSocket& s, const std::u16string& addr, int32_t port, int16_t protocol);
    Parsed ParsePacket(PacketHeader& h, std::vector<std::u16string>& fields);
    void SeedOnce(int32_t orderNum);
    void RaiseConnectionLost();
    void Yield();
    void PumpMessage();
    int16_t StateCode() const;
    // The socket is opening its connection (pending, resolving the host or connecting).
    bool StillConnecting() const;

    platform::net::TcpSocket winsock1_;
    platform::net::TcpSocket winsock2_;
    platform::net::TcpSocket* WSock = nullptr;
    NW_ReceiveRing recvRing_;
    NW_SendRing sendRing_;
    NW_Scrambler scrambler_;
    std::function<void()> pump_;

    bool sendBusy_ = false;
    bool parserIdle_ = true;
    bool passRunning_ = false;
    bool linkOpened_ = false;
    uint32_t lastRecvTime_ = 0;
    bool bTestNetFlux_ = false;
    int32_t SendBytesTotal_ = 0;
    int32_t RecBytesTotal_ = 0;
    bool IsReplay_ = false;
    bool isReConnect_ = true;
};
