/*
 * Runs the game on a display server of its own and lets a test drive and watch it there.
 * StartDisplay comes first, since it sets the display name for the child processes and the X
 * connection that windows and shots are read through. A start method then spawns the program,
 * WaitWindow finds where it shows, Xdotool sends input, and WaitShot polls the screen until a
 * predicate accepts it. The peer helpers configure the game server and build the matching launch
 * line, while the golden helpers judge shots against stored pictures. Teardown ends the program
 * before it takes away the folder, the X connection and the display.
 */
#include "tests/tools/tolmar/TolmarSession.h"

// Before the X11 headers and their macros.
#include <gtest/gtest.h>

#include "tests/toolkit/support/GoldenImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/TestPaths.h"

extern char** environ;

namespace qxtest {
namespace {

using Steady = std::chrono::steady_clock;

// How long qx-fakeplatform (and with it the game) runs at most: only a stand-in's bound for a
// session whose test died without ending it, never reached by a case, however slowly a loaded
// machine runs it (a case ends the program when it ends; its test program's own bound is 20 min).
constexpr int kPlatformLimitMs = 1200000;

// Never negative, because poll takes a negative timeout as waiting for ever. Less than a whole
// millisecond rounds down to 0, which the loops here read as time over.
int LeftMs(Steady::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// `out` becomes the program's standard output (-1: /dev/null); its errors go to the test's own.
int SpawnOn(const std::vector<std::string>& argv, const std::string& display, int out) {
    // The environment and argument arrays are complete before the fork, so the child has only
    // system calls and the exec left to do. Entries that could point the program at another
    // display are dropped from the copy.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("QX_HEADLESS=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    // With an empty `display` the program gets no DISPLAY at all, as the inherited one was
    // filtered out above.
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    env.push_back("GDK_BACKEND=x11");
    env.push_back("NO_AT_BRIDGE=1");
    // These arrays point into the strings of `argv` and `env`, which must stay untouched until the
    // exec. Exec finds their end by the null pointer.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int pid = fork();
    if (pid != 0) return pid;
    // The child leads a new process group whose id is its own pid, so EndGroup can also reach the
    // processes it starts, as long as they stay in the group.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out >= 0 ? out : null, 1);
    // Done after `out` was duplicated onto descriptor 1. A copy of the pipe or of the X connection
    // left open here would live on in the started program.
    for (int fd = 3; fd < 4096; ++fd) close(fd);
    execvpe(args[0], args.data(), envp.data());
    // _exit skips the exit handlers and the stdio buffers copied from the test. A program that
    // could not be started thus shows as exit code 127.
    _exit(127);
}

// Reads one line from `fd` before `deadline`.
bool ReadLine(int fd, std::string& line, Steady::time_point deadline) {
    // Reading byte by byte takes nothing beyond the newline, so the next call starts exactly at
    // the next line. On false, `line` keeps the part read so far, which StartWithPlatform puts
    // into its error text.
    line.clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, LeftMs(deadline)) <= 0) return false;
        char c = 0;
        // At end of file read gives 0, so a program that ends without finishing its line is
        // noticed at once, not at the deadline.
        if (read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
}

// A window may go between listing it and asking for its attributes: that is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Kills the whole group and reaps its leader. The guard matters: kill with 0 would signal the
// test's own group. Setting `pid` to -1 makes a second call do nothing.
void EndGroup(int& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace

// A segment of shared memory the size of the screen that the display server writes shots into.
struct TolmarSession::SharedScreen {
    // Borrowed from the session and needed by the destructor, so this object must go before the
    // connection is closed.
    Display* display = nullptr;
    XShmSegmentInfo info{};
    int width = 0, height = 0;
    bool attached = false;

    ~SharedScreen() {
        if (attached) {
            XShmDetach(display, &info);
            // The detach is only queued until the sync, which returns once the server has handled
            // it; then this side's mapping goes too.
            XSync(display, False);
        }
        if (info.shmaddr) shmdt(info.shmaddr);
    }
};

namespace {

// An X error handler gets no pointer of the caller's, so the refusal travels through this flag.
// AttachScreen clears it just before the request and reads it after a sync.
bool g_attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

}  // namespace

// The screen's segment, or null when the display cannot share memory with this process (another
// machine, no MIT-SHM, a refused attach): the shots then come through the connection.
std::unique_ptr<TolmarSession::SharedScreen> TolmarSession::AttachScreen(void* display) {
    Display* d = static_cast<Display*>(display);
    if (!XShmQueryExtension(d)) return nullptr;
    auto shared = std::make_unique<TolmarSession::SharedScreen>();
    shared->display = d;
    shared->width = DisplayWidth(d, DefaultScreen(d));
    shared->height = DisplayHeight(d, DefaultScreen(d));
    // Four bytes a pixel for the whole screen: 1280 x 1024 takes 5242880 bytes. Smaller regions
    // use the start of the same segment.
    shared->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shared->width) * shared->height * 4, IPC_CREAT | 0600);
    if (shared->info.shmid < 0) return nullptr;
    void* at = shmat(shared->info.shmid, nullptr, 0);
    // shmat reports failure as -1, not null. In that case `shmaddr` stays null and `attached`
    // false, and the code still passes the removal below before it returns null.
    if (at != reinterpret_cast<void*>(-1)) {
        shared->info.shmaddr = static_cast<char*>(at);
        shared->info.readOnly = False;
        // Errors of earlier requests are delivered to the old handler first, so that
        // NoteAttachError hears only of the attach.
        XSync(d, False);
        g_attachFailed = false;
        XErrorHandler before = XSetErrorHandler(NoteAttachError);
        // A true result from XShmAttach means only that the request was queued. A refusal comes
        // back later as an X error, and the sync brings it in before the flag is read.
        shared->attached = XShmAttach(d, &shared->info) && (XSync(d, False), !g_attachFailed);
        XSetErrorHandler(before);
    }
    // Removed now: the segment goes when both sides have let it go, however the test ends.
    shmctl(shared->info.shmid, IPC_RMID, nullptr);
    if (!shared->attached) return nullptr;
    return shared;
}

namespace {

// Pixels of `image` (w x h) into the 24-bit `out`.
void CopyImage(XImage* image, FIBITMAP* out, int w, int h) {
    // The usual 24-bit screen: the pixels read straight from the image's rows (a pixel at a
    // time through XGetPixel makes a full-window shot slow enough to miss a short animation).
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int row = 0; row < h; ++row) {
        // FreeImage keeps the bottom row first and X the top row first, hence the flipped row
        // index.
        BYTE* line = FreeImage_GetScanLine(out, h - 1 - row);
        const auto* src = reinterpret_cast<const unsigned char*>(image->data) + static_cast<size_t>(row) * image->bytes_per_line;
        for (int col = 0; col < w; ++col) {
            // The direct path puts the pixel together from its low byte up: bytes 30 20 10 (hex)
            // give 0x102030, which is red 10, green 20, blue 30.
            const unsigned long p = direct ? static_cast<unsigned long>(src[4 * col]) | (static_cast<unsigned long>(src[4 * col + 1]) << 8) |
                                                 (static_cast<unsigned long>(src[4 * col + 2]) << 16)
                                           : XGetPixel(image, col, row);
            line[3 * col + FI_RGBA_RED] = (p >> 16) & 0xFF;
            line[3 * col + FI_RGBA_GREEN] = (p >> 8) & 0xFF;
            line[3 * col + FI_RGBA_BLUE] = p & 0xFF;
        }
    }
}

}  // namespace

// Defined here with the destructor because SharedScreen is complete only in this file, and the
// unique_ptr holding it needs the full type to delete it.
TolmarSession::TolmarSession() = default;

// The program goes first so that it no longer writes into the folder being removed; being killed,
// it cannot tidy up itself. The shared segment detaches through the X connection, so it is
// released before the connection closes, and the server stops last of the three. The error_code
// overload keeps a failed removal from throwing out of the destructor.
TolmarSession::~TolmarSession() {
    EndGroup(programPid_);
    if (!platformFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(platformFolder_, ec);
    }
    shared_.reset();
    if (x_) XCloseDisplay(static_cast<Display*>(x_));
    server_.Stop();
    if (!record_.empty()) std::remove(record_.c_str());
}

// Makes the session's own installation on the first call if `program_` is still empty. Both start
// methods call it for that effect alone; a program already set is kept.
std::string TolmarSession::GameFolder() {
    if (program_.empty()) {
        ownInstall_ = std::make_unique<OwnInstall>();
        program_ = ownInstall_->Program();
    }
    return std::filesystem::path(program_).parent_path().string();
}

bool TolmarSession::StartDisplay(int width, int height) {
    // Many displays starting at once on a loaded machine each take a while to say their number;
    // the bound is only there to end a display server that never comes.
    if (!server_.Start(width, height, 120000)) {
        error_ = server_.Error();
        return false;
    }
    display_ = server_.Name();
    // The handler is process-wide. Xlib's default one would end the test program on the first
    // error, such as a window gone between two requests.
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) {
        error_ = "cannot open " + display_;
        return false;
    }
    // Null is no failure here: ShotInto then fetches its pictures with XGetImage.
    shared_ = AttachScreen(x_);
    return true;
}

bool TolmarSession::StartWithPlatform(const std::string& argument, const std::vector<std::string>& platformArgs) {
    record_ = std::filesystem::temp_directory_path().string() + "/tolmar-session-" + std::to_string(getpid()) + ".record";
    std::remove(record_.c_str());
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> command{std::string(QX_BIN_DIR) + "/qx-fakeplatform", "--name", "wendrel"};
    // The caller's options must stand before --run, which is followed by the program and its
    // argument.
    command.insert(command.end(), platformArgs.begin(), platformArgs.end());
    const std::string limit = std::to_string(kPlatformLimitMs);
    for (const char* a : {"--record", record_.c_str(), "--limit", limit.c_str(), "--run"}) command.push_back(a);
    GameFolder();  // the session's own installation made when no program was named
    command.push_back(program_);
    command.push_back(argument);
    programPid_ = SpawnOn(command, display_, fds[1]);
    // With the test's own write end closed, the pipe reports end of file when the platform program
    // ends early; otherwise ReadLine would sit out the 30 seconds.
    close(fds[1]);
    std::string line;
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    bool ready = ReadLine(fds[0], line, deadline);
    // The folder line is optional and comes before the ready line; both share one deadline. Its
    // prefix is 7 characters long, so "folder /tmp/a" gives "/tmp/a", which the destructor
    // removes.
    if (ready && line.rfind("folder ", 0) == 0) {
        platformFolder_ = line.substr(7);
        ready = ReadLine(fds[0], line, deadline);
    }
    close(fds[0]);
    if (!ready || line.rfind("ready ", 0) != 0) error_ = "qx-fakeplatform did not answer: " + line;
    return error_.empty();
}

// Here `programPid_` is the game itself and no record is written. True says only that the fork
// worked: a program that could not be executed appears later as code 127 from WaitEnd.
bool TolmarSession::StartAlone(const std::string& argument) {
    GameFolder();  // the session's own installation made when no program was named
    programPid_ = SpawnOn({program_, argument}, display_, -1);
    return programPid_ > 0;
}

// Looks through the root's direct children, whose positions are therefore screen coordinates, and
// returns the first visible one of the size asked for. A `width` of 0 accepts any size above the
// helper windows'. The loop looks at least once, even with a bound of 0.
std::optional<ShownWindow> TolmarSession::WaitWindow(int width, int height, int boundMs) {
    Display* d = static_cast<Display*>(x_);
    const auto deadline = Steady::now() + std::chrono::milliseconds(boundMs);
    do {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(d, False);
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                // A window that vanished since the listing makes the call fail and is passed over;
                // IgnoreXError swallows the error that comes with it.
                if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
                if (a.width <= 10 && a.height <= 10) continue;  // the toolkit's own helper windows
                if (width && (a.width != width || a.height != height)) continue;
                const ShownWindow shown{children[i], a.x, a.y, a.width, a.height};
                XFree(children);
                return shown;
            }
            if (children) XFree(children);
        }
        poll(nullptr, 0, 2);
    } while (LeftMs(deadline) > 0);
    return std::nullopt;
}

// The size of `out` sets the size of the region. The picture is read from the root window, so it
// shows what is on the screen there, whatever window drew it.
bool TolmarSession::ShotInto(FIBITMAP* out, int x, int y) {
    Display* d = static_cast<Display*>(x_);
    const int w = static_cast<int>(FreeImage_GetWidth(out)), h = static_cast<int>(FreeImage_GetHeight(out));
    XSync(d, False);
    const int screen = DefaultScreen(d);
    // The server refuses a region that reaches beyond the screen, and the segment holds no more
    // than one screen.
    if (shared_ && x >= 0 && y >= 0 && x + w <= shared_->width && y + h <= shared_->height) {
        XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap,
                                        shared_->info.shmaddr, &shared_->info, static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image) {
            // Each shot overwrites the segment from its start, so the pixels are copied out before
            // anything else can ask for a shot. If the request fails, the slower way below is
            // tried.
            const bool got = XShmGetImage(d, DefaultRootWindow(d), image, x, y, AllPlanes);
            if (got) CopyImage(image, out, w, h);
            XDestroyImage(image);  // the header only: the pixels stay in the segment
            if (got) return true;
        }
    }
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return false;
    CopyImage(image, out, w, h);
    XDestroyImage(image);
    return true;
}

// The caller owns the bitmap and unloads it; null when it could not be allocated or the screen not
// read.
FIBITMAP* TolmarSession::Shot(int x, int y, int w, int h) {
    FIBITMAP* out = FreeImage_Allocate(w, h, 24);
    if (out && !ShotInto(out, x, y)) {
        FreeImage_Unload(out);
        return nullptr;
    }
    return out;
}

// One bitmap serves all the looks, so `done` must clone what it wants to keep for the next one.
// The bitmap returned is the very one `done` accepted, and it then belongs to the caller. Null
// means the bound ran out or no bitmap could be allocated.
FIBITMAP* TolmarSession::WaitShot(int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& done, int boundMs) {
    const auto deadline = Steady::now() + std::chrono::milliseconds(boundMs);
    OwnedShot shot(FreeImage_Allocate(w, h, 24));
    if (!shot) return nullptr;
    do {
        const auto looked = Steady::now();
        if (ShotInto(shot.get(), x, y) && done(shot.get())) return shot.release();
        // The next shot at least 20 ms after this one began, and after a pause as long as this
        // look took, but never more than 100 ms (a loaded machine's slow shots are far apart
        // already, and a short-lived picture must still be caught).
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - looked).count();
        // A look of 4 ms is followed by a pause of 16, one of 30 ms by 30, and one of 250 ms by
        // 100.
        poll(nullptr, 0, static_cast<int>(std::clamp<long long>(std::max(took, 20 - took), 5, 100)));
    } while (LeftMs(deadline) > 0);
    // A single look without waiting. If the program has ended, this reaps it and clears
    // `programPid_`, so a later WaitEnd returns false.
    if (WaitEnd(0)) {
        // qx-fakeplatform's last line tells how: "exit" (the game ended) or "limit" (it ended the game).
        std::string record = Record();
        while (!record.empty() && record.back() == '\n') record.pop_back();
        const size_t last = record.rfind('\n');
        std::fprintf(stderr, "the started program ended before the screen showed what was waited for; the record's last line: %s\n",
                     record.substr(last == std::string::npos ? 0 : last + 1).c_str());
    }
    return nullptr;
}

// Returns after xdotool has ended, so its requests are made by then. The result is its exit code,
// or -1 when a signal ended it or it was killed after 30 seconds.
int TolmarSession::Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int pid = SpawnOn(argv, display_, -1);
    int status = 0;
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    for (;;) {
        const int r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (LeftMs(deadline) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 2);
    }
}

// False when the bound runs out, and also when no program runs or its end was already collected.
// `code` is written only on true, with -1 for a program ended by a signal. A bound of 0 makes one
// look.
bool TolmarSession::WaitEnd(int boundMs, int* code) {
    if (programPid_ <= 0) return false;
    const auto deadline = Steady::now() + std::chrono::milliseconds(boundMs);
    int status = 0;
    for (;;) {
        const int r = waitpid(programPid_, &status, WNOHANG);
        if (r == programPid_) {
            // The pid is free for reuse once reaped, so it is forgotten here; the destructor could
            // otherwise kill an unrelated group.
            programPid_ = -1;
            if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        if (LeftMs(deadline) == 0) return false;
        poll(nullptr, 0, 5);
    }
}

// Reads the file afresh on each call, so it can be asked while the program runs. It is empty when
// there is no file to open.
std::string TolmarSession::Record() const {
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// To be called before the action that minimises, as events from before the selection are not
// delivered. A minimise request is a client message sent to the root window, and
// SubstructureNotifyMask receives it without taking the window manager's role. The sync puts the
// selection in force before returning.
void TolmarSession::WatchWindowManagerRequests() {
    Display* d = static_cast<Display*>(x_);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
}

bool TolmarSession::WaitMinimiseRequest(int boundMs) {
    Display* d = static_cast<Display*>(x_);
    const Atom changeState = XInternAtom(d, "WM_CHANGE_STATE", False);
    const auto deadline = Steady::now() + std::chrono::milliseconds(boundMs);
    do {
        XSync(d, False);
        // Every event taken off the queue is dropped unless it is the request waited for, so other
        // events cannot be looked for afterwards.
        while (XPending(d) > 0) {
            XEvent e{};
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == changeState && e.xclient.data.l[0] == IconicState) return true;
        }
        poll(nullptr, 0, 5);
    } while (LeftMs(deadline) > 0);
    return false;
}

namespace {

// Every entry of the folder `from` linked into `to` (made), except those `skip` names.
void LinkEntries(const std::filesystem::path& from, const std::filesystem::path& to, const std::vector<std::string>& skip) {
    // Only the top level is walked: a subfolder becomes one link, and what is written inside it
    // lands in `from`. Names that need a private version must therefore be in `skip`.
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (std::find(skip.begin(), skip.end(), name) == skip.end()) std::filesystem::create_symlink(e.path(), to / name);
    }
}

}  // namespace

// Builds a private installation out of links to the sample one, with real folders where this
// session has its own contents. The pid in the name keeps test programs apart, and the counter
// keeps apart several installations within one of them.
OwnInstall::OwnInstall()
    : root_(std::filesystem::temp_directory_path() / ("tolmar-install-" + std::to_string(getpid()) + "-" + [] {
                static int made = 0;
                return std::to_string(++made);
            }())) {
    namespace fs = std::filesystem;
    const fs::path sample = QX_INSTALL_DIR;
    const fs::path game = root_ / "games" / "tolmar";
    // An earlier process with the same pid may have left a folder of this name, and creating links
    // over existing entries would throw.
    fs::remove_all(root_);
    fs::create_directories(User());
    // "games" must not be linked: the game folder made next would then be created inside the
    // sample through that link.
    LinkEntries(sample, root_, {"games", "user"});
    LinkEntries(sample / "games" / "tolmar", game, {"tolmar", "log", "fupantmp", "log.ostrallog"});
    // A copy, since the resolved path of a linked program would lie in the sample's folder.
    fs::copy_file(sample / "games" / "tolmar" / "tolmar", game / "tolmar");
    fs::create_directories(game / "log");
    fs::create_directories(game / "fupantmp");
}

// remove_all deletes symbolic links without following them, so the sample installation stays
// whole.
OwnInstall::~OwnInstall() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

// Counts pixels where some channel is more than 8 levels apart: 100 against 108 passes, 100
// against 109 counts. Different sizes give -1, so a caller testing for 0 sees them as unequal.
// Both bitmaps must have 24 bits a pixel.
int DifferingPixels(FIBITMAP* a, FIBITMAP* b) {
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    if (w != static_cast<int>(FreeImage_GetWidth(b)) || h != static_cast<int>(FreeImage_GetHeight(b))) return -1;
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(a, y);
        const BYTE* q = FreeImage_GetScanLine(b, y);
        for (int x = 0; x < 3 * w; x += 3)
            if (std::abs(p[x] - q[x]) > 8 || std::abs(p[x + 1] - q[x + 1]) > 8 || std::abs(p[x + 2] - q[x + 2]) > 8) ++n;
    }
    return n;
}

// Room 101 here must stay the one LineForGameServer names, as the peer's account is set up with
// it.
bool StartGamePeer(GamePeer& peer, uint32_t seed, std::function<int64_t()> clock) {
    return StartGamePeerInRoom(peer, seed, 1, 101, std::move(clock));
}

std::string LineForGameServer(uint16_t port) {
    return LineForRoom(port, 101, 11, "\u91d1\u5e01\u573a", "\u65b0\u624b\u573a");
}

namespace {

std::string SessionGoldenPath(const std::string& name) { return std::string(QX_TEST_DATA_DIR) + "/" + name; }

int DifferingFromSessionGolden(FIBITMAP* shot, const std::string& name) {
    toolkit::test::GoldenTolerance t;
    t.levels = 2;
    return toolkit::test::CompareWithGolden(shot, SessionGoldenPath(name), t);
}

}  // namespace

// When goldens are being updated the shot becomes the new picture and nothing is compared.
void ExpectSessionGolden(FIBITMAP* shot, const std::string& name) {
    if (toolkit::test::UpdatingGolden()) {
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, SessionGoldenPath(name).c_str(), 0));
        return;
    }
    EXPECT_EQ(DifferingFromSessionGolden(shot, name), 0) << name;
}

// The peer starts first because its port goes into the game's launch line. A failed ASSERT leaves
// only this function, so the caller has to check for fatal failures before using `wx` and `wy`,
// which are set only once the window is found.
void OpenDealtTable(GamePeer& peer, TolmarSession& s, uint32_t seed, int restX, int restY, int* wx, int* wy) {
    ASSERT_TRUE(StartGamePeer(peer, seed));
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineForGameServer(peer.Port()))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    *wx = table->x;
    *wy = table->y;
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(*wx + restX), std::to_string(*wy + restY)}), 0);
    ASSERT_TRUE(peer.WaitFor(true, 8, 1, 3, 30000)) << "no deal";
}

// Records no test failure, so it can serve as the predicate of a wait. While goldens are updated
// it accepts any shot, which ends such a wait at its first look.
bool MatchesSessionGolden(FIBITMAP* shot, const std::string& name) {
    return toolkit::test::UpdatingGolden() || DifferingFromSessionGolden(shot, name) == 0;
}

void KeepSessionShot(FIBITMAP* shot, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QX_BIN_DIR).parent_path() / "shots";
    std::filesystem::create_directories(dir);
    FreeImage_Save(FIF_PNG, shot, (dir / name).string().c_str(), 0);
}

// Finds the peer's next question to the own seat (first body byte 0) at or after entry `from`, or
// the round's end at the third (8,8). Passing `ask.next` back as `from` goes on behind the entry
// found: a match at entry 12 gives 13.
bool NextOwnAsk(const GamePeer& peer, size_t from, OwnAsk& ask, int boundMs) {
    return peer.WaitLog([&](const std::vector<GamePeerEntry>& log) {
        // The predicate is given the whole log each time and scans again from `from`, so the count
        // has to start over with it.
        int left = 0;
        for (size_t i = from; i < log.size(); ++i) {
            const GamePeerEntry& e = log[i];
            if (!e.sent || e.big != 8) continue;
            // The count rises only on (8,8) entries, as the && stops before it for others. The
            // first two fall through and match no question.
            if (e.small == 8 && ++left == 3) {
                ask = {8, 0, i + 1, true};
                return true;
            }
            const bool asks = e.small == 2 || e.small == 5 || e.small == 11 || e.small == 12;
            if (asks && !e.body.empty() && e.body[0] == 0) {
                // Only a (8,5) carries a mode, in its second byte; for the other questions, or a
                // body too short, it is 0.
                ask = {e.small, e.small == 5 && e.body.size() > 1 ? static_cast<int>(e.body[1]) : 0, i + 1, false};
                return true;
            }
        }
        return false;
    }, boundMs);
}

// Counts from entry `from` on, so a caller can tell a new message from earlier ones of the same
// pair. A `from` past the end gives 0.
size_t SentByClient(const std::vector<GamePeerEntry>& log, size_t from, int big, int small) {
    size_t n = 0;
    for (size_t i = from; i < log.size(); ++i) n += !log[i].sent && log[i].big == big && log[i].small == small;
    return n;
}

// User id, token, nickname and room must agree with what LineForRoom writes, since the game
// presents itself with that line. The options are all set before the peer starts.
bool StartGamePeerInRoom(GamePeer& peer, uint32_t seed, int roomType, uint32_t roomId, std::function<int64_t()> clock) {
    GameTableOptions o;
    o.seed = seed;
    o.roomType = roomType;
    o.userId = 42;
    o.nickname = "player1";
    o.firstCaller = 0;
    o.dealMs = 5000;
    peer.SetOptions(o);
    peer.SetAcceptCode(7);
    peer.SetAccount(42, "tok3n", roomId);
    // Without a clock the peer's time stands still at 0, short of the 5000 ms set for the deal; a
    // test that needs the time to pass hands in its own clock.
    peer.SetClock(clock ? std::move(clock) : [] { return int64_t{0}; });
    return peer.Start();
}

std::string LineForRoom(uint16_t port, uint32_t roomId, int relationId, const std::string& category, const std::string& room) {
    return "127.0.0.1-" + std::to_string(port) + "-" + std::to_string(roomId) + "-tok3n-42-50000-wendrel-%PORT%-" + category + "-" +
           room + "-player1-" + std::to_string(relationId);
}

}  // namespace qxtest
