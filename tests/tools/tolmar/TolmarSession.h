// The game client run as a user meets it: a display server of its own (Xvfb with the screen size
// the test names), qx-fakeplatform under the platform client's name starting tolmar from the
// sample installation with a twelve-field command line, real X input through xdotool, and
// pictures read from the display. Every wait is for something the display shows or for a
// program's end, bounded so that a hung program fails the test.
#pragma once

#include <FreeImage.h>

#include "tests/tools/display/DisplayServer.h"
#include "tools/gamepeer/GamePeer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qxtest {

// A region of the table window, from its top left.
struct TableBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// A shot that unloads itself.
struct UnloadShot {
    void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using OwnedShot = std::unique_ptr<FIBITMAP, UnloadShot>;

class OwnInstall;

struct ShownWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class TolmarSession {
public:
    TolmarSession();
    ~TolmarSession();
    TolmarSession(const TolmarSession&) = delete;
    TolmarSession& operator=(const TolmarSession&) = delete;

    bool StartDisplay(int width, int height);
    // qx-fakeplatform as "wendrel" starting tolmar with `argument` ("%PORT%" becomes its port);
    // `platformArgs` go to qx-fakeplatform before its own (for example "--send", "3,1,01").
    bool StartWithPlatform(const std::string& argument, const std::vector<std::string>& platformArgs = {});
    // The game program started; set before the start. By default a start makes the session an
    // installation of its own (OwnInstall) and starts its game client: the programs write their
    // logs, records and settings beside themselves, never into the sample installation.
    void SetProgram(std::string path) { program_ = std::move(path); }
    // The folder of the game program started (or to be started).
    std::string GameFolder();
    // tolmar alone with `argument` (no platform client runs).
    bool StartAlone(const std::string& argument);
    const std::string& Error() const { return error_; }

    // The first shown top-level window of that size (0: any size), waiting at most `boundMs`: by
    // default long enough for a start on a busy machine (the client loads its pictures first).
    std::optional<ShownWindow> WaitWindow(int width, int height, int boundMs = 90000);
    // The screen's w x h pixels at (x, y), as a 24-bit picture (caller unloads).
    FIBITMAP* Shot(int x, int y, int w, int h);
    // The same into `out` (24-bit, w x h); false when the display gave no picture.
    bool ShotInto(FIBITMAP* out, int x, int y);
    // Shots of the region until `done` holds for one (returned) or the bound passes (null; when
    // the started program has ended by then, the test's output says so and how, the screen being
    // bare). `done` sees each shot only during its call (a picture kept is a clone). Shots begin
    // at least 20 ms apart, and between two the session waits as long as the last shot and its
    // look took (at most 100 ms): the watching takes at most about half the processor time, the
    // rest left to the programs it watches.
    FIBITMAP* WaitShot(int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& done, int boundMs = 20000);
    // xdotool with `args` on the session's display; its exit code.
    int Xdotool(const std::vector<std::string>& args);
    // Whether the started program ended within `boundMs`; its exit code in *code.
    bool WaitEnd(int boundMs, int* code = nullptr);
    // What qx-fakeplatform recorded.
    std::string Record() const;
    // No window manager runs on the session's display: the requests a program makes of one are
    // watched from this call on (the root window's structure events).
    void WatchWindowManagerRequests();
    // Whether a window asked the window manager to minimise it (WM_CHANGE_STATE to the iconic
    // state) since the watch began, waiting at most `boundMs`.
    bool WaitMinimiseRequest(int boundMs);

private:
    std::string error_;
    std::string display_;
    void* x_ = nullptr;  // the test's own connection to the display
    // The screen read through shared memory when the display offers it (no copy of the picture
    // through the connection): a segment the size of the screen, attached once.
    struct SharedScreen;
    std::unique_ptr<SharedScreen> shared_;
    static std::unique_ptr<SharedScreen> AttachScreen(void* display);
    DisplayServer server_;
    int programPid_ = -1;
    std::string program_;  // "": an installation of the session's own, made at the start
    std::unique_ptr<OwnInstall> ownInstall_;
    std::string record_;
    // The folder qx-fakeplatform links itself into under the platform client's name (as it names
    // it); it removes it when it ends by itself, not when the session kills it.
    std::string platformFolder_;
};

// An installation of the case's own (every session gets one unless it names its program): the
// sessions run side by side and share the sample installation, which a user's `make run` starts.
// The sample's files are linked, the game client is copied (the platform's folders are found from
// its own) and the user folder, the logs and the replay folder are the case's own.
class OwnInstall {
public:
    OwnInstall();
    ~OwnInstall();
    OwnInstall(const OwnInstall&) = delete;
    OwnInstall& operator=(const OwnInstall&) = delete;
    // The game client to start (TolmarSession::SetProgram).
    std::string Program() const { return (root_ / "games" / "tolmar" / "tolmar").string(); }
    std::filesystem::path User() const { return root_ / "user"; }

private:
    std::filesystem::path root_;
};

// Pixels that differ by more than a few levels between two pictures of one size.
int DifferingPixels(FIBITMAP* a, FIBITMAP* b);

// The game-server peer (qx-gamepeer's class) set up for the sessions' account (user 42, token
// "tok3n", room 101) and started: a gold room dealt from `seed`, the login answered 7 (no carried
// coins asked for), its robots answering at once, the calls 5 s after the deal on `clock`
// (milliseconds; none: a clock that stands at 0, so that the deal stays on the table).
bool StartGamePeer(GamePeer& peer, uint32_t seed, std::function<int64_t()> clock = {});
// The command line naming the game server on `port` for that account.
std::string LineForGameServer(uint16_t port);
// `peer` started as StartGamePeer does (seed `seed`) and tolmar on `s` playing against it, until
// the deal has come, the pointer resting at (restX, restY) of the table; the table's place in
// *wx, *wy. Fails the test (fatally: wrap the call in ASSERT_NO_FATAL_FAILURE) when any step does.
void OpenDealtTable(GamePeer& peer, TolmarSession& s, uint32_t seed, int restX, int restY, int* wx, int* wy);

// What the peer asks of the own seat next: a call (8,2), a loot (8,11) or double (8,12) offer, a
// turn (8,5) with its mode (1 a free lead, 2 beat the last play), or the round's end (the third
// (8,8)). `next` is the log entry after it.
struct OwnAsk {
    int small = 0, mode = 0;
    size_t next = 0;
    bool over = false;
};
// The peer's next ask of the own seat after log entry `from`, waiting at most `boundMs`.
bool NextOwnAsk(const GamePeer& peer, size_t from, OwnAsk& ask, int boundMs = 15000);
// How many messages of the pair the client sent after entry `from` of the log.
size_t SentByClient(const std::vector<GamePeerEntry>& log, size_t from, int big, int small);

// `shot` against the committed picture `name` of the sessions' data folder, two levels either
// way (rewritten there with QX_UPDATE_GOLDEN=1).
void ExpectSessionGolden(FIBITMAP* shot, const std::string& name);
// Whether `shot` matches that picture as ExpectSessionGolden checks it, without failing the test:
// what a wait looks for when only the finished picture tells that the program is done. Always
// true while the pictures are being rewritten.
bool MatchesSessionGolden(FIBITMAP* shot, const std::string& name);
// `shot` kept as `name` in the "shots" folder beside the build's programs, for a person to look at.
void KeepSessionShot(FIBITMAP* shot, const std::string& name);

// As StartGamePeer, the table of room type `roomType` (1 gold, 2 points, 3 arena) in the server
// room `roomId`.
bool StartGamePeerInRoom(GamePeer& peer, uint32_t seed, int roomType, uint32_t roomId, std::function<int64_t()> clock = {});
// The command line for a room of the sample room list: its server room id, its id in the list
// and the names of its category and of itself.
std::string LineForRoom(uint16_t port, uint32_t roomId, int relationId, const std::string& category, const std::string& room);

}  // namespace qxtest
