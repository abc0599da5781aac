// Start-up, the UI pass, device loss and the window procedure.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/Messages.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit::test {
namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

// Checks the toolkit from start-up to unload: font registration, the render states set and put
// back around a UI pass, the sprite across device loss, the log, and the window procedure it puts
// in front of a window's own. The fixture has already started the toolkit, so a test that needs
// other start-up arguments calls Unload, then any setting such as SetUILog, then InitDX. Results
// are read from the shared UI() state, the fake glyphs and the list of messages that got through.
// Keys gives the registrations expected for one face: its GBK name followed by each of thirteen
// sizes.
std::set<std::string> Keys(const std::string& faceUtf8) {
    std::set<std::string> keys;
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36})
        keys.insert(platform::text::Utf8ToGbk(faceUtf8) + std::to_string(s));
    return keys;
}

using InitTest = ToolkitFixture;

TEST_F(InitTest, EmptyFontNameRegistersThirteenSongSizesAndCreateFontAddsAnotherFace) {
    EXPECT_EQ(Glyphs().keys, Keys("宋体"));
    init.CreateFont(fontFile, u"雅黑");
    std::set<std::string> both = Keys("宋体");
    // The new face must join the first, not replace it: 13 + 13 keys.
    for (const auto& k : Keys("雅黑")) both.insert(k);
    EXPECT_EQ(Glyphs().keys, both);
}

TEST_F(InitTest, BeginAndEndRenderSetTheUiStates) {
    auto& ui = UI();
    // Offset and wheel get values other than 0, so that their clearing by the end of the pass can
    // be seen.
    init.SetUIPosOffset(5, 6);
    ui.WheelPending = kTrue;
    ui.WheelY = 12;
    init.BeginRender();
    struct RS {
        gfx::RenderState state;
        uint32_t value;
    };
    for (RS rs : {RS{gfx::RenderState::AlphaBlendEnable, 1}, RS{gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha},
                  RS{gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha},
                  RS{gfx::RenderState::ShadeMode, gfx::ShadeMode::Gouraud}}) {
        uint32_t v = 0;
        device->GetRenderState(rs.state, &v);
        EXPECT_EQ(v, rs.value) << static_cast<int>(rs.state);
    }
    struct TS {
        gfx::TextureStageState state;
        uint32_t value;
    };
    for (TS ts : {TS{gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Texture},
                  TS{gfx::TextureStageState::AlphaArg2, gfx::TextureArg::Diffuse},
                  TS{gfx::TextureStageState::AlphaOp, gfx::TextureOp::Modulate},
                  TS{gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture},
                  TS{gfx::TextureStageState::ColorArg2, gfx::TextureArg::Diffuse},
                  TS{gfx::TextureStageState::ColorOp, gfx::TextureOp::Modulate}}) {
        uint32_t v = 0;
        device->GetTextureStageState(0, ts.state, &v);
        EXPECT_EQ(v, ts.value) << static_cast<int>(ts.state);
    }
    uint32_t fvf = 0;
    // In the Direct3D 8 manner a vertex format code is set and read through the vertex shader
    // call.
    device->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, 0x1C4u);
    init.EndRender();
    // Starts at 1 so that a read which writes nothing cannot pass for blending switched off.
    uint32_t blend = 1, src = 0, dest = 0;
    device->GetRenderState(gfx::RenderState::AlphaBlendEnable, &blend);
    device->GetRenderState(gfx::RenderState::SrcBlend, &src);
    device->GetRenderState(gfx::RenderState::DestBlend, &dest);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(src, gfx::Blend::One);
    EXPECT_EQ(dest, gfx::Blend::Zero);
    EXPECT_EQ(ui.WheelPending, kFalse);
    EXPECT_EQ(ui.WheelY, 0);
    EXPECT_EQ(ui.UIOffsetX, 0);
    EXPECT_EQ(ui.UIOffsetY, 0);
}

TEST_F(InitTest, LostDeviceStopsSpriteDrawingUntilResetAndReCreateObjMakesANewSprite) {
    auto& ui = UI();
    TextureRef texture;
    // A managed texture outlives a device reset, so the same one can be drawn before and after
    // without being filled again.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture.put()), gfx::kOk);
    gfx::LockedRect locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch))[x] = 0xFFFF0000u;
    texture->UnlockRect(0);

    ClearBackBuffer(0);
    init.OnLostDevice();
    // Between loss and reset the draw call must return without touching the back buffer; the same
    // call after the reset paints the pixel.
    DrawSprite(texture.get(), 0, 0, 4, 4, 10, 10);
    EXPECT_EQ(Pixel(11, 11), 0u);
    init.OnResetDevice();
    DrawSprite(texture.get(), 0, 0, 4, 4, 10, 10);
    EXPECT_EQ(Pixel(11, 11), 0xFF0000u);

    gfx::ISprite* before = ui.Sprite.get();
    ui.Sprite->AddRef();  // keep the old object alive so that its address cannot be reused
    init.ReCreateObj();
    EXPECT_NE(ui.Sprite.get(), before);
    ASSERT_TRUE(ui.Sprite);
    // Gives back the extra reference taken above, now that the addresses have been compared.
    before->Release();
    init.QL_ReleaseObj();
    EXPECT_FALSE(ui.Sprite);
    init.OnLostDevice();  // nothing to do without a sprite
    init.OnResetDevice();
}

TEST_F(InitTest, SetUIScaleTakesZeroAsOne) {
    struct Case {
        float x, y, wantX, wantY;
    };
    // Each axis is treated alone: (0.5, 0) keeps 0.5 for x and takes 1 for y.
    for (Case c : {Case{0, 0, 1, 1}, Case{0.5f, 0, 0.5f, 1}, Case{2, 3, 2, 3}}) {
        init.SetUIScale(c.x, c.y);
        EXPECT_EQ(UI().UIScaleX, c.wantX);
        EXPECT_EQ(UI().UIScaleY, c.wantY);
    }
}

TEST_F(InitTest, AnUnwritableLogFolderDoesNotStopStartUp) {
    init.Unload();
    // Forgets the fonts of the fixture's start, so the keys found below can only come from the
    // second one.
    Glyphs().keys.clear();
    // Must come before InitDX, which opens the log.
    init.SetUILog(kTrue);
    init.InitDX(device.get(), 0, fontFile, u"", "/nonexistent-folder/deeper");
    EXPECT_TRUE(UI().Sprite);
    EXPECT_EQ(Glyphs().keys, Keys("宋体"));
    EXPECT_EQ(UI().UILogFile, nullptr);
}

TEST_F(InitTest, TheLogStartsWithItsInitLineAndTexturesAreCountedWhileItIsOn) {
    init.Unload();
    const std::string folder = ::testing::TempDir();
    init.SetUILog(kTrue);
    init.InitDX(device.get(), 0, fontFile, u"", folder);
    std::ifstream log(folder + "/UI.log");
    std::string first;
    // The toolkit still has the log open here, so the line has to reach the file without waiting
    // for the log to be closed.
    std::getline(log, first);
    EXPECT_EQ(first.rfind("UI Init Now ", 0), 0u) << first;
    FIBITMAP* b = SolidBitmap(8, 4, 0xFF00FF00u);
    int32_t w = 0, h = 0;
    TextureRef t = init.Handle2Texture(b, &w, &h);
    FreeImage_Unload(b);
    // 8 by 4 pixels of 4 bytes each, 128 in all. SubTextureBytes takes the same amount off again
    // while the texture itself is still alive.
    EXPECT_EQ(UI().TextureBytes, 8 * 4 * 4);
    SubTextureBytes(t.get());
    EXPECT_EQ(UI().TextureBytes, 0);
}

TEST_F(InitTest, AMissingFontFileIsShownAndStartUpGoesOn) {
    init.Unload();
    // Clears earlier boxes, so that exactly one can be counted after the failed font load.
    win::headless::TakeMessageBoxes();
    init.InitDX(device.get(), 0, "/nonexistent/msyh.ttf", u"", "");
    const auto boxes = win::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"字体文件未找到！路径-/nonexistent/msyh.ttf");
    EXPECT_TRUE(UI().Sprite);
}

// The window procedure on a headless window whose own procedure records what reaches it.
class WindowProcTest : public ToolkitFixture {
protected:
    // The window has to exist before InitDX gets its handle, so the toolkit is unloaded and
    // started a second time with it. From then on its own procedure runs first, and the one given
    // here records only what is passed on.
    void SetUp() override {
        ToolkitFixture::SetUp();
        win::SelectBackend(win::BackendKind::Headless);
        win::CreateParams cp;
        cp.width = 400;
        cp.height = 300;
        cp.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
            seen.push_back(m);
            return win::DefWindowProc(h, m, w, l);
        };
        hwnd = win::CreateWindow(cp);
        ASSERT_NE(hwnd, 0);
        init.Unload();
        init.InitDX(device.get(), hwnd, fontFile, u"", "");
    }
    // The toolkit goes first, so the window still exists when its former procedure is given back.
    // The window's procedure writes to a member of this object, so the window is destroyed before
    // the object ends.
    void TearDown() override {
        ToolkitFixture::TearDown();
        win::DestroyWindow(hwnd);
    }
    // Counts one kind of message, because the list may also hold those sent while the window was
    // created.
    int Seen(win::UINT m) { return static_cast<int>(std::count(seen.begin(), seen.end(), m)); }

    win::HWND hwnd = 0;
    std::vector<win::UINT> seen;
};

TEST_F(WindowProcTest, EnterAndEscKeyUpsWithoutTheirKeyDownAreSwallowed) {
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 27, 0);
    EXPECT_EQ(Seen(win::WM_KEYUP), 0);
    win::SendMessage(hwnd, win::WM_KEYDOWN, 13, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    EXPECT_EQ(Seen(win::WM_KEYUP), 1);
    // Another key-up clears both flags: a later Enter key-up is swallowed again.
    win::SendMessage(hwnd, win::WM_KEYUP, 65, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    // Two got through: the Enter that followed its key-down and the unrelated key 65.
    EXPECT_EQ(Seen(win::WM_KEYUP), 2);
    EXPECT_EQ(Seen(win::WM_KEYDOWN), 1);
}

TEST_F(WindowProcTest, AStrayKeyUpAfterALegitimateOneIsSwallowed) {
    // Enter down, up, up: one key-up reaches the window; the same for Esc, and a let-through
    // Esc key-up also ends a pending Enter.
    win::SendMessage(hwnd, win::WM_KEYDOWN, 13, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    EXPECT_EQ(Seen(win::WM_KEYUP), 1);
    win::SendMessage(hwnd, win::WM_KEYDOWN, 27, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 27, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 27, 0);
    EXPECT_EQ(Seen(win::WM_KEYUP), 2);
    win::SendMessage(hwnd, win::WM_KEYDOWN, 13, 0);
    win::SendMessage(hwnd, win::WM_KEYDOWN, 27, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 27, 0);
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    // Of the last pair only the Esc key-up is added to the count. It cleared both flags, so the
    // Enter key-up after it was swallowed although its key-down had been seen.
    EXPECT_EQ(Seen(win::WM_KEYUP), 3);
    EXPECT_EQ(UI().EnterDown, kFalse);
    EXPECT_EQ(UI().EscDown, kFalse);
}

TEST_F(WindowProcTest, TheSecondWheelMessageOfAFrameWinsAndTheWheelIsNotForwarded) {
    // Wheel messages carry screen positions, so the window's origin is added here and has to be
    // taken off again for WheelX and WheelY to read 30 and 40.
    win::POINT origin{0, 0};
    win::ClientToScreen(hwnd, &origin);
    auto wheel = [&](int16_t delta, int16_t keys, int x, int y) {
        // The delta sits in the high word and the keys in the low one. Going through uint16_t
        // keeps the sign of -120 from spreading into the bits above the high word.
        const win::WPARAM w = static_cast<win::WPARAM>(static_cast<uint16_t>(delta)) << 16 | static_cast<uint16_t>(keys);
        const win::LPARAM l = static_cast<win::LPARAM>(static_cast<uint16_t>(origin.y + y)) << 16 |
                              static_cast<uint16_t>(origin.x + x);
        return win::SendMessage(hwnd, win::WM_MOUSEWHEEL, w, l);
    };
    EXPECT_EQ(wheel(120, 0, 10, 20), 0);
    EXPECT_EQ(wheel(-120, 8, 30, 40), 0);
    EXPECT_EQ(Seen(win::WM_MOUSEWHEEL), 0);
    EXPECT_EQ(init.bMouseWheel(), kTrue);
    // The later delta was -120, so true goes with a negative delta.
    EXPECT_EQ(init.bWheelWay(), kTrue);
    EXPECT_EQ(UI().WheelX, 30);
    EXPECT_EQ(UI().WheelY, 40);
    EXPECT_EQ(UI().WheelKeys, 8);
    // Even an empty pass uses up the wheel, so a message acts in one frame only.
    init.BeginRender();
    init.EndRender();
    EXPECT_EQ(init.bMouseWheel(), kFalse);
    EXPECT_EQ(UI().WheelY, 0);
}

TEST_F(WindowProcTest, TrackingLimitsComeFromRestrictForm) {
    win::MINMAXINFO info{};
    info.ptMaxTrackSize = {7, 7};
    win::SendMessage(hwnd, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 7);  // no limits: left as they were
    init.RestrictForm(hwnd, 300, 200, 0, 600);
    win::SendMessage(hwnd, win::WM_GETMINMAXINFO, 0, reinterpret_cast<win::LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 200);
    // The maximum width was given as 0, which stands for the screen's width, while the other three
    // limits are taken as given.
    EXPECT_EQ(info.ptMaxTrackSize.x, win::GetSystemMetrics(win::SM_CXSCREEN));
    EXPECT_EQ(info.ptMaxTrackSize.y, 600);
    EXPECT_EQ(Seen(win::WM_GETMINMAXINFO), 0);
}

TEST_F(WindowProcTest, UnloadGivesTheWindowItsFormerProcedureBack) {
    init.Unload();
    // The toolkit would swallow this Enter key-up for want of a key-down, so its arrival shows
    // that the toolkit's procedure is gone.
    win::SendMessage(hwnd, win::WM_KEYUP, 13, 0);
    EXPECT_EQ(Seen(win::WM_KEYUP), 1);
}

}  // namespace
}  // namespace toolkit::test
