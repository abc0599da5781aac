// A small program on the platform layers: opens a window (GTK, or headless without a display),
// draws animated, alpha-blended cards through the CPU device and the sprite helper, and shows the
// version and hall server of the installation folder in its caption. Closes on Esc, on the
// window's close button, or after --frames N frames. --shot FILE saves the last frame as PNG.
#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hall/common/clsIniFile.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "platform/system/Clock.h"
#include "platform/system/Folders.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Messages.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Present.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowProc.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;
namespace win = platform::window;

namespace {

// Window and back buffer both take this size, so a presented frame needs no scaling. The hand and
// table positions are derived from it too, while the floating cards use fixed pixel offsets.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Shared because DemoProc cannot reach main's locals: DemoProc sets it, and the frame loop tests
// it once per pass, so a frame already under way is still finished.
bool g_quit = false;

// A 64 x 88 card face: white rounded rectangle with a border and a red diamond.
gfx::RefPtr<gfx::ITexture> MakeCardTexture(gfx::IDevice* device) {
    gfx::RefPtr<gfx::ITexture> tex;
    // On failure the factory returns an empty pointer, which main checks before it draws.
    if (device->CreateTexture(64, 88, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, tex.put()) != gfx::kOk)
        return {};
    gfx::LockedRect lr;
    if (tex->LockRect(0, &lr, nullptr, 0) != gfx::kOk) return {};
    for (int y = 0; y < 88; ++y) {
        // Rows are stepped by the pitch in bytes, since it may be larger than 64 * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch);
        for (int x = 0; x < 64; ++x) {
            // Rounded corners of radius 6.
            int cx = x < 6 ? 6 : x > 57 ? 57 : x, cy = y < 6 ? 6 : y > 81 ? 81 : y;
            // The offset to the nearest corner centre is zero except in the four 6-pixel corner
            // squares. Pixel (0,0) gives (-6,-6), and 72 > 36 leaves it transparent; (2,2) gives
            // 32, which is inside the card but above 16, so it becomes border.
            int dx = x - cx, dy = y - cy;
            uint32_t c = 0;
            if (dx * dx + dy * dy <= 36) {
                bool border = x < 2 || x > 61 || y < 2 || y > 85 || dx * dx + dy * dy > 16;
                // The diamond is centred on (32,44) and reaches 17 pixels sideways (17 * 3 = 51)
                // and 26 up and down (26 * 2 = 52).
                bool diamond = std::abs(x - 32) * 3 + std::abs(y - 44) * 2 < 54;
                c = border ? 0xFF303030u : diamond ? 0xFFD02020u : 0xFFFFFFF0u;
            }
            row[x] = c;
        }
    }
    tex->UnlockRect(0);
    return tex;
}

// A vertical green gradient for the table.
gfx::RefPtr<gfx::ITexture> MakeTableTexture(gfx::IDevice* device) {
    gfx::RefPtr<gfx::ITexture> tex;
    if (device->CreateTexture(256, 256, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, tex.put()) != gfx::kOk)
        return {};
    gfx::LockedRect lr;
    if (tex->LockRect(0, &lr, nullptr, 0) != gfx::kOk) return {};
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch);
        for (int x = 0; x < 256; ++x) {
            // Adds a faint checkerboard of 8-pixel squares to the gradient: (8,0) gives 76, (8,8)
            // gives 72. The largest value is 70 + 63 + 6 = 139, so green never spills into the red
            // bits.
            uint32_t g = 70 + y / 4 + ((x ^ y) & 8 ? 6 : 0);
            row[x] = 0xFF000000u | (20u << 16) | (g << 8) | 40u;
        }
    }
    tex->UnlockRect(0);
    return tex;
}

// Converts the 32-bit frame to a 24-bit bitmap, dropping alpha, and returns false if allocation or
// writing fails.
bool SavePng(const gfx::PresentFrame& frame, const char* path) {
    FIBITMAP* bmp = FreeImage_Allocate(frame.width, frame.height, 24);
    if (!bmp) return false;
    for (uint32_t y = 0; y < frame.height; ++y) {
        // FreeImage stores scanlines bottom-up, so the frame's top row goes to the last scanline;
        // without the flip the picture would be upside down.
        BYTE* dst = FreeImage_GetScanLine(bmp, frame.height - 1 - y);
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const char*>(frame.pixels) + y * frame.pitch);
        for (uint32_t x = 0; x < frame.width; ++x) {
            // The FI_RGBA constants give the byte order FreeImage uses on this platform.
            dst[3 * x + FI_RGBA_RED] = (src[x] >> 16) & 0xFF;
            dst[3 * x + FI_RGBA_GREEN] = (src[x] >> 8) & 0xFF;
            dst[3 * x + FI_RGBA_BLUE] = src[x] & 0xFF;
        }
    }
    bool ok = FreeImage_Save(FIF_PNG, bmp, path, 0);
    FreeImage_Unload(bmp);
    return ok;
}

// Closing only raises the flag here; main destroys the window itself, after it has released the
// device.
win::LRESULT DemoProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_CLOSE || (msg == win::WM_KEYDOWN && wParam == win::VK_ESCAPE)) {
        g_quit = true;
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    std::string installDir = platform::sys::ProgramFolder();
    long frames = -1;
    const char* shot = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the i + 1 test and ends in the usage
        // message with exit code 2.
        if (!std::strcmp(argv[i], "--install") && i + 1 < argc) installDir = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--install DIR] [--frames N] [--shot FILE.png]\n", argv[0]);
            return 2;
        }
    }

    clsIniFile ini;
    // One reader serves both files, so the version has to be read before the name is switched to
    // setting.ini.
    ini.SetINIFileName(platform::text::FromUtf8(installDir) + u"/ver.ini");
    std::u16string version = ini.GetIniKey(u"ver", u"ver");
    ini.SetINIFileName(platform::text::FromUtf8(installDir) + u"/setting.ini");
    std::u16string server = ini.GetIniKey(u"server", u"ip1");
    std::u16string title = u"Quillon " + (version.empty() ? u"(no ver.ini)" : version) +
                           u" \u2014 \u5927\u5385 " + (server.empty() ? u"(default)" : server);
    std::printf("installation: %s\nversion: %s\nhall server: %s\n", installDir.c_str(),
                platform::text::ToUtf8(version).c_str(), platform::text::ToUtf8(server).c_str());

    win::CreateParams cp;
    cp.title = title;
    cp.width = kWidth;
    cp.height = kHeight;
    cp.proc = DemoProc;
    win::HWND hwnd = win::CreateWindow(cp);
    if (!hwnd) {
        std::fprintf(stderr, "cannot create the window\n");
        return 1;
    }
    bool headless = win::ActiveBackend() == win::BackendKind::Headless;
    // Only a negative count picks the default. An explicit --frames 0 runs until closed, even when
    // headless.
    if (frames < 0) frames = headless ? 40 : 0;  // 0: until closed
    std::printf("window: %s\n", headless ? "headless (no display)" : "GTK");
    win::ShowWindow(hwnd, win::SW_SHOW);

    gfx::PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.deviceWindow = hwnd;
    gfx::RefPtr<gfx::IDevice> device;
    if (gfx::CreateDevice(hwnd, 0, &pp, device.put()) != gfx::kOk) {
        std::fprintf(stderr, "cannot create the device\n");
        return 1;
    }
    gfx::PresentFrame last;
    device->SetPresentCallback([&](const gfx::PresentFrame& f) {
        win::FrameView view{static_cast<int>(f.width), static_cast<int>(f.height), f.pitch, f.pixels};
        win::PresentFrame(hwnd, view);
        // Copies the frame's description with its pixel pointer, not the pixels, for the
        // screenshot after the loop.
        last = f;
    });
    gfx::RefPtr<gfx::ISprite> sprite;
    gfx::CreateSprite(device.get(), sprite.put());
    auto card = MakeCardTexture(device.get());
    auto table = MakeTableTexture(device.get());
    if (!sprite || !card || !table) {
        std::fprintf(stderr, "cannot create the drawing resources\n");
        return 1;
    }

    uint32_t start = platform::sys::timeGetTime();
    long drawn = 0;
    while (!g_quit && (frames == 0 || drawn < frames)) {
        uint32_t frameStart = platform::sys::timeGetTime();
        win::PumpMessages();
        // Handling messages can destroy the window, so it is checked before anything is drawn.
        if (!win::IsWindow(hwnd)) break;
        float t = (frameStart - start) / 1000.0f;
        // Headless runs are not paced, so time advances 25 ms per frame, matching the windowed
        // pace; the picture then depends on the frame number, not on machine speed.
        if (headless) t = drawn * 0.025f;

        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        sprite->Begin();
        // Stretches the 256 x 256 texture by 4 and 3 to fill 1024 x 768.
        gfx::Vector2 tableScale{kWidth / 256.0f, kHeight / 256.0f};
        sprite->Draw(table.get(), nullptr, &tableScale, nullptr, 0, nullptr, 0xFFFFFFFFu);
        // Seventeen cards fanned out like a hand, swaying slowly.
        for (int i = 0; i < 17; ++i) {
            // The angle runs from -0.56 to 0.56 radians, with card 8 upright at rest, and the
            // whole hand sways by up to 0.05.
            float a = (i - 8) * 0.07f + 0.05f * std::sin(t);
            // The pivot lies 212 pixels below the 88-pixel card, so turning spreads the cards
            // along an arc.
            gfx::Vector2 centre{32, 300};
            gfx::Vector2 pos{kWidth / 2.0f - 32, 380.0f};
            sprite->Draw(card.get(), nullptr, nullptr, &centre, a, &pos, 0xFFFFFFFFu);
        }
        // Three translucent cards floating over the table.
        for (int i = 0; i < 3; ++i) {
            // Using i as a phase keeps the three cards from moving in step.
            gfx::Vector2 pos{200.0f + 300 * i + 40 * std::sin(t + i), 120.0f + 30 * std::cos(t * 1.3f + i)};
            gfx::Vector2 scale{1.5f, 1.5f};
            // The alpha byte 0xA0 gives about 63% opacity.
            sprite->Draw(card.get(), nullptr, &scale, nullptr, 0, &pos, 0xA0FFFFFFu);
        }
        sprite->End();
        device->EndScene();
        device->Present(nullptr, nullptr, 0, nullptr);
        ++drawn;
        while (!headless && platform::sys::timeGetTime() - frameStart < 25) platform::sys::Sleep(1);
    }
    std::printf("frames drawn: %ld\n", drawn);
    if (shot && last.pixels) std::printf("screenshot %s: %s\n", shot, SavePng(last, shot) ? "saved" : "failed");
    // Sprite and textures came from the device, so they are released before it, and the window it
    // presents to goes last.
    sprite.reset();
    card.reset();
    table.reset();
    device.reset();
    if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    return 0;
}
