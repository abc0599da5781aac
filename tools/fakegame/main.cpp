// qx-fakegame: the game client's side of the local link, for the platform client's tests.
// Installed as games/<name>/<name> in a test installation, it is started by the platform client
// with the game's command line (twelve fields joined by "-"; field 7 the lobby's local-link port),
// binds the first free port of 9000 to 9009 on 127.0.0.1 as a game client does, and plays the
// script fakegame.txt that lies beside it, one step a line:
//
//   announce          send (9,9) with its own bound port to the lobby
//   send B S HEX      send the datagram (B,S) with payload HEX ("-": none) to the lobby
//   wait B S          wait until a datagram (B,S) from the lobby has arrived as often as it was
//                     waited for
//   gate NAME         wait until a file NAME exists beside it
//   end               stop (also the end of the script)
//
// Beside it, it appends its arguments to fakegame.args (a line "argc N" and one line per
// argument) at every start, its bound port to fakegame.port, and every datagram that reaches it
// to fakegame.log, a line "B S SIZE HEX" (datagrams from any port but the lobby's start with
// "other"). A wait longer than the time limit (20 s, or --limit MS) ends it with exit code 3; a
// command line without twelve fields ends it with exit code 2 (as a game client refuses it).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/LocalCmd.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"

namespace {

using Pair = std::pair<int, int>;

std::string Beside(const std::string& self, const std::string& name) {
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

bool BytesOf(const std::string& hex, std::string& out) {
    out.clear();
    if (hex == "-") return true;
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const std::string digits = hex.substr(i, 2);
        char* end = nullptr;
        const long v = std::strtol(digits.c_str(), &end, 16);
        if (end != digits.c_str() + 2) return false;
        out.push_back(static_cast<char>(v));
    }
    return true;
}

std::vector<std::string> SplitAtMinus(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t minus; (minus = line.find('-', at)) != std::string::npos; at = minus + 1)
        fields.push_back(line.substr(at, minus - at));
    fields.push_back(line.substr(at));
    return fields;
}

class FakeGame {
public:
    FakeGame(std::FILE* log, uint16_t lobby) : log_(log), lobby_(lobby) {}

    bool Bind() {
        for (uint16_t port = 9000; port <= 9009; ++port) {
            socket_.Close();
            if (socket_.Bind(port) == platform::net::sckNoError) return true;
        }
        return false;
    }
    uint16_t Port() const { return socket_.LocalPort(); }

    void Send(int big, int small, const std::string& payload) {
        socket_.SendTo(lobby_, LocalLink::EncodeLocalCmd(static_cast<uint16_t>(big), static_cast<uint16_t>(small), payload));
    }
    // Takes what came within `waitMs`, each logged and counted.
    void Poll(int waitMs) {
        std::string d;
        uint16_t from = 0;
        for (int i = 0; socket_.Receive(d, &from, i == 0 ? waitMs : 0); ++i) {
            LocalLink::LocalCmd cmd;
            const bool framed = LocalLink::DecodeLocalCmd(d, cmd);
            std::fprintf(log_, "%s%d %d %zu %s\n", from == lobby_ ? "" : "other ", framed ? cmd.big : -1,
                         framed ? cmd.small : -1, d.size(), HexOf(d).c_str());
            std::fflush(log_);
            if (framed && from == lobby_) ++seen_[{cmd.big, cmd.small}];
        }
    }
    int Seen(Pair p) { return seen_[p]; }

private:
    platform::net::UdpSocket socket_;
    std::FILE* log_;
    uint16_t lobby_;
    std::map<Pair, int> seen_;
};

}  // namespace

int main(int argc, char** argv) {
    uint32_t limit = 20000;
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--limit") == 0) {
        limit = static_cast<uint32_t>(std::stoul(argv[2]));
        first = 3;
    }
    const std::string self = platform::sys::ProgramFile();
    std::string line;
    {
        std::ofstream args(Beside(self, "fakegame.args"), std::ios::app);
        args << "argc " << argc - first << "\n";
        for (int i = first; i < argc; ++i) {
            args << argv[i] << "\n";
            line += (i > first ? " " : "") + std::string(argv[i]);
        }
    }
    const std::vector<std::string> fields = SplitAtMinus(line);
    if (fields.size() != 12) return 2;
    const long lobby = std::strtol(fields[7].c_str(), nullptr, 10);
    if (lobby <= 0 || lobby > 65535) return 2;

    std::FILE* log = std::fopen(Beside(self, "fakegame.log").c_str(), "a");
    if (!log) return 1;
    FakeGame game(log, static_cast<uint16_t>(lobby));
    if (!game.Bind()) return 1;
    std::ofstream(Beside(self, "fakegame.port")) << game.Port() << "\n";

    std::ifstream script(Beside(self, "fakegame.txt"));
    std::map<Pair, int> waited;
    std::string step;
    int code = 0;
    while (code == 0 && std::getline(script, step)) {
        std::istringstream in(step);
        std::string verb;
        in >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "end") break;
        const uint32_t start = platform::sys::timeGetTime();
        if (verb == "announce") {
            game.Send(9, 9, LocalLink::Int32BE(game.Port()));
        } else if (verb == "send") {
            int big = 0, small = 0;
            std::string hex, payload;
            if (!(in >> big >> small >> hex) || !BytesOf(hex, payload)) {
                code = 2;
                break;
            }
            game.Send(big, small, payload);
        } else if (verb == "wait") {
            int big = 0, small = 0;
            in >> big >> small;
            const int want = ++waited[{big, small}];  // the n-th wait: the n-th arrival
            while (game.Seen({big, small}) < want && platform::sys::timeGetTime() - start < limit) game.Poll(20);
            if (game.Seen({big, small}) < want) code = 3;
        } else if (verb == "gate") {
            std::string name;
            in >> name;
            const std::string gate = Beside(self, name);
            while (!platform::sys::FileExists(gate) && platform::sys::timeGetTime() - start < limit) game.Poll(20);
            if (!platform::sys::FileExists(gate)) code = 3;
        }
        game.Poll(0);
    }
    std::fclose(log);
    return code;
}
