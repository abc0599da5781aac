#include "hall/ProgramResources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>

#include "hall/Mod_Game.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"
#include "platform/system/Folders.h"
#include "platform/window/Controls.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

std::span<const uint8_t> FindProgramResource(int id, std::string_view type) {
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

std::string& ResourceFolder() {
    static std::string folder;
    return folder;
}

void ResourceStep(const std::function<void()>& f) { platform::sys::Trap("SaveFileFromRes", "Mod_Function", f); }

// The picture file as a window's background: drawn from the top-left corner, cut to the client
// area (what lies beyond it is not shown), white where the picture does not reach.
void PresentBackground(win::HWND window, const std::string& path) {
    platform::gfx::Image picture;
    if (!platform::gfx::DecodeImageFile(path, picture))
        throw platform::sys::VbError(481, "Invalid picture");
    win::RECT client;
    win::GetClientRect(window, &client);
    const int w = std::max(client.Width(), 1), h = std::max(client.Height(), 1);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFF);
    for (int y = 0; y < h && y < static_cast<int>(picture.height); ++y)
        for (int x = 0; x < w && x < static_cast<int>(picture.width); ++x)
            pixels[static_cast<size_t>(y) * w + x] = picture.At(x, y) & 0xFFFFFF;
    win::FrameView view;
    view.width = w;
    view.height = h;
    view.pitch = w * 4;
    view.pixels = pixels.data();
    win::PresentFrame(window, view);
}

}  // namespace

void SetResourceFileFolder(std::string folder) { ResourceFolder() = std::move(folder); }

int32_t SaveFileFromRes(int id, const std::u16string& type, win::HWND control) {
    std::string typeText;
    for (char16_t c : type) typeText += static_cast<char>(c < 0x80 ? c : '?');
    static std::mt19937 random{std::random_device{}()};
    const std::string folder = !ResourceFolder().empty()       ? ResourceFolder()
                               : !Mod_Game::ProgramFolder.empty() ? Mod_Game::ProgramFolder
                                                                  : platform::sys::ProgramFolder();
    const std::string path = folder + "/" + std::to_string(platform::sys::timeGetTime()) +
                             std::to_string(std::uniform_real_distribution<double>(0, 1)(random)) + ".gif";
    bool written = false;
    ResourceStep([&] {
        const std::span<const uint8_t> bytes = FindProgramResource(id, typeText);
        if (bytes.empty()) throw platform::sys::VbError(326, "Resource with identifier '" + std::to_string(id) + "' not found");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw platform::sys::VbError(75, "Path/File access error");
        written = true;
    });
    ResourceStep([&] {
        if (!written) throw platform::sys::VbError(53, "File not found");
        if (win::IsControl(control)) {
            // The image control reads the file now; it must not be gone before that.
            platform::gfx::Image check;
            if (!platform::gfx::DecodeImageFile(path, check)) throw platform::sys::VbError(481, "Invalid picture");
            win::SetImageFile(control, path);
        } else if (win::IsWindow(control)) {
            PresentBackground(control, path);
        } else {
            throw platform::sys::VbError(91, "Object variable not set");
        }
    });
    ResourceStep([&] {
        if (written) platform::sys::DeleteFile(path);
    });
    return 1;
}

}  // namespace Mod_Function
