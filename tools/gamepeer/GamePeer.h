// A game-server stand-in for tests and manual runs: listens on 127.0.0.1, speaks the packet
// framing, checks the login (1,1) (user id, token, room), seats the user at seat 0 beside two
// robots and plays rounds with it (GameTable). An accepted login answered with 0 is seated and
// dealt to when the client's ready request (1,3) comes (in a gold room after the player chose
// the coins to carry), one answered with 7 at once. A login with flag 1 while a round runs gets the
// reconnect reply (0, or 7 when set) and the restore (8,13) of the round's phase: the round
// goes on over a cut. It keeps a log of the messages received and sent that tests wait on.
//
// With the hall peer's state file (SetHallState) it accepts every account the hall peer logged in,
// by the token the hall handed it, seats it with its own gold, table score, cigarettes and sex,
// and writes at once to the file whatever changes the account. In a gold room the coins the user
// carries to the table leave the account's gold while the user sits there: the rounds are settled
// on the table, a top-up takes from the account's gold (no more than it holds) and a cash-out
// gives back to it, and the table's coins go back when the user leaves the table (between rounds,
// by leaving (1,2), after a round played on without the user, at a new login, when the peer
// stops). The rest goes to the account's gold or bag at once: the bet result, the task awards, a
// claimed prize, a report's cost, the cigarettes bet or bought; and the pool the bets feed and
// the table score to their figures. Leaving (1,2) a round in play has the table play it out at
// once, so that its settlement and the table's coins reach the account without delay; a bet that
// no round's end settled goes back to the bag (and out of the pool) when the user leaves the
// table. The file also names the account whose game client is connected ("ingame", from its
// accepted login until its connection ends), so that the hall peer can tell the platform client
// the pool once that game client has gone.
//
// It serves the table's top-up and cash-out (1,19), the report's cost (1,24) and the report
// (1,23), and with the table's extras sends the ranking period (1,9) and the report switch (1,25)
// after a login.
//
// A script as qx-hallpeer's replaces the table's answer to a pair (On) or adds actions on
// connecting (OnConnect). Faults: a cut before or after the n-th message of a pair (sent or
// received), one message sent twice, the token refused (code 3) until a new one is set, login
// codes per attempt, the first N connections refused, silence.
//
// Like a game server it probes a logged-in client with the keep-alive (1,30) after a while of
// sending nothing (the client answers it): a client takes a server silent for 50 s for gone and
// drops its next request. The probe runs on the steady clock, the client's silence being real
// time; everything the table does runs on an injectable clock (milliseconds).
#pragma once

#include "tools/gamepeer/GameRewards.h"
#include "tools/gamepeer/GameRooms.h"
#include "tools/gamepeer/GameTable.h"
#include "tools/hallpeer/PeerAction.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct GamePeerEntry {
    bool sent = false;  // false: received from the client
    int big = 0, small = 0;
    std::string body;
    // "sent 8,5 00011E14" / "recv 8,6 ...": the pair and the body in hexadecimal.
    std::string Line() const;
};

struct GamePeerCut {
    bool sent = true;   // a message the peer sends, or one it receives
    int big = 0, small = 0;
    int nth = 1;        // the n-th such message since Start (1-based)
    bool after = false; // before: the message is dropped; after: it goes out (or is handled) first
};

class GamePeer {
public:
    // The default probe interval: well inside the client's silence limits (33 s in a round, 50 s).
    static constexpr int kProbeMs = 15000;

    GamePeer();
    ~GamePeer();
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    // Set before Start.
    void SetOptions(const GameTableOptions& options);
    // The table's rewards (off by default): see GameRewards.
    void SetRewards(const GameRewardsOptions& options);
    // The account the login must name; roomId 0 takes any room.
    void SetAccount(uint32_t userId, const std::string& token, uint32_t roomId);
    // The hall peer's state file (HallLedger.h) in place of the one account: a login naming a
    // user id with the token the hall handed it last is accepted and seated with the account's
    // nickname and gold, and each round's settlement of the own seat is added to that gold (in a
    // gold room: the carried coins leave it at the table and the table's coins come back).
    void SetHallState(const std::string& stateFile);
    // The room type (1 gold, 2 points, 3 arena) of each server room id a login may name: a login
    // that is not a reconnect into a running round plays the type of its room (the table's offers
    // and the rewards), as one game server behind all the rooms does, where a client that jumps
    // from a points room logs in again for the linked gold room. A room not listed keeps the type
    // played last.
    void SetRoomTypes(std::map<uint32_t, int> types);
    // The rooms with their types and carry thresholds (GameRooms.h) in place of SetRoomTypes: a
    // login plays its room's type, and in a gold room the carried coins and the cash-out follow
    // the room's threshold as the client's carried-coins windows do.
    void SetRooms(std::map<uint32_t, GameRoom> rooms);
    // The clock of the table's time limits (default: the steady clock).
    void SetClock(std::function<int64_t()> nowMs);

    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port_; }

    // Script, as qx-hallpeer's.
    void OnConnect(std::vector<PeerAction> actions);
    void On(int big, int small, std::vector<PeerAction> actions);
    // Runs actions on the current connection from the peer's thread.
    void Push(std::vector<PeerAction> actions);

    // Faults.
    void AddCut(const GamePeerCut& cut);
    void ResendOne(int big, int small, int nth);
    // Logins are refused with code 3 until SetToken names a new token.
    void RefuseToken();
    void SetToken(const std::string& token);
    // The reply code of the k-th login (0-based); -1 or beyond the list: the table decides.
    void SetLoginCodes(std::vector<int> codes);
    // The reply to an accepted login with flag 1 while a round runs (0 or 7).
    void SetReconnectCode(int code) { reconnectCode_ = code; }
    // The reply to an accepted first login (0: the table waits for the ready request; or 7: the
    // place is held, no carried coins asked for, the round starts at once).
    void SetAcceptCode(int code) { acceptCode_ = code; }
    void RefuseConnects(int n) { refuseConnects_ = n; }
    void SetSilent(bool silent) { silent_ = silent; }
    // Milliseconds of sending nothing to a logged-in client before the keep-alive probe; 0: never.
    void SetProbeInterval(int ms) { probeMs_ = ms; }

    // The log, and a bounded wait for it to hold what `done` looks for.
    std::vector<GamePeerEntry> Log() const;
    bool WaitLog(const std::function<bool(const std::vector<GamePeerEntry>&)>& done, int boundMs = 5000) const;
    // A bounded wait for at least `count` messages of the pair in one direction.
    bool WaitFor(bool sent, int big, int small, int count = 1, int boundMs = 5000) const;
    // Appends every log line to this file as it happens (the program's --log).
    void SetLogFile(const std::string& path);

    int Connections() const { return connections_; }
    int Logins() const { return logins_; }
    // Runs `f` with the table while the peer's thread waits.
    void WithTable(const std::function<void(GameTable&)>& f);

private:
    struct Impl;
    void Run();

    Impl* impl_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> logins_{0};
    std::atomic<int> refuseConnects_{0};
    std::atomic<int> reconnectCode_{0};
    std::atomic<int> acceptCode_{0};
    std::atomic<int> probeMs_{kProbeMs};
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<GamePeerEntry> log_;
};
