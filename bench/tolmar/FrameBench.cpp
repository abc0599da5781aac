// The game window's frame dragged by its right edge, headless: one pointer motion with the edge
// grabbed (the window follows the pointer, never below 1024 pixels) and the release's fit to the
// 1024 : 728 shape in the work area (goal under 1 ms a motion and fit).
#include <benchmark/benchmark.h>

#include "cardgame/Mod_EngineOper.h"
#include "cardgame/frmMain.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"

namespace {

void BM_RightEdgeDragMotionAndFit(benchmark::State& state) {
    namespace win = platform::window;
    win::SelectBackend(win::BackendKind::Headless);
    win::headless::Reset();
    win::headless::SetScreen(1920, 1080, {0, 0, 1920, 1040});
    const win::HWND h = frmMain::Handle();
    win::MoveWindow(h, 100, 100, 1024, 728);
    namespace eo = Mod_EngineOper;
    int step = 0;
    for (auto _ : state) {
        const int x = 100 + 1100 + (step++ % 200);
        win::headless::InjectMouseMove(h, x - 100, 300);
        eo::UIMouseDown = true;
        eo::bSizeRight = true;
        frmMain::MouseMove(1, 0, static_cast<float>(x - 100), 300);
        frmMain::ResizeFormat(1);
    }
    eo::UIMouseDown = false;
    eo::bSizeRight = false;
    frmMain::Unload();
}

}  // namespace

BENCHMARK(BM_RightEdgeDragMotionAndFit);
