// A toolkit on a CPU device without the engine: glyph functions with fixed metrics stand in for
// the engine's, so layouts can be checked to the pixel.
//   Fake metrics for font key <face><size>: a double-byte character is `size` wide, "i" and "l"
//   size / 4, every other single-byte character size / 2; height size + 2 (+1 underlined);
//   ascent `size`; the rim adds 2 to the width and 4 to the height (and 2 to the ascent). Faces
//   other than the four point-font faces measure a whole string 1 pixel narrower per character
//   pair (kerning). Rendered text is a solid block in the text colour.
#pragma once

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "toolkit/core/UI_clsInit.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit::test {

struct RenderCall {
    std::string key;   // GBK
    std::string text;  // GBK
    uint32_t colour;
    int32_t style;
    bool rim;
    bool monochrome;
    uint32_t rimColour;
};

struct FakeGlyphs {
    std::set<std::string> keys;  // registered font keys (GBK)
    std::vector<RenderCall> renders;
    int sizeCalls = 0;
    // Copies asked for a bitmap larger than the locked texture level holds (the fake copies only
    // what fits, as the engine does).
    int oversizedCopies = 0;
};
FakeGlyphs& Glyphs();
// Installs the fake engine functions and forgets earlier calls.
void InstallFakeGlyphs();
// Registers a font key (UTF-8 face + size).
void RegisterFont(const std::string& faceUtf8, int size);

// A toolkit started on a fresh CPU device of 320 x 240 with the fake glyphs and no window.
class ToolkitFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The back buffer pixel as 0x00RRGGBB.
    uint32_t Pixel(int x, int y);
    void ClearBackBuffer(uint32_t colour);

public:
    // A 32-bit bitmap filled with one ARGB colour (the caller frees it).
    static FIBITMAP* SolidBitmap(int w, int h, uint32_t argb);
    // The ARGB pixel of a 32-bit bitmap, (x, y) from the top-left.
    static uint32_t BitmapPixel(FIBITMAP* bitmap, int x, int y);
    static void SetBitmapPixel(FIBITMAP* bitmap, int x, int y, uint32_t argb);

protected:

    platform::gfx::RefPtr<platform::gfx::IDevice> device;
    UI_clsInit init;
    std::string fontFile;
};

std::string TestDataDir();

}  // namespace toolkit::test
