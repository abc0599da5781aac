/*
 * Sets up a 2D render queue on a headless window for each test, and gives the tests a way to draw
 * frames and check their pixels. SetUp builds from the bottom up, as the device needs the window
 * and the queue needs the device and a clock reading. Frame draws through the queue, and Pixel
 * then reads the result from the back buffer.
 */
#include "tests/engine/screen/ScreenFixture.h"

#include <cstring>

#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace quillon::test {

namespace gfx = platform::gfx;
namespace win = platform::window;

void ScreenFixture::SetUp() {
    timer = std::make_unique<HighResTimer>();
    window = qxtest::HeadlessClientWindow(1024, 768);
    device = std::make_unique<RenderDevice>(window, 1, 1024.0f, 768.0f);
    ASSERT_TRUE(device->HasDevice());
    device->SetViewCentre(Vector3(512, -384, 0));
    HighResTimer* t = timer.get();
    queue = std::make_unique<RenderQueue2D>(device.get(), [t] { return t->NowMs(); });
}

void ScreenFixture::TearDown() {
    // The queue goes first because it was given raw pointers to the device and, through its clock
    // function, to the timer.
    queue.reset();
    device.reset();
    if (window) win::DestroyWindow(window);
}

void ScreenFixture::Frame() {
    Gfx()->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
    queue->RenderLower(true);
    queue->RenderUpper(true);
}

uint32_t ScreenFixture::Pixel(int x, int y) {
    gfx::RefPtr<gfx::ISurface> bb;
    Gfx()->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
    gfx::LockedRect r;
    uint32_t v = 0;
    if (bb && gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
        // Rows are pitch bytes apart, which may exceed width x 4, so pixel (3, 2) lies at 2 x
        // pitch + 12.
        std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
        bb->UnlockRect();
    }
    // A failed lock leaves v at 0, which reads the same as black.
    return v & 0x00FFFFFFu;
}

gfx::RefPtr<gfx::ITexture> ScreenFixture::SolidTexture(uint32_t w, uint32_t h, uint32_t argb) {
    gfx::RefPtr<gfx::ITexture> t;
    EXPECT_TRUE(gfx::Succeeded(Gfx()->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t.put())));
    gfx::LockedRect r;
    if (t && gfx::Succeeded(t->LockRect(0, &r, nullptr, 0))) {
        for (uint32_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (uint32_t x = 0; x < w; ++x) row[x] = argb;
        }
        t->UnlockRect(0);
    }
    return t;
}

}  // namespace quillon::test
