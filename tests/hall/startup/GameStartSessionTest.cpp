// A game started from the hall as a user meets it: `wendrel-session` in a fixture installation
// on a display server of its own, the hall server played by `qx-hallpeer --state --game-server`,
// the launcher by qx-fakelauncher (installed as `launch`, it reports the game up to date) and
// the game client by qx-fakegame (installed as games/tolmar/tolmar). A click on a room tile
// through real X input: the room entry (10,4), the peer's game server, the game started with
// its twelve fields and the hall minimised; the game's announcement answered, one from another
// program ignored; the game's room jump entering the new room and handing its game server to
// the game without a second start; the game's end restoring the hall; with the game still
// running, the bag's goods passed on to it, and leaving the hall telling it so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "client/LocalCmd.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"
#include "tests/hall/startup/SessionInstall.h"
#include "tests/tools/engine-demo/DemoSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallLedger.h"
#include "tools/hallpeer/HallState.h"

namespace {

namespace fs = std::filesystem;
using qxtest::DemoSession;
using qxtest::DemoState;

constexpr int kGsGameServerPort = 23456;       // the game server the peer names (nothing listens)

std::vector<std::string> GsLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether a line of `file` begins with `head`.
bool GsLogged(const fs::path& file, const std::string& head) {
    for (const std::string& line : GsLines(file))
        if (line.rfind(head, 0) == 0) return true;
    return false;
}

std::vector<std::string> GsSplit(const std::string& line, char at) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t found; (found = line.find(at, from)) != std::string::npos; from = found + 1)
        parts.push_back(line.substr(from, found - from));
    parts.push_back(line.substr(from));
    return parts;
}

// The file's bytes; "" when it cannot be read. A file under /proc of a process that ends while
// it is read fails the read (ESRCH): what was read so far is returned, nothing is thrown.
std::string GsFile(const fs::path& file) {
    std::string bytes;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

std::string GsHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The game client this session started (it carries the test's environment, marked by `docs`);
// -1 when none runs.
int WsOwnGame(const fs::path& docs) {
    const std::string mark = "XDG_DOCUMENTS_DIR=" + docs.string();
    for (const auto& p : platform::sys::ListProcesses())
        if (p.name == "tolmar" && GsFile("/proc/" + std::to_string(p.pid) + "/environ").find(mark + '\0') != std::string::npos)
            return p.pid;
    return -1;
}

class GameStartSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qx_game_start_session_" + std::to_string(platform::sys::CurrentProcessId()));
        port_ = qxtest::FreeTcpPort();
        ASSERT_NE(port_, 0);
        install_ = qxtest::MakeSessionInstall(dir_, port_, "file://" + (dir_ / "none.html").string());
        // The launcher reports the game up to date at once.
        fs::remove(install_ / "launch");
        fs::copy_file(fs::path(QX_BIN_DIR) / "qx-fakelauncher", install_ / "launch");
        std::ofstream(install_ / "fakelauncher.txt") << "hwnd\npost 505 0\nend\n";
        // The game: announces itself, jumps to room 201 (relation id 21) once gate g1 is there,
        // tells the hall it ends (3,1) once gate g2 is there, and runs on until the hall has
        // told it of the user's goods (2,1) and of leaving (3,1).
        game_ = install_ / "games" / "tolmar";
        fs::create_directories(game_);
        fs::copy_file(fs::path(QX_BIN_DIR) / "qx-fakegame", game_ / "tolmar");
        for (const char* lib : qxtest::kPlatformLibraries)
            fs::create_symlink(fs::path(QX_INSTALL_DIR) / lib, game_ / lib);
        std::ofstream(game_ / "fakegame.txt") << "announce\nwait 9 9\ngate g1\nsend 4 1 000000C900000015\n"
                                                 "wait 4 1\ngate g2\nsend 3 1 01\nwait 2 1\nwait 3 1\nend\n";
        HallAccount demo{"player1", "快乐的牌友", 1234567, 12345, 1, false, "s1", ""};
        std::ofstream(dir_ / "hall.state") << HallState::AccountLine(demo, "123456") << "\n"
                                           << "goods player1 4:15 19:3\n";
        ::setenv("XDG_DOCUMENTS_DIR", (dir_ / "docs").c_str(), 1);
    }
    void TearDown() override {
        session_.Stop();
        for (int pid : pids_) platform::sys::TerminateProcess(pid);
        if (peer_ > 0) platform::sys::TerminateProcess(peer_);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::remove_all(dir_);
    }
    // The hall peer naming the game server at `gamePort`; `extra` further options.
    void StartPeer(int gamePort, std::vector<std::string> extra = {}) {
        extra.insert(extra.begin(), {"--game-server", "127.0.0.1:" + std::to_string(gamePort)});
        peer_ = qxtest::StartHallPeer(port_, dir_ / "hall.state", dir_ / "peer.log", extra);
        ASSERT_GT(peer_, 0);
    }
    // The session started and the demo account logged in; the hall's state with its tiles.
    DemoState LogIn() {
        if (!session_.StartProgram({(install_ / "wendrel-session").string(), "1.0.0.1"})) return {};
        qxtest::TypeDemoLogin(session_);
        return UntilStarted([](const DemoState& st) { return st["hall"] == "1" && st["tiles"] == "11,12"; });
    }
    DemoState Click(int x, int y) { return session_.Click(x, y); }
    DemoState Until(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilAnswered(session_, done); }
    // For what waits on a program's start: the hall's windows after the login, the launcher and
    // the game started from a tile.
    DemoState UntilStarted(const std::function<bool(const DemoState&)>& done) { return qxtest::UntilStarted(session_, done); }
    DemoState ClickMain(const DemoState& s, int x, int y) {
        const std::vector<int> origin = s.Numbers("mainorigin");
        if (origin.size() != 2) return {};
        session_.Xdotool({"mousemove", "--sync", std::to_string(origin[0] + x), std::to_string(origin[1] + y)});
        session_.Xdotool({"mousedown", "1"});
        return session_.Xdotool({"mouseup", "1"});
    }
    // The game's log lines of datagrams (B,S) from the lobby: "SIZE HEX" each.
    std::vector<std::string> GameGot(int big, int small) {
        std::vector<std::string> out;
        const std::string head = std::to_string(big) + " " + std::to_string(small) + " ";
        for (const std::string& line : GsLines(game_ / "fakegame.log"))
            if (line.rfind(head, 0) == 0) out.push_back(line.substr(head.size()));
        return out;
    }
    // The hall's prize-pool row (700, 614, 280 x 46 of the main window's client) against
    // data/<name>; the engine's pointer left out.
    void ExpectPoolRow(const DemoState& s, const std::string& name) {
        const std::string shot = (dir_ / ("shot_" + name)).string();
        ASSERT_TRUE(session_.SaveFrame(shot));
        const std::vector<int> mouse = s.Numbers("mouseat");
        ASSERT_EQ(mouse.size(), 2u);
        toolkit::test::GoldenTolerance tolerance;
        tolerance.levels = 8;
        tolerance.skip = [mx = mouse[0] - 700, my = mouse[1] - 614](int x, int y, const BYTE*) {
            return x >= mx - 4 && x < mx + 56 && y >= my - 4 && y < my + 56;
        };
        EXPECT_EQ(toolkit::test::CompareShotRegion(shot, 700, 614, 280, 46, std::string(QX_TEST_DATA_DIR) + "/" + name, tolerance), 0);
    }
    // The room ids of the room entries (10,4) the peer got, low byte first in hexadecimal.
    std::vector<std::string> RoomEntries() {
        std::vector<std::string> out;
        for (const std::string& line : GsLines(dir_ / "peer.log"))
            if (line.rfind("10 4 ", 0) == 0) out.push_back(line.substr(5));
        return out;
    }

    fs::path dir_, install_, game_;
    uint16_t port_ = 0;
    int peer_ = -1;
    std::vector<int> pids_;
    DemoSession session_;
};

TEST_F(GameStartSession, ATileStartsTheGameWhichAnnouncesJumpsAndEndsBackToTheHall) {
    StartPeer(kGsGameServerPort);
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    ASSERT_EQ(s["tilecaptions"], "新手场|高手场");
    EXPECT_EQ(s["minimised"], "0");

    // The first tile: the launcher, the room entry, the peer's game server, the game.
    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u);
    ClickMain(s, tile[0], tile[1]);
    // The peer's log is written by a thread of its own, after its answers: waited for as well.
    s = UntilStarted([&](const DemoState& st) { return st["minimised"] == "1" && !GameGot(9, 9).empty() && !RoomEntries().empty(); });
    EXPECT_EQ(s["minimised"], "1");
    EXPECT_EQ(RoomEntries(), std::vector<std::string>{"65000000"});
    const std::vector<std::string> args = GsLines(game_ / "fakegame.args");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "argc 1");
    const std::vector<std::string> fields = GsSplit(args[1], '-');
    ASSERT_EQ(fields.size(), 12u) << args[1];
    const int lobby = std::stoi(fields[7]);
    EXPECT_GE(lobby, 9000);
    EXPECT_LE(lobby, 9009);
    EXPECT_EQ(fields[3].size(), 32u);
    const std::vector<std::string> expected{"127.0.0.1", std::to_string(kGsGameServerPort), "101", fields[3], "1234567",
                                            "12345", "wendrel", fields[7], "金币场", "新手场", "player1", "11"};
    EXPECT_EQ(fields, expected);
    // The announcement's answer: ten bytes.
    EXPECT_EQ(GameGot(9, 9), std::vector<std::string>{"10 00090009" "0FFF000A0000"});

    // Another program announcing itself to the hall gets no answer.
    platform::net::UdpSocket other;
    ASSERT_EQ(other.Bind(0), platform::net::sckNoError);
    ASSERT_TRUE(other.SendTo(static_cast<uint16_t>(lobby), LocalLink::EncodeLocalCmd(9, 9, LocalLink::Int32BE(other.LocalPort()))));
    // The game's jump: behind that announcement on the hall's socket.
    std::ofstream(game_ / "g1") << "";
    s = Until([&](const DemoState&) { return !GameGot(4, 1).empty() && RoomEntries().size() >= 2; });
    EXPECT_EQ(RoomEntries(), (std::vector<std::string>{"65000000", "c9000000"}));
    EXPECT_EQ(GameGot(4, 1), std::vector<std::string>{"21 00040001" "0FFF00150000" "5BA0" + GsHex("127.0.0.1")});
    EXPECT_EQ(GsLines(game_ / "fakegame.args").size(), 2u) << "a jump starts nothing";
    std::string answer;
    EXPECT_FALSE(other.Receive(answer, nullptr, 0)) << GsHex(answer);
    EXPECT_EQ(s["minimised"], "1");

    // The game's end: the hall comes back.
    std::ofstream(game_ / "g2") << "";
    s = Until([](const DemoState& st) { return st["minimised"] == "0"; });
    EXPECT_EQ(s["minimised"], "0");
    EXPECT_EQ(s["hall"], "1");
    EXPECT_EQ(GsLines(game_ / "fakegame.args").size(), 2u);

    // The game still runs: the bag's goods (10,7) reach it as (2,1), two goods of eight bytes.
    const std::vector<int> bag = s.Numbers("pic2at");
    ASSERT_EQ(bag.size(), 2u);
    ClickMain(s, bag[0], bag[1]);
    s = Until([&](const DemoState&) { return !GameGot(2, 1).empty(); });
    EXPECT_EQ(GameGot(2, 1), std::vector<std::string>{"27 00020001" "0FFF001B0000" "02" "000000040000000F"
                                                      "0000001300000003"});
    // Leaving the hall (Esc closing the bag, Esc again, the prompt's button 3) tells the game:
    // (3,1) flag 1, eleven bytes.
    s = Until([](const DemoState& st) { return st["bagshown"] == "1"; });
    session_.Xdotool({"key", "Escape"});
    s = Until([](const DemoState& st) { return st["bagshown"] == "0"; });
    session_.Xdotool({"key", "Escape"});
    s = Until([](const DemoState& st) { return st["exitprompt"] == "1"; });
    const std::vector<int> back = s.Numbers("exitbutton3at");
    ASSERT_EQ(back.size(), 2u) << s["exitprompt"];
    ClickMain(s, back[0], back[1]);
    s = Until([&](const DemoState& st) { return st["login"] == "1" && !GameGot(3, 1).empty(); });
    EXPECT_EQ(s["login"], "1");
    EXPECT_EQ(GameGot(3, 1), std::vector<std::string>{"11 00030001" "0FFF000B0000" "01"});
}

// Once more with the real game client: tolmar of the sample installation (in a copy), against
// qx-gamepeer at the address the hall peer's room entry names, expecting the login token the hall
// peer hands out. A program named "wendrel" runs beside the session program, for the game
// client's check that the platform client runs.
TEST_F(GameStartSession, TheRealGameClientLogsInToTheNamedGameServerAndAnnouncesItself) {
    qxtest::MakeSessionGame(game_);
    const std::string token = "0123456789abcdef0123456789abcdef";
    // A free port the 16-bit signed port field holds.
    uint16_t gamePort = 0;
    for (uint16_t p = 21000; p < 22000 && gamePort == 0; ++p) {
        platform::net::TcpListener probe;
        if (probe.Listen(p)) gamePort = p;
    }
    ASSERT_NE(gamePort, 0);
    pids_.push_back(platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-gamepeer",
                                                {"--port", std::to_string(gamePort), "--user", "1234567", "--token",
                                                 token, "--room", "101", "--log", (dir_ / "game.log").string()}));
    ASSERT_GT(pids_.back(), 0);
    fs::copy_file("/bin/sleep", dir_ / "wendrel");
    pids_.push_back(platform::sys::StartProcess((dir_ / "wendrel").string(), {"300"}));
    ASSERT_GT(pids_.back(), 0);
    StartPeer(gamePort, {"--token", token});
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u);
    ClickMain(s, tile[0], tile[1]);
    // Started, announced from its own socket and answered; logged in to the game server. The
    // launcher and the game client start first (on a loaded machine the game client's engine start
    // alone takes tens of seconds).
    auto loggedIn = [&] { return GsLogged(dir_ / "game.log", "recv 1,1 "); };
    auto started = [&](const DemoState& st) {
        return st["minimised"] == "1" && st["gameport"] != "0" && loggedIn() && !RoomEntries().empty();
    };
    s = UntilStarted(started);
    ASSERT_TRUE(started(s)) << "awaited: the hall minimised, the game client's announcement answered (its link port), "
                               "its login at the game server and the room entry; seen: minimised "
                            << s["minimised"] << ", link port " << s["gameport"] << ", room entries " << RoomEntries().size()
                            << ", game client " << (WsOwnGame(dir_ / "docs") > 0 ? "running" : "not running")
                            << ", the game server's log [" << GsFile(dir_ / "game.log") << "], the game client's error log ["
                            << GsFile(game_ / "log.ostrallog") << "] " << session_.Error();
    EXPECT_EQ(s["minimised"], "1");
    EXPECT_EQ(s["startedroom"], "101");
    const int gameLink = std::atoi(s["gameport"].c_str());
    EXPECT_GE(gameLink, 9000);
    EXPECT_LE(gameLink, 9009);
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(RoomEntries(), std::vector<std::string>{"65000000"});
    // The game client this session started: its command line, which every local user can read,
    // no longer holds the token once it runs. Ended, it is collected by the hall at once: no
    // "<defunct>" child of the hall's is left behind.
    const int game = WsOwnGame(dir_ / "docs");
    ASSERT_GT(game, 0);
    const std::string cmdline = GsFile("/proc/" + std::to_string(game) + "/cmdline");
    EXPECT_EQ(cmdline.find(token), std::string::npos) << cmdline;
    EXPECT_NE(cmdline.find("-101-" + std::string(token.size(), '*') + "-1234567-"), std::string::npos) << cmdline;
    ASSERT_TRUE(platform::sys::TerminateProcess(game));
    // The kernel keeps an ended child's id until its parent collects it.
    const bool collected = qxtest::SleepUntil([&] { return GsFile("/proc/" + std::to_string(game) + "/stat").empty(); },
                                              std::chrono::milliseconds(1));
    EXPECT_TRUE(collected) << GsFile("/proc/" + std::to_string(game) + "/stat");
}

}  // namespace

namespace {

constexpr int kWsRegisterLinkX = 290, kWsRegisterLinkY = 185;                // the login window's link
constexpr int kWsRegistBoxTops[6] = {0, 64, 102, 169, 207, 247};             // the registration boxes
constexpr int kWsTableWidth = 1024, kWsTableHeight = 728;                    // the card table's window
constexpr int kWsThreePointsX = 302 + 288 + 36, kWsThreePointsY = 420 + 22;  // the call panel's 三分
constexpr int kWsCloseX = 972 + 20, kWsCloseY = 6 + 8;                       // the top border's "×"
constexpr int kWsLeaveX = 352 + 90, kWsLeaveY = 284 + 126;                   // the exit question's 确定
constexpr int kWsTipOkX = 352 + 140 + 24, kWsTipOkY = 284 + 120 + 10;         // a tip's 确定
constexpr int kWsBetX = 903, kWsBetY = 505;                                    // the bet panel's 下注
constexpr int kWsBetOkX = 441, kWsBetOkY = 349;                                // the bet question's 确定

// The own seat's coins in a settlement (8,7) as the game peer's log writes it ("sent 8,7 HEX"):
// thirteen bytes, then an entry of sixteen a seat (seat, sign, coins in eight bytes, ...).
std::vector<int64_t> WsOwnSettlements(const std::vector<std::string>& log) {
    std::vector<int64_t> out;
    for (const std::string& line : log) {
        if (line.rfind("sent 8,7 ", 0) != 0) continue;
        std::string body;
        for (size_t i = 9; i + 1 < line.size(); i += 2) body.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        for (size_t at = 13; at + 16 <= body.size(); at += 16) {
            if (body[at] != 0) continue;
            int64_t coins = 0;
            for (int i = 7; i >= 0; --i) coins = coins * 256 + static_cast<uint8_t>(body[at + 2 + static_cast<size_t>(i)]);
            out.push_back(body[at + 1] == 1 ? -coins : coins);
            break;
        }
    }
    return out;
}

// The own seat's bet results (4,2) of the game peer's log: seat, won (4 bytes), amount (8 bytes).
std::vector<int64_t> WsOwnBetResults(const std::vector<std::string>& log) {
    std::vector<int64_t> out;
    for (const std::string& line : log) {
        if (line.rfind("sent 4,2 00", 0) != 0 || line.size() < 9 + 26) continue;
        int64_t amount = 0;
        for (int i = 7; i >= 0; --i) amount = amount * 256 + std::stoi(line.substr(9 + 10 + 2 * static_cast<size_t>(i), 2), nullptr, 16);
        out.push_back(amount);
    }
    return out;
}

// A free port from `first` on that the 16-bit signed port field holds (0: none of a thousand).
uint16_t WsGamePort(uint16_t first) {
    for (uint16_t p = first; p < first + 1000; ++p) {
        platform::net::TcpListener probe;
        if (probe.Listen(p)) return p;
    }
    return 0;
}

// The real game client's table as a user meets it, through real X input: its window found by
// its size, clicks held as a user's, a tip closed before every click, the leave through the top
// border's "×" and the exit question.
class WsTable {
public:
    explicit WsTable(DemoSession& session) : session_(session) {}
    // Looks for the table's window, bounded in real time (the game client may still be starting);
    // false when none came.
    bool Find() {
        auto found = [&] {
            std::string windows;
            session_.Run({"xdotool", "search", "--onlyvisible", "--name", "."}, &windows);
            std::istringstream ids(windows);
            for (std::string id; x_ < 0 && std::getline(ids, id);) {
                std::string shell;
                session_.Run({"xdotool", "getwindowgeometry", "--shell", id}, &shell);
                if (shell.find("WIDTH=" + std::to_string(kWsTableWidth) + "\n") == std::string::npos ||
                    shell.find("HEIGHT=" + std::to_string(kWsTableHeight) + "\n") == std::string::npos)
                    continue;
                std::sscanf(shell.substr(shell.find("X=")).c_str(), "X=%d\nY=%d", &x_, &y_);
            }
            return x_ >= 0;
        };
        return qxtest::StepUntil(found, [] { ::usleep(100000); }, qxtest::kStartBound);
    }
    // A click at (x, y) of the table, the press held as a user's.
    void ClickAt(int x, int y) {
        session_.Xdotool({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y), "sleep", "0.3", "mousedown", "1", "sleep",
                          "0.15", "mouseup", "1"});
    }
    // A tip over the middle of the table (the table's own messages) is closed by its 确定. One
    // comes when the hall is slow to answer the game client's hall login (a loaded machine): it
    // lies over the call panel's 三分 and the bet question's 确定, so every click there would reach
    // the tip. Where no tip is shown, the spot is the bare table or the bet question's body.
    void CloseTip() { ClickAt(kWsTipOkX, kWsTipOkY); }
    // Clicks at the spots of the table until `done`, for at most 90 s: a loaded client may not
    // have drawn the panel yet when a click comes. The clicks go again only when 10 s passed
    // without it: a loaded client takes seconds to answer them, and clicks again on a button
    // whose answer is on its way would open its question a second time.
    bool ClickUntil(const std::vector<std::pair<int, int>>& spots, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!done() && std::chrono::steady_clock::now() < end) {
            CloseTip();
            for (const auto& [x, y] : spots) ClickAt(x, y);
            for (int k = 0; k < 100 && !done(); ++k) ::usleep(100000);
        }
        return done();
    }
    // Leaves the table (its top border's "×", then the question's 离开) until the game client
    // `game` has ended; false when it still runs after twenty tries.
    bool Leave(int game) {
        for (int i = 0; i < 20; ++i) {
            CloseTip();
            session_.Xdotool({"mousemove", std::to_string(x_ + kWsCloseX), std::to_string(y_ + kWsCloseY), "sleep", "0.3", "click", "1"});
            session_.Xdotool({"mousemove", std::to_string(x_ + kWsLeaveX), std::to_string(y_ + kWsLeaveY), "sleep", "0.3", "click", "1"});
            // The game ends two to three seconds after its leave: clicks sent meanwhile would land
            // on the hall that comes back in its place (a room's tile there starts a game again).
            const auto result = platform::sys::WaitForProcessEnd(game, 8000);
            if (result == platform::sys::WaitResult::Ended || result == platform::sys::WaitResult::NotFound) return true;
        }
        return false;
    }

private:
    DemoSession& session_;
    int x_ = -1, y_ = -1;
};

}  // namespace

// The local world as `make run` sets it up, played by a newcomer: the hall peer and the game
// peer share the state file (qx-gamepeer --hall-state), the real game client runs. A new account
// registered in the login window logs in (10000 gold), enters the room by its tile, bets a
// cigarette of its bag on the round, calls three points at the table, and is played for once its next
// answer runs out of time; the round's settlement and its bet result go to its gold, which the
// hall, shown again when the game ends, shows. The hall
// server's prize pool is 0; the game server's (50000, and the three seats' bets of 200 each) reaches
// the hall only through the game client's 18-byte (1,2), and the hall shows that figure once it is
// shown again.
TEST_F(GameStartSession, ANewAccountPlaysARoundAndTheHallShowsItsGoldMoved) {
    qxtest::MakeSessionGame(game_);
    const uint16_t gamePort = WsGamePort(22000);
    ASSERT_NE(gamePort, 0);
    const fs::path gameLog = dir_ / "game.log";
    pids_.push_back(platform::sys::StartProcess(
        std::string(QX_BIN_DIR) + "/qx-gamepeer",
        {"--port", std::to_string(gamePort), "--hall-state", (dir_ / "hall.state").string(), "--log", gameLog.string(),
         "--seed", "7", "--first-caller", "0", "--accept-code", "7", "--deal-ms", "300", "--robot-delay", "100",
         // The own call waits while the table window is found and the bet is made: on a busy
         // machine that takes longer than the usual 15 s, and a call out of time would hand the
         // seat to trusteeship and play the round out before the bet.
         "--call-seconds", "200"}));
    ASSERT_GT(pids_.back(), 0);
    fs::copy_file("/bin/sleep", dir_ / "wendrel");
    pids_.push_back(platform::sys::StartProcess((dir_ / "wendrel").string(), {"300"}));
    ASSERT_GT(pids_.back(), 0);
    StartPeer(gamePort, {"--pool", "0"});
    ASSERT_TRUE(session_.StartProgram({(install_ / "wendrel-session").string(), "1.0.0.1"})) << session_.Error();

    // Registration through the login window's link; the new account comes into the boxes.
    DemoState s = Click(kWsRegisterLinkX, kWsRegisterLinkY);
    s = Until([](const DemoState& st) { return st["regist"] == "1" && st["submit"] == "401"; });
    ASSERT_EQ(s["regist"], "1") << session_.Error();
    const std::vector<int> at = s.Numbers("registat");
    ASSERT_EQ(at.size(), 2u);
    auto typeInBox = [&](int box, const std::string& text) {
        Click(at[0] + 180, at[1] + kWsRegistBoxTops[box] + 8);
        session_.Keys({"ctrl+a", "BackSpace"});
        return session_.Type(text);
    };
    typeInBox(1, "newcomer7");
    typeInBox(2, "Newcomer");
    s = Until([](const DemoState& st) { return st["rtag1"] == "1"; });
    typeInBox(4, "secret99");
    typeInBox(5, "secret99");
    s = Until([](const DemoState& st) { return st["rtag2"] == "1"; });
    session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "1"; });
    session_.Keys({"Return"});
    s = Until([](const DemoState& st) { return st["tip"] == "0" && st["regist"] == "0"; });
    ASSERT_EQ(s["user"], "newcomer7");
    session_.Keys({"Return"});
    s = UntilStarted([](const DemoState& st) { return st["hall"] == "1" && st["tiles"] == "11,12" && !st["gold"].empty(); });
    ASSERT_EQ(s["hall"], "1") << session_.Error();
    EXPECT_EQ(s["nick"], "Newcomer");
    ASSERT_EQ(s["gold"], "10000");
    // The hall server's pool of 0 leaves the row empty.
    s = Until([](const DemoState& st) { return st["pool"] == "............" && st["poolstep"] == "0"; });
    EXPECT_EQ(s["pool"], "............");

    // The room's tile: the game client logs in to the game peer with the token the hall peer
    // handed this account, and is seated with its nickname.
    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u);
    ClickMain(s, tile[0], tile[1]);
    auto logged = [&](const std::string& head) { return GsLogged(gameLog, head); };
    s = UntilStarted([&](const DemoState& st) { return st["minimised"] == "1" && logged("sent 8,2 "); });
    ASSERT_TRUE(logged("sent 1,1 07")) << "the game peer refused the login";
    HallState state;
    ASSERT_TRUE(state.Load((dir_ / "hall.state").string()));
    ASSERT_NE(state.Find("newcomer7"), nullptr);
    const uint32_t id = static_cast<uint32_t>(state.Find("newcomer7")->id);
    const std::string idBytes{static_cast<char>(id & 0xFF), static_cast<char>(id >> 8 & 0xFF), static_cast<char>(id >> 16 & 0xFF),
                              static_cast<char>(id >> 24), '\0'};
    EXPECT_TRUE(logged("sent 1,6 " + GsHex(idBytes))) << "not seated as user " << id;

    WsTable table(session_);
    ASSERT_TRUE(table.Find()) << "no table window";
    // A cigarette on the round while the own call waits: the bet panel's "下注" and its
    // question's "确定", until the game peer took the bet.
    EXPECT_TRUE(table.ClickUntil({{kWsBetX, kWsBetY}, {kWsBetOkX, kWsBetOkY}}, [&] { return logged("recv 3,2 "); })) << "no bet taken";
    EXPECT_TRUE(table.ClickUntil({{kWsThreePointsX, kWsThreePointsY}}, [&] { return logged("recv 8,3 "); })) << "no call";
    // The round played out (the own seat played for once an answer runs out of time): the
    // settlement, and the account's gold moved by its amount.
    std::vector<int64_t> settled;
    qxtest::SleepUntil([&] { return !(settled = WsOwnSettlements(GsLines(gameLog))).empty(); }, std::chrono::milliseconds(100),
                       qxtest::kStartBound);
    ASSERT_FALSE(settled.empty()) << "no settlement in the game server's log: " << GsFile(gameLog);
    EXPECT_TRUE(logged("recv 8,3 03")) << "three points not called";
    EXPECT_NE(settled.front(), 0);

    // Leaving the table (its top border's "×", then the question's 离开) ends the game, and the
    // hall comes back with the gold the round left.
    const int game = WsOwnGame(dir_ / "docs");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(table.Leave(game)) << "the game did not end";
    // The gold moves by every settlement of the sitting (a break that runs out before the leave
    // deals no further round: the table waits for the ready request).
    int64_t total = 10000;
    for (int64_t coins : WsOwnSettlements(GsLines(gameLog))) total += coins;
    const std::vector<int64_t> bets = WsOwnBetResults(GsLines(gameLog));
    ASSERT_FALSE(bets.empty()) << "no bet result";
    EXPECT_EQ(bets.front(), 400);  // one cigarette: 200, and 200 for the bet
    for (int64_t won : bets) total += won;
    const std::string gold = std::to_string(total);
    s = Until([&](const DemoState& st) { return st["minimised"] == "0" && st["gold"] == gold; });
    const auto logEnd = [&] {
        const std::vector<std::string> lines = GsLines(gameLog);
        std::string end;
        for (size_t i = lines.size() > 16 ? lines.size() - 16 : 0; i < lines.size(); ++i) end += lines[i] + "\n";
        return end;
    };
    EXPECT_EQ(s["minimised"], "0") << "the game server's log ends with:\n" << logEnd();
    EXPECT_EQ(s["hall"], "1");
    EXPECT_EQ(s["gold"], gold);
    // The game's pool figure, rolled in and standing in the hall's pool row.
    s = Until([](const DemoState& st) { return st["pool"] == "50600......." && st["poolstep"] == "0"; });
    EXPECT_EQ(s["pool"], "50600.......");
    ASSERT_NO_FATAL_FAILURE(ExpectPoolRow(s, "hall_pool_from_game.png"));
}

// The hall's prize pool after a bet that no round settled came back: the account (player1, five
// cigarettes in its bag) enters the gold room, bets a cigarette while the carried-coins question
// waits, before any round, and leaves. While the game client runs the hall shows the pool the
// game client reports (the bet and the robots' in it) and drops the hall server's own; the game
// server takes the bet out of the pool again at the leave, which no game client reports. Once
// the game client has ended, the hall shows the account's pool of the state file.
TEST_F(GameStartSession, AfterABetGivenBackAtTheLeaveTheHallShowsTheAccountsPool) {
    qxtest::MakeSessionGame(game_);
    const fs::path state = dir_ / "hall.state";
    HallAccount demo{"player1", "快乐的牌友", 1234567, 12345, 1, false, "s1", ""};
    std::ofstream(state) << HallState::AccountLine(demo, "123456") << "\n"
                         << "goods player1 1:5 4:15 19:3\n"
                         << "pool 1890488\n";
    const uint16_t gamePort = WsGamePort(24000);
    ASSERT_NE(gamePort, 0);
    const fs::path gameLog = dir_ / "game.log";
    pids_.push_back(platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-gamepeer",
                                                {"--port", std::to_string(gamePort), "--hall-state", state.string(), "--log",
                                                 gameLog.string(), "--accept-code", "0"}));
    ASSERT_GT(pids_.back(), 0);
    fs::copy_file("/bin/sleep", dir_ / "wendrel");
    pids_.push_back(platform::sys::StartProcess((dir_ / "wendrel").string(), {"300"}));
    ASSERT_GT(pids_.back(), 0);
    StartPeer(gamePort, {"--keep-figures", "--pool", "1890488"});
    DemoState s = LogIn();
    ASSERT_TRUE(s.ok) << session_.Error();
    s = Until([](const DemoState& st) { return st["pool"] == "1890488....." && st["poolstep"] == "0"; });
    ASSERT_EQ(s["pool"], "1890488.....");

    const std::vector<int> tile = s.Numbers("tile11at");
    ASSERT_EQ(tile.size(), 2u);
    ClickMain(s, tile[0], tile[1]);
    auto logged = [&](const std::string& head) { return GsLogged(gameLog, head); };
    s = UntilStarted([&](const DemoState& st) { return st["minimised"] == "1" && logged("sent 1,1 00"); });
    ASSERT_TRUE(logged("sent 1,1 00")) << "the game peer did not take the login";
    WsTable table(session_);
    ASSERT_TRUE(table.Find()) << "no table window";
    // One cigarette, and the robots' one each: 600 more in the pool, which the game client tells
    // the hall.
    EXPECT_TRUE(table.ClickUntil({{kWsBetX, kWsBetY}, {kWsBetOkX, kWsBetOkY}}, [&] { return logged("recv 3,2 "); }))
        << "no bet taken";
    s = Until([](const DemoState& st) { return st["pool"] == "1891088....." && st["poolstep"] == "0"; });
    EXPECT_EQ(s["pool"], "1891088.....");

    const int game = WsOwnGame(dir_ / "docs");
    ASSERT_GT(game, 0);
    ASSERT_TRUE(table.Leave(game)) << "the game did not end";
    EXPECT_FALSE(logged("sent 8,7 ")) << "a round was settled: the bet did not come back";
    EXPECT_EQ(HallLedger::Pool(state.string()), 1890488);
    s = Until([](const DemoState& st) { return st["minimised"] == "0" && st["pool"] == "1890488....." && st["poolstep"] == "0"; });
    EXPECT_EQ(s["minimised"], "0");
    EXPECT_EQ(s["pool"], "1890488.....") << "the hall's pool once the game client has ended";
}
