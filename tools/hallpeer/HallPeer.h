// A hall-server stand-in for tests: listens on 127.0.0.1, speaks the packet framing, records
// every packet it receives and answers from a script. It runs on its own thread; tests drive
// the client on theirs. It can stay silent, close or reset the connection abruptly, split its
// writes, send garbage and bursts of packets.
//
// With a state file (HallState.h) it also answers as a hall server: a login (10,1) or (10,21)
// gets (10,1) 0, 3 or 5 and, on success, the user's base record (10,3); a second login of an
// online account ends the first session with (10,2) 1; a changed file sends the new gold (10,13)
// and new notices (10,23) to the users online; a heartbeat (10,30) goes to every user online
// at a set period; a session silent for longer than a set limit is dropped. The registration
// requests (10,14) are answered from the file too: the account and nickname checks (0 free,
// 1 taken, 2 the nickname holds a banned word, 3 too short) and the registration itself (0 and
// the new user's serial number, 1 taken, 10 asked again too soon on one connection, 5 refused),
// which appends the new account to the file with its starting bag (HallGoods.h). A scripted pair
// keeps its script's answer.
//
// The state file is shared with the game server stand-in (HallLedger.h): each login's token is
// recorded beside it, and the game's settlements change the accounts' gold in it, which the
// reload sends to the user online with the gold ranking when a pool is set (and the pool, once
// the user's game client has gone: SetKeepFigures). A shop trade or a lucky-draw prize that
// moves an account's gold sends the new gold and the ranking alike, at once: the ranking every
// user online sees follows every change of gold.
//
// With a game server named (SetGameServer) it answers the room entry request (10,4) with that
// server for the room asked for (no unfinished game), and with an unfinished game set
// (SetUnfinishedRoom) the entry into another room carries that room too (flag 1). After a login
// through the state file it sends the unfinished-game notice (10,19) when one is set, the prize
// pool (10,8) when one is set, and the gold ranking (10,10) of the file's accounts with it.
//
// After such a login it sends the lucky draw's state (10,9) when draws are set (SetDraws) and
// answers the draw (10,11) with a seeded prize 1 to 8 and its taking (10,12); it answers the rose
// task's limits (10,18) and donations (10,16) with the rose number (10,17); the exit request
// (10,2) is counted as naming the login's token or not, and ends the session.
//
// Several clients may be connected at once; scripted actions run on the connection whose
// packet triggered them, pushed ones on the newest connection.
#pragma once

#include "netclient/PacketHeader.h"
#include "tools/hallpeer/PeerAction.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct PeerPacket {
    PacketHeader header;
    std::string body;  // without the extra zero byte
};

class HallPeer {
public:
    HallPeer();
    ~HallPeer();
    HallPeer(const HallPeer&) = delete;
    HallPeer& operator=(const HallPeer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port) and starts the peer's thread.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port_; }

    // The script: actions run when a client connects, and when a packet of a pair arrives
    // (every time it arrives). Set before the client connects.
    void OnConnect(std::vector<PeerAction> actions);
    void On(int big, int small, std::vector<PeerAction> actions);
    // Answer nothing (the script is kept but not run).
    void SetSilent(bool silent) { silent_ = silent; }
    // Every write goes out in pieces of `bytes` (0: whole), each flushed on its own.
    void SetSplitWrites(size_t bytes) { split_ = bytes; }
    // The sequence number of the peer's next packet (it counts up from there, 1..29999).
    void SetNextOrderNum(int n) { nextOrder_ = n; }

    // Every packet sent and received appended to `path` as it goes ("sent B,S HEX" or
    // "recv B,S HEX" a line; before Start); false when the file cannot be opened.
    bool SetTraceFile(const std::string& path);

    // The accounts and notices file (before Start); false when it cannot be read. Each accepted
    // login's token is written beside it for a game server stand-in (HallLedger.h).
    bool LoadState(const std::string& path, std::string* error = nullptr);
    // A heartbeat (10,30) to every user online each `ms` (0: none); sessions silent for more than
    // `ms` are dropped (0: never).
    void SetHeartbeat(int ms) { heartbeatMs_ = ms; }
    void SetIdleLimit(int ms) { idleLimitMs_ = ms; }
    // The banned words of nicknames (UTF-8; compared without regard to ASCII letter case), or
    // read from a GBK file of one word a line; false when it cannot be read.
    void SetBannedWords(std::vector<std::string> words);
    bool LoadBannedWords(const std::string& path);
    // Registrations on one connection less than `ms` apart are answered 10 (default 2000).
    void SetRegisterInterval(int ms) { registerIntervalMs_ = ms; }
    // Accounts registered through (10,14) so far.
    int Registered() const { return registered_; }
    // Users logged in through the state file.
    int OnlineCount() const { return online_; }

    // The game server the room entry answers name (address "" : none), the server room id of the
    // user's unfinished game (0: none) and the prize pool sent after a login (below 0: none).
    void SetGameServer(const std::string& address, uint16_t port);
    void SetUnfinishedRoom(int32_t roomId) { unfinishedRoom_ = roomId; }
    void SetPrizePool(int64_t pool) { prizePool_ = pool; }
    // The login token every accepted login gets ("" : a new one each login), so that a game
    // server stand-in can be told it (before Start).
    void SetLoginToken(const std::string& token) { loginToken_ = token; }

    // The draws each login gets (0: no draw state sent) and the seed of the prizes drawn (before
    // Start).
    void SetDraws(int left, uint32_t seed = 1);
    // One world with the game server stand-in (before Start; needs a state file): each account's
    // lucky draw is kept in the file (the days signed in a row, the draws taken today, so that
    // a restart offers no new draws the same day; a day's draws are one for one or two days in
    // a row, two for three to six, three from the seventh, at most SetDraws'), a prize taken goes to the account's gold or
    // bag (the new gold (10,13) or bag (10,7) follows), and the prize pool is the file's one
    // figure (written from SetPrizePool when the file has none; a change is sent as (10,8)).
    // The platform client takes no (10,8) while its game client runs, and shows what that game
    // client reports instead: a user whose game client the game server stand-in names as
    // connected ("ingame", HallLedger.h) hears no pool meanwhile and is told the pool once that
    // game client has been gone for the grace.
    void SetKeepFigures(bool keep) { keepFigures_ = keep; }
    // The game client closes its connection, then takes its window down and ends: a tenth of a
    // second here, longer on a loaded machine or under a memory checker's exit scan.
    static constexpr int kGameEndGraceMs = 3000;
    void SetGameEndGrace(int ms) { gameEndGraceMs_ = ms; }
    // Exit requests (10,2) that named the session's login token, and those that did not.
    int ExitsWithToken() const { return exitsWithToken_; }
    int ExitsWithoutToken() const { return exitsWithoutToken_; }

    // Runs actions on the newest connection from the peer's thread, as soon as it can.
    void Push(std::vector<PeerAction> actions);

    // Packets received so far, and a bounded wait for at least `n` of them.
    std::vector<PeerPacket> Received() const;
    bool WaitReceived(size_t n, int timeoutMs = 5000) const;
    // Connections accepted so far, and a bounded wait for at least `n`.
    int Connections() const { return connections_; }
    bool WaitConnections(int n, int timeoutMs = 5000) const;
    // Bytes of garbage the peer found between packets.
    size_t GarbageReceived() const { return garbage_; }

private:
    struct Impl;
    void Run();

    Impl* impl_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<size_t> split_{0};
    std::atomic<int> nextOrder_{1};
    std::atomic<int> connections_{0};
    std::atomic<size_t> garbage_{0};
    std::atomic<int> heartbeatMs_{0};
    std::atomic<int> idleLimitMs_{0};
    std::atomic<int> online_{0};
    std::atomic<int> registerIntervalMs_{2000};
    std::atomic<int> registered_{0};
    std::atomic<int32_t> unfinishedRoom_{0};
    std::atomic<int64_t> prizePool_{-1};
    std::atomic<int> draws_{0};
    bool keepFigures_ = false;  // set before Start
    std::atomic<int> gameEndGraceMs_{kGameEndGraceMs};
    std::atomic<int> exitsWithToken_{0}, exitsWithoutToken_{0};
    std::string gameServer_;  // set before Start
    std::string loginToken_;  // set before Start
    uint16_t gameServerPort_ = 0;
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<PeerAction> onConnect_;
    std::map<std::pair<int, int>, std::vector<PeerAction>> rules_;
    std::vector<PeerAction> pushed_;
    std::vector<PeerPacket> received_;
    std::vector<std::string> bannedWords_;
};
