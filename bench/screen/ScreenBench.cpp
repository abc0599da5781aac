// One frame of the screen overlays on the CPU device (1024 x 768), in microseconds: the lower
// and upper 2D passes with nothing shown, and with the drawn game cursor and two list texts
// over a cinema-bar lock.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/cursor/GameCursor.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/screen/ScreenLocker.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;
using namespace quillon;

// Runs the overlay passes on a simulated time. The queue's clock callback captures `this`, so a
// Screen must stay at the address where it was built.
struct Screen {
    Screen() {
        win::SelectBackend(win::BackendKind::Headless);
        win::CreateParams p;
        p.title = u"bench";
        p.width = 1024;
        p.height = 768;
        p.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
        window = win::CreateWindow(p);
        device = std::make_unique<RenderDevice>(window, 1, 1024.0f, 768.0f);
        queue = std::make_unique<RenderQueue2D>(device.get(), [this] { return now; });
    }
    // The locker and cursor were built on the queue, the queue on the device and the device on the
    // window, so they go in that order. In the empty case the first two are null and their resets
    // do nothing.
    ~Screen() {
        locker.reset();
        cursor.reset();
        queue.reset();
        device.reset();
        win::DestroyWindow(window);
    }
    // Time advances by a fixed 25 per frame, so animation does not depend on the speed of the
    // machine. Clearing to black first gives each frame the same start.
    void Frame() {
        now += 25;
        device->GetDevice()->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        queue->RenderLower(true);
        queue->RenderUpper(true);
    }
    // Stands in for rendered text: one pixel in three is opaque white, the rest fully transparent.
    // If the texture cannot be made or locked, the fill is left out.
    ScreenText Text(uint32_t w, uint32_t h) {
        ScreenText t;
        device->GetDevice()->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t.texture.put());
        gfx::LockedRect r;
        if (t.texture && gfx::Succeeded(t.texture->LockRect(0, &r, nullptr, 0))) {
            for (uint32_t y = 0; y < h; ++y) {
                // The pitch counts bytes and may exceed w * 4, so the row is found on a byte
                // pointer before the cast.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
                // At (1, 2) the sum is 3 and the pixel is white; at (1, 0) it is transparent.
                for (uint32_t x = 0; x < w; ++x) row[x] = (x + y) % 3 ? 0x00000000u : 0xFFFFFFFFu;
            }
            t.texture->UnlockRect(0);
        }
        t.textureWidth = static_cast<int32_t>(w);
        t.textureHeight = static_cast<int32_t>(h);
        t.widthShare = t.heightShare = 1.0f;
        return t;
    }

    int32_t now = 1000;
    win::HWND window = 0;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderQueue2D> queue;
    std::unique_ptr<GameCursor> cursor;
    std::unique_ptr<ScreenLocker> locker;
};

void BM_EmptyOverlayPasses(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.Frame();
}
BENCHMARK(BM_EmptyOverlayPasses)->Unit(benchmark::kMicrosecond);

void BM_CursorAndScreenTexts(benchmark::State& state) {
    Screen screen;
    screen.cursor = std::make_unique<GameCursor>(*screen.queue);
    // Answers any key with the same two frames, red and green; 1024 pixels fill 32 x 32. It is set
    // before LoadAll so that it is there when the pictures are loaded.
    screen.cursor->SetPictureSource([](const ResourceKey&, CursorPicture& picture) {
        for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u}) picture.frames.push_back({32, 32, std::vector<uint32_t>(1024, c)});
        return true;
    });
    screen.cursor->AddCursorTag("normal", 4, true);
    screen.cursor->LoadAll();
    screen.cursor->SetCursorType(2);
    screen.cursor->SetPosition(400, 300);
    screen.locker = std::make_unique<ScreenLocker>(*screen.queue);
    screen.locker->Lock(ScreenLocker::BARS, 0xFF000000u);
    screen.locker->AddRenderedText(screen.Text(256, 24), ScreenLocker::LIST);
    screen.locker->AddRenderedText(screen.Text(256, 24), ScreenLocker::LIST);
    // 31 frames of 25 take `now` from 1000 to 1775 before timing starts, so the bars' movement is
    // not measured.
    for (int i = 0; i < 31; ++i) screen.Frame();  // the bars stand
    for (auto _ : state) screen.Frame();
}
BENCHMARK(BM_CursorAndScreenTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
