// One engine frame (QL_BeginRender + QL_EndRender) at 1024x768 on a headless window: with nothing
// to draw, and with the drawn cursor and a screen text over the closed screen-lock bars.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/exports/QuillonExports.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace {

namespace win = platform::window;

// Starts the engine on a headless window, optionally dresses the screen, and times begin/end
// render pairs. Setup and teardown sit in one object's constructor and destructor, so both fall
// outside the timed loop. A failed start leaves the device null, which the runner checks before
// rendering.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct EngineOnWindow {
    win::HWND hwnd = 0;
    void* device = nullptr;

    explicit EngineOnWindow(bool cursorAndText) {
        win::SelectBackend(win::BackendKind::Headless);
        win::CreateParams cp;
        cp.width = kWidth;
        cp.height = kHeight;
        cp.style.remote = false;
        hwnd = win::CreateWindow(cp);
        win::ShowWindow(hwnd, win::SW_SHOW);
        const std::string install = QX_INSTALL_DIR;
        device = QL_BeginInitializeEx(hwnd, 1, kWidth, kHeight, (install + "/").c_str());
        if (!device) return;
        // The packs are registered between the begin and end of initialisation, and a failed begin
        // has already returned by then.
        for (const char* pack : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"})
            QL_AddSource2FilePath((install + "/data/" + pack).c_str(), 0, 0, 0, 0);
        QL_SetCursorTag("normal", 4, 1);
        QL_EndInitialize();
        if (cursorAndText) {
            QL_SetCursorType(1);
            // Puts the pointer at the window's centre, (512, 384), through the ordinary message
            // path.
            win::SendMessage(hwnd, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(kWidth / 2, kHeight / 2));
            // Without the font neither the lock nor the text is set up, and the benchmark then
            // runs with the cursor alone. The name "bench" given here is the one the screen text
            // uses.
            if (QL_CreateMyFontEx((install + "/fonts/simsun.ttc").c_str(), "bench", 24, 24) == 1) {
                QL_LockScreen(0xFF302818u, 2);
                const std::string text = platform::text::ToGbk(u"Quillon \u5f15\u64ce \u8fd0\u884c\u4e2d");
                QL_AddScreenText("bench", text.c_str(), 0xFFFFE080u, 2);
            }
            for (int i = 0; i < 40; ++i) {  // let the bars close
                QL_BeginRender();
                QL_EndRender();
            }
        }
    }
    ~EngineOnWindow() {
        // The engine was started on this window, so it is ended before the window is destroyed;
        // this also runs after a failed start.
        QL_EndEngine();
        if (hwnd) win::DestroyWindow(hwnd);
    }
};

// The library may call this several times while choosing an iteration count, and each call starts
// and ends its own engine.
void RunFrames(benchmark::State& state, bool cursorAndText) {
    EngineOnWindow engine(cursorAndText);
    if (!engine.device) {
        state.SkipWithError("the engine did not start (sample installation missing?)");
        return;
    }
    for (auto _ : state) {
        QL_BeginRender();
        QL_EndRender();
    }
}

void BM_EmptyEngineFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameWithCursorAndScreenText(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithCursorAndScreenText)->Unit(benchmark::kMicrosecond);

}  // namespace
