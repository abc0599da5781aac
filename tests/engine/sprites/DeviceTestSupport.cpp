/*
 * Gives device tests a headless window, a render device on it and access to single pixels. SetUp
 * selects the backend before a test makes any window. The device must then exist before
 * SolidTexture or Pixel is called, since both dereference it. Messages that reach a window's own
 * procedure collect in `seen`, shared by all windows of the fixture.
 */
#include "tests/engine/sprites/DeviceTestSupport.h"

#include <cstring>

#include "platform/window/Backend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace quillon::test {

namespace gfx = platform::gfx;
namespace win = platform::window;

void DeviceFixture::SetUp() { win::SelectBackend(win::BackendKind::Headless); }

void DeviceFixture::TearDown() {
    // The device goes first, while the window it was opened on still exists.
    device.reset();
    for (win::HWND h : windows) win::DestroyWindow(h);
}

win::HWND DeviceFixture::MakeWindow(int width, int height) {
    win::CreateParams p;
    p.title = u"client";
    p.width = width;
    p.height = height;
    p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        seen.push_back({m, w, l});
        return win::DefWindowProc(h, m, w, l);
    };
    win::HWND h = win::CreateWindow(p);
    windows.push_back(h);
    return h;
}

void DeviceFixture::OpenDevice() {
    device = std::make_unique<RenderDevice>(MakeWindow(1024, 768), 1, 1024.0f, 768.0f);
    ASSERT_TRUE(device->HasDevice());
    device->SetViewCentre(Vector3(512, -384, 0));
}

gfx::RefPtr<gfx::ITexture> DeviceFixture::SolidTexture(uint32_t w, uint32_t h, uint32_t argb) {
    gfx::RefPtr<gfx::ITexture> t;
    EXPECT_TRUE(gfx::Succeeded(
        device->GetDevice()->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t.put())));
    gfx::LockedRect r;
    if (t && gfx::Succeeded(t->LockRect(0, &r, nullptr, 0))) {
        for (uint32_t y = 0; y < h; ++y) {
            // The pitch is in bytes and can exceed w * 4, so each row is located through it.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (uint32_t x = 0; x < w; ++x) row[x] = argb;
        }
        t->UnlockRect(0);
    }
    return t;
}

uint32_t DeviceFixture::Pixel(int x, int y) {
    gfx::RefPtr<gfx::ISurface> bb;
    device->GetDevice()->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
    gfx::LockedRect r;
    uint32_t v = 0;
    if (bb && gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
        std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
        bb->UnlockRect();
    }
    // Drops the top byte so callers compare plain RGB; a failed lock yields 0, the same as black.
    return v & 0x00FFFFFFu;
}

}  // namespace quillon::test
