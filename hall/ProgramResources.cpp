/*
 * Looks up pictures in the compiled-in resource table and puts them on screen without touching the
 * disk. SaveFileFromRes finds the bytes, decodes them, then hands the pixels to an image control
 * or paints them as a window's background. Finding with decoding and showing are two separately
 * trapped steps, linked only by the `decoded` flag and the picture they share.
 */
#include "hall/ProgramResources.h"

#include <algorithm>
#include <cctype>

#include "hall/Mod_Game.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Controls.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

std::span<const uint8_t> FindProgramResource(int id, std::string_view type) {
    // The casts matter: std::tolower is undefined for a negative char. The first entry matching
    // both id and type wins.
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (size_t i = 0; i < kProgramResourceCount; ++i) {
        const ProgramResource& r = kProgramResources[i];
        if (r.id == id && same(r.type, type)) return {reinterpret_cast<const uint8_t*>(r.bytes), r.size};
    }
    return {};
}

namespace Mod_Function {
namespace {

namespace win = platform::window;

void ResourceStep(const std::function<void()>& f) { platform::sys::Trap("SaveFileFromRes", "Mod_Function", f); }

// The picture as a window's background: drawn from the top-left corner, cut to the client
// area (what lies beyond it is not shown), white where the picture does not reach.
void PresentBackground(win::HWND window, const platform::gfx::Image& picture) {
    win::RECT client;
    win::GetClientRect(window, &client);
    // At least 1 × 1, so a window without client area still gets a non-empty buffer.
    const int w = std::max(client.Width(), 1), h = std::max(client.Height(), 1);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFF);
    for (int y = 0; y < h && y < static_cast<int>(picture.height); ++y)
        for (int x = 0; x < w && x < static_cast<int>(picture.width); ++x)
            pixels[static_cast<size_t>(y) * w + x] = picture.At(x, y) & 0xFFFFFF;
    win::FrameView view;
    view.width = w;
    view.height = h;
    // Bytes per row, at four bytes a pixel. The view only points into `pixels`, which is freed on
    // return.
    view.pitch = w * 4;
    view.pixels = pixels.data();
    win::PresentFrame(window, view);
}

}  // namespace

int32_t SaveFileFromRes(int id, const std::u16string& type, win::HWND control) {
    std::string typeText;
    // A character outside ASCII becomes '?', so the lookup and the picture's name work on plain
    // ASCII.
    for (char16_t c : type) typeText += static_cast<char>(c < 0x80 ? c : '?');
    // The compiled-in bytes are decoded in memory: no file is written anywhere.
    platform::gfx::Image picture;
    bool decoded = false;
    ResourceStep([&] {
        const std::span<const uint8_t> bytes = FindProgramResource(id, typeText);
        if (bytes.empty()) throw platform::sys::VbError(326, "Resource with identifier '" + std::to_string(id) + "' not found");
        if (!platform::gfx::DecodeImage(bytes.data(), bytes.size(), picture)) throw platform::sys::VbError(481, "Invalid picture");
        decoded = true;
    });
    ResourceStep([&] {
        // The first step's error does not stop this one, so the flag keeps an undecoded picture
        // off the target. An unknown id therefore raises 326 and then 53.
        if (!decoded) throw platform::sys::VbError(53, "File not found");
        if (win::IsControl(control)) {
            const std::string name = "res:" + std::to_string(id) + "." + typeText;
            win::SetImagePixels(control, name, static_cast<int>(picture.width), static_cast<int>(picture.height),
                                picture.pixels.data());
        } else if (win::IsWindow(control)) {
            PresentBackground(control, picture);
        } else {
            throw platform::sys::VbError(91, "Object variable not set");
        }
    });
    return 1;
}

}  // namespace Mod_Function
