// qx-gamepeer: a game-server stand-in on 127.0.0.1 for tests and manual runs. It seats the
// user at seat 0 beside two robots and plays rounds with it: after a login answered with 0
// (--accept-code) the first round starts at the client's ready request (1,3).
//   qx-gamepeer [--port N] [--user ID] [--token TEXT] [--room ID] [--room-type 1|2|3]
//               [--seed N] [--base N] [--first-caller SEAT] [--robot-delay MS] [--deal-ms MS]
//               [--nickname TEXT] [--no-extras] [--reconnect-code 0|7] [--accept-code 0|7] [--login-codes C,C,..]
//               [--refuse-connects N] [--refuse-token] [--cut sent|recv,B,S,N,before|after]
//               [--resend B,S,N] [--probe-seconds N] [--script FILE] [--log FILE] [--silent] [--stdin]
//               [--rewards] [--hall-state FILE] [--break-waits] [--break-countdown] [--room-types ID:TYPE,..]
//               [--pace person] [--first-place N] [--room-list FILE]
// It prints "port N" once it listens and runs until it is ended, or with --stdin until its
// standard input ends; a line "token TEXT" on standard input then sets a new token.
// --log appends one line per message: "sent B,S HEX" or "recv B,S HEX". --probe-seconds sets how
// long it sends nothing to a logged-in client before the keep-alive probe (1,30) (0: never).
// --hall-state: the hall peer's state file, in place of --user and --token: every account the hall
// peer logged in plays with the token it was handed, and each round's settlement goes to its gold.
// --break-waits: after a round's result the table's seats (1,11) go out alone and the next round
// waits for the client's ready request (1,3), so that the client's break window shows between rounds.
// --break-countdown: with --break-waits, the break counts down as a game server's does: the table
// seats (1,11) with the seconds left go out once a second, down to 0; the next round still waits
// for the ready request.
// --pace person: the times a person plays at (make run): the first call once the deal's
// animation has ended, 20 s to call, 15 s to loot or double, 20 s a play and a round-time reserve
// of 30 s, the robots thinking one to two seconds, the break counting down; and a call, loot or
// double out of time answered no, the seat taken into trusteeship only once a play's step time
// and reserve are spent. Without it the robots answer after 600 ms, the calls start 3 s after the
// deal and the first answer out of time takes the seat into trusteeship (the tests' pace).
// --room-types: the type (1 gold, 2 points, 3 arena) of each server room a login may name; a login
// plays the type of its room, so one peer serves every room of the sample's list, a jump from a
// points room to its gold room included (other rooms: --room-type).
// --room-list: the clients' room list (ini/room_info.xml) in place of --room-types: each server
// room's type and carry threshold, which a gold room's carried coins and cash-out follow (the
// least carried, all the account's gold when it holds no more; a cash-out leaves it on the table).
// --first-place: the own seat's place in the ranking after the first settled round (130 by
// default, which stays beyond the prize rows); it climbs by 7 a round, robots with more points
// standing above it. make run starts at 12, so that a period's end after a few rounds certifies a
// place with a prize.
// --rewards adds the table's rewards (GameRewards): tasks, the rounds lottery every 10 rounds, jade
// every 2 (told before the settlement), at each ranking period's end the certificate of the own
// place with the prize its place earns, the gold room's schedule; what they hand out goes to the
// account.
// Script lines as qx-hallpeer's (UTF-8; "#" starts a comment):
//   connect: <actions>        run when a client connects
//   on B S: <actions>         run whenever a packet (B, S) arrives, in place of the table's answer
#include "tools/gamepeer/GamePeer.h"
#include "platform/system/EndSignal.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

bool LoadGameScript(const std::string& path, GamePeer& peer) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot open " << path << "\n";
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t s = line.find_first_not_of(' ');
        if (s == std::string::npos || line[s] == '#') continue;
        line = line.substr(s);
        const size_t colon = line.find(':');
        std::vector<PeerAction> actions;
        bool ok = colon != std::string::npos;
        const std::string head = ok ? line.substr(0, colon) : line;
        std::string rest = ok ? line.substr(colon + 1) : std::string();
        const size_t r = rest.find_first_not_of(' ');
        rest = r == std::string::npos ? std::string() : rest.substr(r);
        if (ok && head == "connect") {
            ok = ParsePeerActions(rest, actions);
            if (ok) peer.OnConnect(actions);
        } else if (ok && head.rfind("on ", 0) == 0) {
            std::istringstream hs(head.substr(3));
            int big = 0, small = 0;
            ok = static_cast<bool>(hs >> big >> small) && ParsePeerActions(rest, actions);
            if (ok) peer.On(big, small, actions);
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << path << ":" << n << ": cannot read \"" << line << "\"\n";
            return false;
        }
    }
    return true;
}

std::vector<std::string> SplitComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string p;
    while (std::getline(in, p, ',')) parts.push_back(p);
    return parts;
}

int Usage() {
    std::cerr << "usage: qx-gamepeer [--port N] [--user ID] [--token TEXT] [--room ID] [--room-type 1|2|3] [--seed N]\n"
                 "       [--base N] [--first-caller SEAT] [--robot-delay MS] [--deal-ms MS] [--call-seconds 1..255]\n"
                 "       [--nickname TEXT] [--no-extras] [--reconnect-code 0|7] [--accept-code 0|7] [--login-codes C,C,..]\n"
                 "       [--refuse-connects N] [--refuse-token]\n"
                 "       [--cut sent|recv,B,S,N,before|after] [--resend B,S,N] [--probe-seconds N] [--script FILE]\n"
                 "       [--log FILE] [--silent] [--stdin] [--rewards] [--hall-state FILE] [--break-waits]\n"
                 "       [--break-countdown] [--room-types ID:TYPE,..] [--pace person]\n"
                 "       [--first-place N] [--room-list FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    GamePeer peer;
    GameTableOptions options;
    options.robotDelayMs = 600;
    options.dealMs = 3000;
    options.extras = true;
    int port = 0;
    uint32_t user = 1, room = 0;
    std::string token = "tok";
    bool untilStdinEnds = false, refuseToken = false, rewards = false;
    std::string hallState;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--port" && more) port = std::atoi(argv[++i]);
        else if (a == "--user" && more) user = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--token" && more) token = argv[++i];
        else if (a == "--room" && more) room = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--room-type" && more) options.roomType = std::atoi(argv[++i]);
        else if (a == "--no-extras") options.extras = false;
        else if (a == "--seed" && more) options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--base" && more) options.base = std::atoll(argv[++i]);
        else if (a == "--first-caller" && more) options.firstCaller = std::atoi(argv[++i]);
        else if (a == "--robot-delay" && more) options.robotDelayMs = std::atoi(argv[++i]);
        else if (a == "--deal-ms" && more) options.dealMs = std::atoi(argv[++i]);
        else if (a == "--call-seconds" && more) options.callSeconds = std::atoi(argv[++i]);
        else if (a == "--nickname" && more) options.nickname = argv[++i];
        else if (a == "--reconnect-code" && more) peer.SetReconnectCode(std::atoi(argv[++i]));
        else if (a == "--accept-code" && more) peer.SetAcceptCode(std::atoi(argv[++i]));
        else if (a == "--login-codes" && more) {
            std::vector<int> codes;
            for (const auto& c : SplitComma(argv[++i])) codes.push_back(std::atoi(c.c_str()));
            peer.SetLoginCodes(codes);
        } else if (a == "--refuse-connects" && more) peer.RefuseConnects(std::atoi(argv[++i]));
        else if (a == "--refuse-token") refuseToken = true;
        else if (a == "--cut" && more) {
            const auto p = SplitComma(argv[++i]);
            if (p.size() != 5) return Usage();
            GamePeerCut c;
            c.sent = p[0] == "sent";
            c.big = std::atoi(p[1].c_str());
            c.small = std::atoi(p[2].c_str());
            c.nth = std::atoi(p[3].c_str());
            c.after = p[4] == "after";
            peer.AddCut(c);
        } else if (a == "--resend" && more) {
            const auto p = SplitComma(argv[++i]);
            if (p.size() != 3) return Usage();
            peer.ResendOne(std::atoi(p[0].c_str()), std::atoi(p[1].c_str()), std::atoi(p[2].c_str()));
        } else if (a == "--probe-seconds" && more) {
            peer.SetProbeInterval(1000 * std::atoi(argv[++i]));
        } else if (a == "--script" && more) {
            if (!LoadGameScript(argv[++i], peer)) return 2;
        } else if (a == "--log" && more) peer.SetLogFile(argv[++i]);
        else if (a == "--silent") peer.SetSilent(true);
        else if (a == "--stdin") untilStdinEnds = true;
        else if (a == "--rewards") rewards = true;
        else if (a == "--hall-state" && more) hallState = argv[++i];
        else if (a == "--break-waits") options.breakWaitsForReady = true;
        else if (a == "--break-countdown") options.breakCountdown = true;
        else if (a == "--first-place" && more) options.firstPlace = std::atoi(argv[++i]);
        else if (a == "--pace" && more) {
            if (std::string(argv[++i]) != "person") return Usage();
            // The deal's animation takes 5 s; the first call follows it.
            options.dealMs = 6000;
            options.callSeconds = 20;
            options.answerSeconds = 15;
            options.stepSeconds = 20;
            options.reserveSeconds = 30;
            options.robotDelayMs = 1000;
            options.robotSpreadMs = 1000;
            options.breakCountdown = true;
            options.trusteeOnAnyTimeOut = false;
        }
        else if (a == "--room-list" && more) {
            std::map<uint32_t, GameRoom> rooms;
            if (!GameRooms::Load(argv[++i], &rooms)) {
                std::cerr << "cannot read " << argv[i] << "\n";
                return 2;
            }
            peer.SetRooms(rooms);
        }
        else if (a == "--room-types" && more) {
            std::map<uint32_t, int> types;
            for (const auto& pair : SplitComma(argv[++i])) {
                const size_t colon = pair.find(':');
                if (colon == std::string::npos) return Usage();
                types[static_cast<uint32_t>(std::strtoul(pair.c_str(), nullptr, 10))] = std::atoi(pair.c_str() + colon + 1);
            }
            peer.SetRoomTypes(types);
        }
        else return Usage();
    }
    options.userId = user;
    peer.SetOptions(options);
    GameRewardsOptions r;
    r.on = rewards;
    r.seed = options.seed;
    r.roomType = options.roomType;
    peer.SetRewards(r);
    peer.SetAccount(user, token, room);
    if (!hallState.empty()) peer.SetHallState(hallState);
    if (refuseToken) peer.RefuseToken();
    // Ended by a signal (make run ends its peers so), the peer still stops in order: the coins on
    // its table go back to the account.
    if (!untilStdinEnds) platform::sys::BlockEndSignals();
    if (!peer.Start(static_cast<uint16_t>(port))) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "port " << peer.Port() << std::endl;
    if (untilStdinEnds) {
        std::string line;
        while (std::getline(std::cin, line))
            if (line.rfind("token ", 0) == 0) peer.SetToken(line.substr(6));
    } else {
        platform::sys::WaitEndSignal();
    }
    peer.Stop();
    return 0;
}
