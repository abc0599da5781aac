// qx-skinpaint DIR: writes DIR/GameSkin.xml (the skin document, GBK in Base64), DIR/gameskin.png
// (its bitmap), DIR/star.png (a 16-frame animation sheet) and DIR/minigame.act (the arrow-key
// mini game's image pack).
#include <FreeImage.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/skinpaint/GameSkin.h"
#include "tools/skinpaint/MiniGameArt.h"

namespace {

// Copies the canvas into a 32-bit bitmap and saves it as PNG. FreeImage keeps its rows bottom-up,
// so canvas row y goes to scanline height - 1 - y: with a height of 10, row 0 lands on scanline 9.
// Without the flip the picture would come out upside down.
bool SavePng(const qx::skinpaint::Canvas& c, const std::string& path) {
    FIBITMAP* b = FreeImage_Allocate(c.Width(), c.Height(), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!b) return false;
    const auto px = c.Pixels();
    for (int y = 0; y < c.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, c.Height() - 1 - y));
        // Each pixel is moved as one 32-bit word with no channel swap, so the canvas must already
        // hold its channels in the order FreeImage uses in memory.
        for (int x = 0; x < c.Width(); ++x) row[x] = px[static_cast<size_t>(y) * c.Width() + x];
    }
    const bool ok = FreeImage_Save(FIF_PNG, b, path.c_str(), 0);
    FreeImage_Unload(b);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const auto skin = qx::skinpaint::PaintGameSkin();
    std::ofstream doc(dir + "/GameSkin.xml", std::ios::binary);
    doc << qx::uiwriter::SkinFile(skin.spec);
    // A failed open leaves the stream in its failed state, so testing doc after the write covers
    // both steps. The tests stop at the first failure, and files written before it stay in the
    // folder.
    if (!doc || !SavePng(skin.bitmap, dir + "/gameskin.png") ||
        !SavePng(qx::skinpaint::PaintStarSheet(16), dir + "/star.png")) {
        std::fprintf(stderr, "cannot write the game skin into %s\n", dir.c_str());
        return 1;
    }
    const auto pack = qx::uiwriter::WriteActPack(qx::skinpaint::PaintMiniGamePack());
    std::ofstream act(dir + "/minigame.act", std::ios::binary);
    act.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!act) {
        std::fprintf(stderr, "cannot write the game skin into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
