/*
 * Builds the surroundings a control test starts from and runs single UI passes for it. SetUp
 * starts the base fixture first, then the clock and the mouse host, and loads the skin "ctl" from
 * XML written out of a spec, together with a bitmap painted cell by cell. The pieces' rectangles
 * and the cell colours share one grid of 8 pixels, so a test can tell from a pixel which piece was
 * drawn; moving a rectangle changes the colours that tests expect. TearDown lets go in the reverse
 * order.
 */
#include "tests/toolkit/controls/ControlsFixture.h"

#include "platform/text/TextCodec.h"
#include "tools/uiwriter/SkinWriter.h"

namespace toolkit::test {

namespace {

using qx::uiwriter::SkinElementSpec;
using qx::uiwriter::SkinPiece;
using qx::uiwriter::SkinSectionSpec;
using qx::uiwriter::SkinSpec;

FIBITMAP* CellBitmap() {
    FIBITMAP* b = FreeImage_Allocate(128, 64, 32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, 63 - y))[x] = CellColour(x / 8, y / 8);
    return b;
}

SkinElementSpec Nine(const std::string& name, int row) {
    SkinElementSpec e{name, {}, {}, ""};
    // Pieces are named from 1, row by row: j = 5 gives piece "6" at x 16, one cell below the top
    // row.
    for (int j = 0; j < 9; ++j) e.pieces.push_back({std::to_string(j + 1), (j % 3) * 8, row * 8 + (j / 3) * 8, 8, 8});
    return e;
}

SkinElementSpec States(const std::string& name, int y, int w, int h, std::vector<int> slots) {
    SkinElementSpec e{name, {}, {}, ""};
    for (int s : slots) e.pieces.push_back({std::to_string(s), s * 16, y, w, h});
    return e;
}

}  // namespace

void ControlsFixture::SetUp() {
    ToolkitFixture::SetUp();
    clock = std::make_unique<platform::sys::TestClock>(1000);
    mouse = std::make_unique<MouseHost>();
    for (int size : {9, 10, 11, 12, 16}) RegisterFont("宋体", size);
    SkinSpec spec;
    SkinElementSpec button{"Btn", {}, {"255,255,255", "160,160,160", "255,230,150", "255,255,210"}, ""};
    for (int s = 0; s < 4; ++s) button.pieces.push_back({std::to_string(s), 32 + 16 * s, 0, 16, 8});
    SkinElementSpec thumb{"Thumb", {{"0", 64, 32, 12, 20}, {"2", 80, 32, 12, 20}, {"3", 96, 32, 12, 20}}, {}, ""};
    SkinElementSpec slot{"Slot", {{"0", 112, 32, 12, 12}}, {}, ""};
    spec.sections = {
        {"Forms", {Nine("Frame", 0)}, ""},
        {"Buttons", {button, States("Up", 32, 12, 12, {0, 1, 2, 3}), States("Down", 48, 12, 12, {0, 1, 2, 3}), thumb, slot}, ""},
        {"ScrollBars", {}, ""},
        {"ToolTips", {}, ""},
        {"ProgressBars", {{"Fill", {{"1", 0, 24, 40, 8}}, {}, ""}}, ""},
        {"ComBoxs", {}, ""},
        {"Others", {Nine("Panel", 5), {"Strip", {{"1", 24, 40, 8, 8}, {"2", 32, 40, 8, 8}, {"3", 40, 40, 8, 8}}, {}, ""}}, ""},
    };
    init.LoadSkinEx(u"ctl", platform::text::FromUtf8(qx::uiwriter::SkinXml(spec)), CellBitmap());
}

void ControlsFixture::TearDown() {
    mouse.reset();
    clock.reset();
    ToolkitFixture::TearDown();
}

void ControlsFixture::Frame(const std::function<void(const MouseInput&)>& draw) {
    init.BeginRender();
    draw(mouse->Poll());
    init.EndRender();
    // The click flags must last until the draw is over, so the pass ends here and not before.
    mouse->EndPass();
}

TextureRef ControlsFixture::Texture(FIBITMAP* bitmap) {
    int32_t w = 0, h = 0;
    TextureRef t = init.Handle2Texture(bitmap, &w, &h);
    FreeImage_Unload(bitmap);
    return t;
}

}  // namespace toolkit::test
