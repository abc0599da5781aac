/*
 * Tests run the toolkit against glyph functions whose results follow from simple arithmetic. The
 * fixture installs these functions, creates a device and starts the toolkit on it; from then on
 * the toolkit's font calls land in the fakes, which record them in g_glyphs for the test to
 * inspect. Measuring and drawing share Measure, so a text's bitmap has exactly the size reported
 * for it. TearDown puts the process-wide toolkit state back, because it outlives each fixture.
 */
#include "tests/toolkit/support/ToolkitTestSupport.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/LockedSpans.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "tests/toolkit/support/BackBufferPixel.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {

namespace gfx = platform::gfx;

namespace {

// The engine functions take no context argument, so their record has to be reachable from file
// scope.
FakeGlyphs g_glyphs;

// The size is the run of digits at the end: "Arial12" gives "Arial" and 12. A key without such
// digits is refused.
bool SplitKey(const std::string& key, std::string* face, int* size) {
    size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
    if (digits == key.size()) return false;
    *face = key.substr(0, digits);
    *size = std::stoi(key.substr(digits));
    return true;
}

// Keys hold GBK bytes, so the face is decoded before it is compared. The faces listed here are
// exempt from the kerning in Measure.
bool NamedFace(const std::string& gbkFace) {
    const std::u16string f = platform::text::FromGbk(gbkFace);
    return f == u"\u5b8b\u4f53" || f == u"\u65b0\u5b8b\u4f53" || f == u"\u6977\u4f53" || f == u"\u96b6\u4e66";
}

// Width and height of a GBK text; false for an unknown key.
bool Measure(const char* key, const char* text, int32_t style, bool rim, int32_t* w, int32_t* h, int32_t* ascent) {
    std::string face;
    int size = 0;
    // On failure the outputs stay untouched, which is why FakeCharSize zeroes them itself. A
    // well-formed key still fails until it has been registered.
    if (!key || !text || !*text || !g_glyphs.keys.count(key) || !SplitKey(key, &face, &size)) return false;
    std::string t = text;
    if (t == " ") t = "h";
    int32_t width = 0, chars = 0;
    for (size_t i = 0; i < t.size(); ++i, ++chars) {
        const auto c = static_cast<unsigned char>(t[i]);
        // A lead byte and its follower make one character; a lead byte that ends the text counts
        // as a single-byte one.
        if (c >= 0x81 && i + 1 < t.size()) {
            width += size;
            ++i;
        } else if (c == 'i' || c == 'l') {
            width += size / 4;
        } else {
            width += size / 2;
        }
    }
    // At size 12, "Hi" in a kerned face is 6 + 3 - 1 = 8 wide; with a rim it becomes 10 wide, 18
    // high, with an ascent of 14.
    if (!NamedFace(face) && chars > 1) width -= chars - 1;
    *w = width + (rim ? 2 : 0);
    *h = size + 2 + ((style & 8) ? 1 : 0) + (rim ? 4 : 0);
    *ascent = size + (rim ? 2 : 0);
    return true;
}

// The font file is never opened: a path that is not empty is enough to register the key.
int32_t FakeCreateFont(const char* path, const char* key, int32_t, int32_t) {
    if (!path || !*path || !key || !*key) return 0;
    g_glyphs.keys.insert(key);
    return 1;
}

int32_t FakeCharSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style, uint8_t rim,
                     int32_t) {
    // Counted before measuring, so failed requests are included.
    ++g_glyphs.sizeCalls;
    int32_t ascent = 0;
    if (!Measure(key, text, style, rim != 0, width, height, &ascent)) {
        *width = 0;
        *height = 0;
        return 0;
    }
    return ascent;
}

void* FakeCharImage(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t rim, uint8_t mono,
                    uint32_t rimColour) {
    int32_t w = 0, h = 0, ascent = 0;
    if (!Measure(key, text, style, rim != 0, &w, &h, &ascent)) return nullptr;
    // Only texts that could be measured are recorded, with the colour as passed in.
    g_glyphs.renders.push_back({key, text, colour, style, rim != 0, mono != 0, rimColour});
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bitmap, y));
        // The block is opaque whatever alpha the colour had; the rim adds to the size but is not
        // drawn in its own colour.
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (colour & 0xFFFFFFu);
    }
    return bitmap;
}

int32_t FakeGenerateTexture(void* bitmap, int32_t pitch, void* destination) {
    auto* b = static_cast<FIBITMAP*>(bitmap);
    if (!b || !destination || pitch <= 0 || FreeImage_GetBPP(b) != 32) return 0;
    const size_t h = FreeImage_GetHeight(b), w = FreeImage_GetWidth(b), rowPitch = static_cast<size_t>(pitch);
    const size_t holds = gfx::LockedSpans::BytesFrom(destination);
    // The last row needs only its pixels, not a full pitch: 10 x 3 pixels at pitch 64 take 2 * 64
    // + 40 = 168 bytes.
    if (w * 4 > rowPitch || (h - 1) * rowPitch + w * 4 > holds) ++g_glyphs.oversizedCopies;
    const size_t rowBytes = std::min(w * 4, rowPitch);
    // Rows that no longer fit are dropped, and the call still returns 1, so a cut copy shows only
    // in oversizedCopies. FreeImage stores the bottom row first, hence the reversed row index.
    for (size_t y = 0; y < h && y * rowPitch + rowBytes <= holds; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + y * rowPitch,
                    FreeImage_GetScanLine(b, static_cast<int>(h - 1 - y)), rowBytes);
    return 1;
}

}  // namespace

FakeGlyphs& Glyphs() { return g_glyphs; }

void InstallFakeGlyphs() {
    // This also forgets the registered keys, so RegisterFont has to come after it.
    g_glyphs = FakeGlyphs{};
    UI_EngineFunctions f;
    f.CreateMyFontEx = FakeCreateFont;
    f.GetCharSize = FakeCharSize;
    f.GetCharFiImg = FakeCharImage;
    f.GenerateTexture = FakeGenerateTexture;
    SetEngineFunctions(f);
}

void RegisterFont(const std::string& faceUtf8, int size) {
    // The key must be built the way SplitKey takes it apart: the GBK face, then the decimal size.
    g_glyphs.keys.insert(platform::text::Utf8ToGbk(faceUtf8) + std::to_string(size));
}

std::string TestDataDir() { return QX_TEST_DATA_DIR; }

void ToolkitFixture::SetUp() {
    // Message boxes are collected, never shown: under a display a real one would wait for a click.
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    // The fakes go in before InitDX so that fonts requested during the start reach them.
    InstallFakeGlyphs();
    gfx::PresentParameters pp;
    pp.backBufferWidth = 320;
    pp.backBufferHeight = 240;
    // A failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_EQ(gfx::CreateDevice(0, 0, &pp, device.put()), gfx::kOk);
    fontFile = std::string(QX_BIN_DIR) + "/../CMakeCache.txt";  // any existing file stands for the font
    init.InitDX(device.get(), 0, fontFile, u"", "");
}

void ToolkitFixture::TearDown() {
    // Unloading comes first, while the device and the fake functions are still in place.
    init.Unload();
    auto& ui = UI();
    ui.UILogOn = 0;
    ui.TextureBytes = 0;
    ui.UIScaleX = ui.UIScaleY = 1;
    ui.Device = nullptr;
    ui.MinTrackWidth = ui.MinTrackHeight = ui.MaxTrackWidth = ui.MaxTrackHeight = 0;
    ui.EnterDown = ui.EscDown = 0;
    if (ui.UILogFile) {
        std::fclose(ui.UILogFile);
        // Cleared so that the next test does not use or close a file that is already closed.
        ui.UILogFile = nullptr;
    }
    ResetEngineFunctions();
}

uint32_t ToolkitFixture::Pixel(int x, int y) {
    return BackBufferPixel(device.get(), x, y);
}

void ToolkitFixture::ClearBackBuffer(uint32_t colour) {
    device->Clear(0, nullptr, gfx::ClearFlags::Target, colour, 1.0f, 0);
}

FIBITMAP* ToolkitFixture::SolidBitmap(int w, int h, uint32_t argb) {
    FIBITMAP* b = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, y));
        for (int x = 0; x < w; ++x) row[x] = argb;
    }
    return b;
}

uint32_t ToolkitFixture::BitmapPixel(FIBITMAP* b, int x, int y) {
    const int h = static_cast<int>(FreeImage_GetHeight(b));
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y))[x];
}

void ToolkitFixture::SetBitmapPixel(FIBITMAP* b, int x, int y, uint32_t argb) {
    // Same flip as BitmapPixel, so a pixel written here reads back at the same coordinates.
    const int h = static_cast<int>(FreeImage_GetHeight(b));
    reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, h - 1 - y))[x] = argb;
}

}  // namespace toolkit::test
