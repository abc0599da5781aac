// A small client of the engine library: opens a window (GTK, or headless without a display),
// loads libQuillonEx.so by file name, starts the engine on the window with the installation's
// packs and fonts, and runs a 25 ms frame loop: the card table of the game client (three seats,
// a deal played once at start, then the own hand fanned with two cards put up and the bottom
// cards), a screen text, and the game cursor. Closes on Esc, on the window's close button, or
// after --frames N frames (40 without a display, and never before the deal has ended unless
// --scripted). --shot
// FILE saves the last shown frame as PNG. --window NAME shows that toolkit window of the demo
// alone (DemoWindows.cpp lists them); --clock MS runs on a fixed clock starting at MS, 25 ms a
// frame; --session takes commands on standard input and draws a frame only when asked
// (SessionChannel.h), so that a test can drive the window with real input. The default screen
// has a window switcher (DemoSwitcher.h) that brings each named window to the front.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/exports/QuillonExports.h"
#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/system/Folders.h"
#include "platform/system/Library.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/GtkTesting.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "tools/engine-demo/SessionChannel.h"

#ifdef QX_DEMO_TOOLKIT
#include "tools/engine-demo/DemoSwitcher.h"
#include "tools/engine-demo/DemoWindow.h"
#include "tools/engine-demo/ToolkitDemoPanel.h"
#endif

namespace gfx = platform::gfx;
namespace win = platform::window;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
bool g_quit = false;
#ifdef QX_DEMO_TOOLKIT
DemoWindow* g_demoWindow = nullptr;  // the named window, or the chat window beside the panel
DemoSwitcher* g_switcher = nullptr;  // the default screen's window switcher
#endif

win::LRESULT DemoProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_CLOSE || (msg == win::WM_KEYDOWN && wParam == win::VK_ESCAPE)) {
        g_quit = true;
        return 0;
    }
#ifdef QX_DEMO_TOOLKIT
    if (g_switcher && g_switcher->OnMessage(msg, wParam, lParam)) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    if (ToolkitDemoPanel* panel = ActiveToolkitDemoPanel()) panel->OnMessage(msg, wParam, lParam);
    if (g_demoWindow) g_demoWindow->OnMessage(msg, wParam, lParam);
#endif
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// The engine's functions, bound by name.
struct Engine {
    void* library = nullptr;
    decltype(&QL_BeginInitializeEx) beginInitialize = nullptr;
    decltype(&QL_AddSource2FilePath) addSource = nullptr;
    decltype(&QL_SetCursorTag) setCursorTag = nullptr;
    decltype(&QL_EndInitialize) endInitialize = nullptr;
    decltype(&QL_SetCursorType) setCursorType = nullptr;
    decltype(&QL_CreateMyFontEx) createFont = nullptr;
    decltype(&QL_AddScreenText) addScreenText = nullptr;
    decltype(&QL_LockScreen) lockScreen = nullptr;
    decltype(&QL_BeginRender) beginRender = nullptr;
    decltype(&QL_EndRender) endRender = nullptr;
    decltype(&QL_GetEngineTime) engineTime = nullptr;
    decltype(&QL_EndEngine) endEngine = nullptr;
    decltype(&QL_Card_SetDeskType) setDeskType = nullptr;
    decltype(&QL_Card_CreateDeskSeat) createSeat = nullptr;
    decltype(&QL_Card_SetDeskSeatPos) setSeatPos = nullptr;
    decltype(&QL_Card_SetDeskSeatHoldCardStyle) setHoldStyle = nullptr;
    decltype(&QL_Card_SetDeskSeatShowPos) setSeatShowPos = nullptr;
    decltype(&QL_Card_SetDeskShowPos) setDeskShowPos = nullptr;
    decltype(&QL_Card_SetDeskSeatCard) setSeatCard = nullptr;
    decltype(&QL_Card_BeginDealCard) beginDeal = nullptr;
    decltype(&QL_Card_GetGameStatus) gameStatus = nullptr;
    decltype(&QL_Card_PutUpCard) putUp = nullptr;

    template <class F>
    bool Bind(F& function, const char* name) {
        function = reinterpret_cast<F>(platform::sys::LibraryFunction(library, name));
        if (!function) std::fprintf(stderr, "libQuillonEx.so has no %s\n", name);
        return function != nullptr;
    }

    bool Load(const std::string& programFolder) {
        library = platform::sys::OpenLibrary("libQuillonEx.so", programFolder);
        if (!library) {
            std::fprintf(stderr, "cannot load libQuillonEx.so: %s\n", platform::sys::LibraryError().c_str());
            return false;
        }
        return Bind(beginInitialize, "QL_BeginInitializeEx") && Bind(addSource, "QL_AddSource2FilePath") &&
               Bind(setCursorTag, "QL_SetCursorTag") && Bind(endInitialize, "QL_EndInitialize") &&
               Bind(setCursorType, "QL_SetCursorType") && Bind(createFont, "QL_CreateMyFontEx") &&
               Bind(addScreenText, "QL_AddScreenText") && Bind(lockScreen, "QL_LockScreen") && Bind(beginRender, "QL_BeginRender") &&
               Bind(endRender, "QL_EndRender") && Bind(engineTime, "QL_GetEngineTime") && Bind(endEngine, "QL_EndEngine") &&
               Bind(setDeskType, "QL_Card_SetDeskType") && Bind(createSeat, "QL_Card_CreateDeskSeat") &&
               Bind(setSeatPos, "QL_Card_SetDeskSeatPos") && Bind(setHoldStyle, "QL_Card_SetDeskSeatHoldCardStyle") &&
               Bind(setSeatShowPos, "QL_Card_SetDeskSeatShowPos") && Bind(setDeskShowPos, "QL_Card_SetDeskShowPos") &&
               Bind(setSeatCard, "QL_Card_SetDeskSeatCard") && Bind(beginDeal, "QL_Card_BeginDealCard") &&
               Bind(gameStatus, "QL_Card_GetGameStatus") && Bind(putUp, "QL_Card_PutUpCard");
    }
};

// The game client's card table: its desk layout, a sorted hand of 17 for the own seat, piles of
// 17 for the other two, and the deal of 17 of 54 over 5000 ms.
void SetUpCardTable(const Engine& engine) {
    engine.setDeskType(1);
    const float anchors[3][2] = {{560, 660}, {940, 296}, {84, 296}};
    const float shows[3][2] = {{480, 480}, {660, 370}, {320, 370}};
    for (int32_t seat = 0; seat < 3; ++seat) {
        engine.createSeat(seat);
        engine.setSeatPos(seat, anchors[seat]);
        engine.setHoldStyle(seat, seat == 0 ? 1 : 3, seat == 0 ? -1 : 0);
        engine.setSeatShowPos(seat, shows[seat], 10);
    }
    const float desk[2] = {512, 170};
    engine.setDeskShowPos(desk);
    const uint8_t hand[17][2] = {{16, 18}, {8, 15}, {4, 15}, {8, 14}, {2, 14}, {4, 13}, {1, 12}, {8, 11}, {2, 11},
                                 {4, 10},  {1, 9},  {8, 8},  {2, 7},  {4, 6},  {1, 5},  {8, 4},  {2, 3}};
    uint8_t own[35] = {17};
    for (int i = 0; i < 17; ++i) {
        own[1 + 2 * i] = hand[i][0];
        own[2 + 2 * i] = hand[i][1];
    }
    engine.setSeatCard(0, own);
    for (int32_t seat : {1, 2}) {
        uint8_t pile[35] = {17};
        engine.setSeatCard(seat, pile);
    }
    engine.beginDeal(17, 54, 5000);
}

bool SaveShownFrame(win::HWND hwnd, const char* path) {
    win::Frame frame;
    return win::ReadBackFrame(hwnd, &frame) && SessionChannel::SaveFramePng(frame, path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string programFolder = platform::sys::ProgramFolder();
    std::string installDir = programFolder + "/../install";
    std::string logDir;  // the engine's work folder (its logs); the installation when not named
    long frames = -1;
    const char* shot = nullptr;
    bool scripted = false;  // a fixed clock and mouse script for the toolkit's window
    std::string windowName;
    std::optional<uint32_t> fixedClock;
    bool session = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--install") && i + 1 < argc) {
            installDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--logs") && i + 1 < argc) {
            logDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) {
            shot = argv[++i];
        } else if (!std::strcmp(argv[i], "--scripted")) {
            scripted = true;
        } else if (!std::strcmp(argv[i], "--window") && i + 1 < argc) {
            windowName = argv[++i];
        } else if (!std::strcmp(argv[i], "--clock") && i + 1 < argc) {
            fixedClock = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--session")) {
            session = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--install DIR] [--logs DIR] [--frames N] [--shot FILE.png] [--scripted] [--window NAME]"
                         " [--clock MS] [--session]\n",
                         argv[0]);
            return 2;
        }
    }

    Engine engine;
    if (!engine.Load(programFolder)) return 1;

    win::CreateParams cp;
    cp.title = u"Quillon \u5f15\u64ce";  // "engine"
    cp.width = kWidth;
    cp.height = kHeight;
    cp.proc = DemoProc;
    win::HWND hwnd = win::CreateWindow(cp);
    if (!hwnd) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    const bool headless = win::ActiveBackend() == win::BackendKind::Headless;
    if (frames < 0) frames = headless ? 40 : 0;  // 0: until closed
    std::printf("installation: %s\nwindow: %s\n", installDir.c_str(), headless ? "headless (no display)" : "GTK");
    win::ShowWindow(hwnd, win::SW_SHOW);

    // Start: the device on the window, the packs, the cursor and the second stage.
    const std::string workDir = (logDir.empty() ? installDir : logDir) + "/";
    auto* device = static_cast<gfx::IDevice*>(engine.beginInitialize(hwnd, 1, kWidth, kHeight, workDir.c_str()));
    if (!device) {
        std::fprintf(stderr, "the engine did not start\n");
        engine.endEngine();
        win::DestroyWindow(hwnd);
        return 1;
    }
    for (const char* pack : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"})
        engine.addSource((installDir + "/data/" + pack).c_str(), 0, 0, 0, 0);
    engine.setCursorTag("normal", 4, 1);
    engine.endInitialize();
    engine.setCursorType(1);
    const bool hasFont = engine.createFont((installDir + "/fonts/simsun.ttc").c_str(), "demo", 24, 24) == 1;
    if (hasFont) {
        const std::string text = platform::text::Utf8ToGbk("Quillon \xe5\xbc\x95\xe6\x93\x8e \xe8\xbf\x90\xe8\xa1\x8c\xe4\xb8\xad");
        engine.addScreenText("demo", text.c_str(), 0xFFFFE080u, 2);
    } else {
        std::fprintf(stderr, "no font in %s/fonts: no screen text\n", installDir.c_str());
    }
    if (headless) win::SendMessage(hwnd, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(kWidth / 2, kHeight / 2));
    SetUpCardTable(engine);
#ifdef QX_DEMO_TOOLKIT
    // A named window alone; else the panel, with the chat window beside it unless scripted.
    ToolkitDemoPanel toolkitPanel;
    std::unique_ptr<DemoWindow> demoWindow;
    std::unique_ptr<DemoSwitcher> switcher;
    if (!windowName.empty()) {
        demoWindow = MakeDemoWindow(windowName);
        if (!demoWindow) {
            std::fprintf(stderr, "no demo window named %s\n", windowName.c_str());
            toolkitPanel.Stop();
            engine.endEngine();
            win::DestroyWindow(hwnd);
            return 2;
        }
        if (!demoWindow->Start(device, hwnd, installDir, false)) demoWindow.reset();
    } else if (toolkitPanel.Start(device, hwnd, installDir, scripted) && !scripted) {
        demoWindow = MakeDemoWindow("chat");
        if (demoWindow && !demoWindow->Start(device, hwnd, installDir, true)) demoWindow.reset();
        switcher = std::make_unique<DemoSwitcher>(device, hwnd, installDir, demoWindow.get());
    }
    g_demoWindow = demoWindow.get();
    g_switcher = switcher.get();
#else
    if (!windowName.empty() || session) {
        std::fprintf(stderr, "this demo was built without the toolkit: no --window or --session\n");
        return 2;
    }
#endif
    std::unique_ptr<platform::sys::TestClock> clock;
    if (fixedClock) clock = std::make_unique<platform::sys::TestClock>(*fixedClock);

    long drawn = 0;
    bool dealt = false;
    long dealtAt = 0;
    auto drawFrame = [&] {
        engine.beginRender();
#ifdef QX_DEMO_TOOLKIT
        if (!switcher || !switcher->Front()) {
            toolkitPanel.Frame(drawn);
            if (demoWindow) demoWindow->Frame(drawn);
        }
        if (switcher) switcher->Frame(drawn);
#endif
        engine.endRender();
        if (!dealt && engine.gameStatus() == 4) {
            dealt = true;
            dealtAt = drawn;
            const uint8_t picked[3] = {2, 4, 9};
            engine.putUp(0, picked, 0);
        }
        ++drawn;
    };
#ifdef QX_DEMO_TOOLKIT
    if (session) {
        // Frames only when asked: what a frame shows depends on the commands alone.
        SessionChannel channel;
        drawFrame();
        win::POINT origin{0, 0};
        win::ClientToScreen(hwnd, &origin);
        SessionChannel::Answer("ready " + std::to_string(origin.x) + " " + std::to_string(origin.y));
        // Display input sent so far taken in and handled, messages posted while handling others
        // (characters of a committed text) too; `held`: also a motion GTK holds for the
        // window's next frame.
        const auto takeInput = [](bool held) {
            win::gtktest::SyncDisplay();
            // A loaded machine may take longer than a frame's time to run the clocks; the wait
            // ends as soon as they ran.
            if (held) win::gtktest::DeliverHeldEvents(5000);
            for (int pass = 0; pass < 16 && win::PumpMessages() > 0; ++pass) {
            }
        };
        while (!g_quit && win::IsWindow(hwnd)) {
            // Display events are taken in as they come (a key typed through a keyboard mapping
            // made for it is read while that mapping stands).
            win::WaitMessage(5);
            win::PumpMessages();
            const std::optional<std::string> command = channel.Take(0);
            if (!command) continue;
            if (*command == "sync") {
                takeInput(false);
                drawFrame();
                if (clock) clock->Advance(25);
                // What the batch asked of the display server (the clipboard taken by a copy) is
                // done before the answer.
                win::gtktest::SyncDisplay();
                SessionChannel::Answer("handled " + std::to_string(drawn) + "\t" +
                                       (switcher     ? switcher->State()
                                        : demoWindow ? demoWindow->State()
                                                     : std::string()));
            } else if (*command == "settle") {
                // No frame drawn: the next "sync" draws the one that shows the input.
                takeInput(true);
                SessionChannel::Answer("settled");
            } else if (command->rfind("shot ", 0) == 0) {
                SessionChannel::Answer(SaveShownFrame(hwnd, command->c_str() + 5) ? "shot saved" : "shot failed");
            } else if (*command == "quit") {
                SessionChannel::Answer("bye");
                break;
            } else {
                SessionChannel::Answer("error " + *command);
            }
        }
        frames = drawn;
    }
#endif
    const uint32_t started = platform::sys::timeGetTime();
    // Without a display the loop goes on until the dealt table has shown for half a second (at
    // most 10 s); a scripted run stops after its frames, whatever the deal has reached.
    auto showingDealt = [&] { return dealt && drawn - dealtAt >= 20; };
    while (!session && !g_quit &&
           (frames == 0 || drawn < frames ||
            (!scripted && !showingDealt() && platform::sys::timeGetTime() - started < 10000))) {
        const uint32_t frameStart = platform::sys::timeGetTime();
        win::PumpMessages();
        if (g_quit || !win::IsWindow(hwnd)) break;
        drawFrame();
        // Under a fixed clock the wait moves that clock: 25 ms a frame.
        while (platform::sys::timeGetTime() - frameStart < 25) platform::sys::Sleep(1);
    }
    std::printf("frames drawn: %ld in %.0f ms of engine time\n", drawn, engine.engineTime());
    if (shot) std::printf("screenshot %s: %s\n", shot, SaveShownFrame(hwnd, shot) ? "saved" : "failed");
#ifdef QX_DEMO_TOOLKIT
    g_demoWindow = nullptr;
    g_switcher = nullptr;
    if (switcher) switcher->Stop();  // the windows it built, before the panel
    if (demoWindow) demoWindow->Stop();  // before the panel: a shared toolkit goes with the panel
    toolkitPanel.Stop();
#endif
    engine.endEngine();
    if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    return 0;
}
