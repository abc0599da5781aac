// qx-hallpeer: a hall-server stand-in on 127.0.0.1 for tests and manual runs.
//   qx-hallpeer [--port N] [--script FILE] [--state FILE] [--heartbeat SECONDS] [--idle SECONDS]
//               [--silent] [--split BYTES] [--stdin] [--banned FILE] [--log FILE]
//               [--game-server ADDRESS:PORT] [--unfinished ROOM] [--pool N] [--token TEXT]
//               [--draws N[:SEED]] [--keep-figures] [--trace FILE]
//   qx-hallpeer --hash SALT PASSWORD     prints the digest an account line of the state file needs
// --state: the accounts and notices (tools/hallpeer/HallState.h), reloaded when the file changes;
// --heartbeat: a heartbeat to every user online each SECONDS; --idle: sessions silent for longer
// than SECONDS are dropped (default 60 with --state); --banned: the nicknames' banned words, a
// GBK file of one word a line (the client's ini/fList.ini).
// --game-server: the game server the room entry answers (10,4) name; --unfinished: the server
// room id of the user's unfinished game (announced after a login, and carried by entries into
// other rooms); --pool: the prize pool (10,8) sent after a login, with the gold ranking (10,10);
// --token: the login token every login gets (for a game server stand-in told the same one); every
// login's token is also written beside the state file for qx-gamepeer --hall-state.
// --draws: the lucky draws every login gets (the draw state (10,9) follows the login) and the
// seed of the prizes drawn.
// --keep-figures: one world with qx-gamepeer --hall-state: each account's lucky draw (days signed
// in a row, draws taken today) is kept in the state file, a prize taken goes to the account's gold
// or bag, and the prize pool is the file's one figure ("pool N", from --pool when it has none).
// --trace: every packet sent and received, appended to FILE ("sent B,S HEX" / "recv B,S HEX").
// --log: every packet received, appended to FILE as it arrives ("B S HEXBODY" a line).
// It prints "port N" once it listens and runs until it is ended, or with --stdin until its
// standard input ends.
// Script lines (UTF-8; "#" starts a comment):
//   connect: <actions>        run when a client connects
//   on B S: <actions>         run whenever a packet (B, S) arrives
// Actions, joined by " ; ": send B S hex:.. | sendf B S <pairs> f1|f2 | raw hex:.. |
//   garbage N | burst B S hex:.. COUNT | close | reset (the connection ended with a TCP reset)
#include "platform/system/Md5.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

bool LoadScript(const std::string& path, HallPeer& peer) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot open " << path << "\n";
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t s = line.find_first_not_of(' ');
        if (s == std::string::npos || line[s] == '#')
            continue;
        line = line.substr(s);
        size_t colon = line.find(':');
        std::vector<PeerAction> actions;
        bool ok = colon != std::string::npos;
        std::string head = ok ? line.substr(0, colon) : line;
        std::string rest = ok ? line.substr(colon + 1) : std::string();
        size_t r = rest.find_first_not_of(' ');
        rest = r == std::string::npos ? std::string() : rest.substr(r);
        if (ok && head == "connect") {
            ok = ParsePeerActions(rest, actions);
            if (ok)
                peer.OnConnect(actions);
        } else if (ok && head.rfind("on ", 0) == 0) {
            std::istringstream hs(head.substr(3));
            int big = 0, small = 0;
            ok = static_cast<bool>(hs >> big >> small) && ParsePeerActions(rest, actions);
            if (ok)
                peer.On(big, small, actions);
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

// Appends the packets received since the last look to `path`, a line each, until `on` clears.
void LogPackets(const HallPeer& peer, const std::string& path, const std::atomic<bool>& on) {
    size_t written = 0;
    while (on) {
        const std::vector<PeerPacket> got = peer.Received();
        if (got.size() > written) {
            std::ofstream out(path, std::ios::app);
            for (; written < got.size(); ++written) {
                const PeerPacket& p = got[written];
                out << p.header.cmdBType << " " << p.header.cmdSType << " " << HexText(p.body) << "\n";
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int main(int argc, char** argv) {
    HallPeer peer;
    int port = 0;
    bool untilStdinEnds = false;
    bool idleSet = false, stateSet = false;
    std::string logPath;
    if (argc == 4 && std::string(argv[1]) == "--hash") {
        std::cout << HallState::Digest(argv[2], platform::sys::Md5::Hex(platform::sys::Md5::Hex(argv[3]))) << "\n";
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--state" && i + 1 < argc) {
            std::string error;
            if (!peer.LoadState(argv[++i], &error)) {
                std::cerr << error << "\n";
                return 2;
            }
            stateSet = true;
        } else if (a == "--banned" && i + 1 < argc) {
            if (!peer.LoadBannedWords(argv[++i])) {
                std::cerr << "cannot open " << argv[i] << "\n";
                return 2;
            }
        } else if (a == "--heartbeat" && i + 1 < argc) {
            peer.SetHeartbeat(std::atoi(argv[++i]) * 1000);
        } else if (a == "--idle" && i + 1 < argc) {
            peer.SetIdleLimit(std::atoi(argv[++i]) * 1000);
            idleSet = true;
        } else if (a == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (a == "--script" && i + 1 < argc) {
            if (!LoadScript(argv[++i], peer))
                return 2;
        } else if (a == "--draws" && i + 1 < argc) {
            // DRAWS[:SEED] the lucky draws of every login and the seed of the prizes.
            const std::string v = argv[++i];
            const size_t colon = v.find(':');
            peer.SetDraws(std::atoi(v.c_str()),
                          colon == std::string::npos ? 1u : static_cast<uint32_t>(std::strtoul(v.c_str() + colon + 1, nullptr, 10)));
        } else if (a == "--keep-figures") {
            peer.SetKeepFigures(true);
        } else if (a == "--trace" && i + 1 < argc) {
            if (!peer.SetTraceFile(argv[++i])) {
                std::cerr << "cannot open " << argv[i] << "\n";
                return 2;
            }
        } else if (a == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (a == "--game-server" && i + 1 < argc) {
            const std::string server = argv[++i];
            const size_t colon = server.rfind(':');
            const int gamePort = colon == std::string::npos ? 0 : std::atoi(server.c_str() + colon + 1);
            if (colon == 0 || colon == std::string::npos || gamePort <= 0 || gamePort > 65535) {
                std::cerr << "--game-server wants ADDRESS:PORT\n";
                return 2;
            }
            peer.SetGameServer(server.substr(0, colon), static_cast<uint16_t>(gamePort));
        } else if (a == "--unfinished" && i + 1 < argc) {
            peer.SetUnfinishedRoom(std::atoi(argv[++i]));
        } else if (a == "--pool" && i + 1 < argc) {
            peer.SetPrizePool(std::atoll(argv[++i]));
        } else if (a == "--token" && i + 1 < argc) {
            peer.SetLoginToken(argv[++i]);
        } else if (a == "--stdin") {
            untilStdinEnds = true;
        } else if (a == "--silent") {
            peer.SetSilent(true);
        } else if (a == "--split" && i + 1 < argc) {
            peer.SetSplitWrites(static_cast<size_t>(std::atoi(argv[++i])));
        } else {
            std::cerr << "usage: qx-hallpeer [--port N] [--script FILE] [--state FILE] [--heartbeat SECONDS] "
                         "[--idle SECONDS] [--silent] [--split BYTES] [--stdin] [--banned FILE] [--log FILE]\n"
                         "       [--game-server ADDRESS:PORT] [--unfinished ROOM] [--pool N] [--token TEXT] [--draws N[:SEED]] [--keep-figures]\n"
                         "       [--trace FILE]\n"
                         "       qx-hallpeer --hash SALT PASSWORD\n";
            return 2;
        }
    }
    if (stateSet && !idleSet)
        peer.SetIdleLimit(60000);
    if (!peer.Start(static_cast<uint16_t>(port))) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "port " << peer.Port() << std::endl;
    std::atomic<bool> logging{!logPath.empty()};
    std::thread logger;
    if (logging) logger = std::thread([&] { LogPackets(peer, logPath, logging); });
    if (untilStdinEnds) {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } else {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    logging = false;
    if (logger.joinable()) logger.join();
    peer.Stop();
    return 0;
}
