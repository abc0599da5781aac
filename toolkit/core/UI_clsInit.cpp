/*
 * Starts, drives and stops the UI toolkit by working on the shared state that UI() returns; the
 * object itself holds only the debug overlay. InitDX fills that state, from the tables and the log
 * to the sprite, IME and fonts, so it has to run before a frame is drawn. A frame then runs from
 * BeginRender, through the controls' drawing, to EndRender, which draws the IME and the overlay,
 * ends the scene and clears the per-frame wheel and offset values. Unload takes the state down
 * again, while InitQL and UnloadQL concern the host's engine. Skin and text-size calls are passed
 * on to free functions of the toolkit.
 */
#include "toolkit/core/UI_clsInit.h"

#include <cstdio>
#include <ctime>

#include "platform/gfx/Sprite.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemMetrics.h"
#include "toolkit/controls/UI_clsIME.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_HostEngine.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsGetImg.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"
#include "toolkit/core/UI_modMouseEvents.h"

namespace toolkit {

namespace gfx = platform::gfx;
namespace txt = platform::text;

namespace {

constexpr char16_t kSong[] = u"\u5b8b\u4f53";         // 宋体
constexpr char16_t kNewSong[] = u"\u65b0\u5b8b\u4f53";  // 新宋体

// Drops the textures from index `from` on but keeps the entries, so callers reassign the table
// afterwards. Bytes are subtracted only while the log flag is on, the same condition under which
// BitmapToTexture adds them, and this must happen before the reset, while the texture can still be
// asked for its size.
void ReleaseAll(std::vector<TextureInfo>& table, size_t from) {
    for (size_t i = from; i < table.size(); ++i) {
        if (table[i].Texture && UI().UILogOn) SubTextureBytes(table[i].Texture.get());
        table[i].Texture.reset();
    }
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// UI_clsLabel; destroying the vector of unique_ptr needs the complete type.
UI_clsInit::UI_clsInit() = default;
UI_clsInit::~UI_clsInit() = default;

int16_t UI_clsInit::bMouseWheel() const { return UI().WheelPending; }
// EndRender clears WheelPending but leaves this direction as it was, so it means something only
// while bMouseWheel() is set.
int16_t UI_clsInit::bWheelWay() const { return UI().WheelTowardsUser; }

int16_t UI_clsInit::IMEVisible() const {
    const auto& ime = UI().IME;
    return ime && ime->Visible() ? kTrue : kFalse;
}

void UI_clsInit::SetIMEVisible(int16_t visible) {
    if (UI().IME) UI().IME->SetVisible(visible != 0 ? kTrue : kFalse);
}

// Has to be set before InitDX for the log file to be opened, since InitDX tests the flag once. The
// flag also switches the counting of texture bytes on and off.
void UI_clsInit::SetUILog(int16_t on) { UI().UILogOn = on; }

// Only InitEngine is required; the other bindings are skipped when absent. The resource folder is
// added before EndInitialize. The toolkit itself is not started here: the returned device still
// has to be handed to InitDX.
gfx::IDevice* UI_clsInit::InitQL(const std::string&, intptr_t hwnd) {
    const UI_HostEngineFunctions& host = HostEngine();
    if (!host.InitEngine || !host.InitEngine(hwnd, 1024, 768, 1, u"")) return nullptr;
    if (host.AddResourceFolder)
        host.AddResourceFolder(txt::FromUtf8(platform::sys::ProgramFolder() + "/data/"));
    if (host.EndInitialize) host.EndInitialize();
    return host.EngineDevice ? host.EngineDevice() : nullptr;
}

// May run again on a live toolkit: old textures, labels, skins, sprite and log file are released
// before new ones are made. A missing font file or an unwritable log is reported and the start
// goes on. The device pointer is only stored, and a null one leaves the toolkit without a sprite.
void UI_clsInit::InitDX(gfx::IDevice* device, intptr_t hwnd, const std::string& fontfile, std::u16string fntName,
                        const std::string& LogPath) {
    auto& ui = UI();
    NewFontGeneration();
    // 1. Fresh tables.
    ReleaseAll(ui.ResTable, 0);
    // Each table restarts with one blank entry at index 0, so real entries begin at 1; the loops
    // in Unload and EndRender rely on that.
    ui.ResTable.assign(1, TextureInfo{});
    ui.FaceTable.assign(1, UI_FaceRecord{});
    ui.TipResTable.assign(1, UI_TipRes{});
    ui.SpeakFaceTable.assign(1, UI_FaceRecord{});
    OverlayLabels.clear();
    OverlayLabels.resize(1);
    toolkit::UnLoadSkin();
    // 2. The log; a file that cannot be written does not stop the start.
    if (ui.UILogOn) {
        const std::string folder = LogPath.empty() ? platform::sys::ProgramFolder() : LogPath;
        const std::string path = platform::sys::NormalizeSlashes(folder + "/UI.log");
        // A second start would otherwise leak the handle of the log opened by the first one.
        if (ui.UILogFile) std::fclose(ui.UILogFile);
        ui.UILogFile = std::fopen(path.c_str(), "wb");
        if (ui.UILogFile) {
            char stamp[32];
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
            std::fprintf(ui.UILogFile, "UI Init Now %s\r\n", stamp);
            std::fflush(ui.UILogFile);
        } else {
            ReportIgnored("InitDX", "UI_clsInit", 75, "cannot write the toolkit log " + path);
        }
    }
    // 3. The font file.
    if (!platform::sys::FileExists(platform::sys::ResolvePath(fontfile)))
        platform::window::MessageBox(0, u"\u5b57\u4f53\u6587\u4ef6\u672a\u627e\u5230\uff01\u8def\u5f84-" + txt::FromUtf8(fontfile),
                                     u"", platform::window::MB_OK);
    // 4. Device and sprite.
    ui.Device = device;
    ui.D3DX = true;
    ui.Sprite.reset();
    if (device) gfx::CreateSprite(device, ui.Sprite.put());
    // 5. The window procedure.
    ui.MainWindow = hwnd;
    if (hwnd) InstallWindowProc(hwnd);
    // 6 - 8.
    ui.UIRenderFlag = kTrue;
    ui.UIScaleX = 1;
    ui.UIScaleY = 1;
    // The name becomes part of every font key, so text finds these fonts only when it asks for the
    // same name; an empty one is replaced before CreateFont uses it.
    if (fntName.empty()) fntName = kSong;
    ui.IME = std::make_unique<UI_clsIME>();
    ui.IME->Create(0, 0, 210, 220);
    ui.IME->SetVisible(kFalse);
    // 9. The fonts.
    ui.FontSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36};
    CreateFont(fontfile, fntName);
}

// Registers the font file once per entry of FontSizes, each under the key that FontKey builds and
// that measuring and drawing later look up. The generation is raised even if single registrations
// fail, but not when the engine lacks the function.
void UI_clsInit::CreateFont(const std::string& fontPath, std::u16string_view fntName) {
    const auto& engine = EngineFunctions();
    if (!engine.CreateMyFontEx) return;
    NewFontGeneration();
    const std::string path = txt::Utf8ToGbk(platform::sys::ResolvePath(fontPath));
    for (int16_t size : UI().FontSizes) {
        const std::string key = FontKey(fntName, size);
        engine.CreateMyFontEx(path.c_str(), key.c_str(), size, size);  // a failed registration is ignored
    }
}

// Builds a label on first use, then returns the same one. The index must already be within
// OverlayLabels, as nothing is checked here; the reference holds until the vector is cleared.
UI_clsLabel& UI_clsInit::OverlayLine(size_t index) {
    if (!OverlayLabels[index]) {
        auto label = std::make_unique<UI_clsLabel>();
        label->Create();
        label->SetFontName(kNewSong);
        label->SetfontSize(10);
        label->SetIsRimFont(kTrue);
        label->SetLeft(overlayX_);
        label->SetTop(overlayY_ + 20.0f * (static_cast<float>(index) - 1));
        OverlayLabels[index] = std::move(label);
    }
    return *OverlayLabels[index];
}

void UI_clsInit::InitDrawText(int32_t txtNum, float posX, float posY) {
    OverlayOn = kTrue;
    overlayX_ = posX;
    overlayY_ = posY;
    OverlayLabels.clear();
    OverlayLabels.resize(txtNum + 2 > 1 ? static_cast<size_t>(txtNum) + 2 : 1);
    for (size_t i = 1; i < OverlayLabels.size(); ++i) OverlayLine(i);
}

// An index past the end is dropped silently, a negative one is also reported. Index 0 is accepted
// but not drawn, and text put on the last line is replaced by EndRender with the texture total
// while the overlay is on.
void UI_clsInit::DrawText(int32_t index, std::u16string_view text) {
    if (index < 0 || index >= static_cast<int32_t>(OverlayLabels.size())) {
        if (index < 0) ReportIgnored("DrawText", "UI_clsInit", 9, "overlay line below 0");
        return;
    }
    OverlayLine(index).Setcaption(text);
}

void UI_clsInit::ShowDrawTextIndex(int32_t index, int16_t visible) {
    if (index < 0 || index >= static_cast<int32_t>(OverlayLabels.size())) {
        if (index < 0) ReportIgnored("ShowDrawTextIndex", "UI_clsInit", 9, "overlay line below 0");
        return;
    }
    OverlayLine(index).SetVisible(visible);
}

// Only switches drawing; the labels and their captions are kept for the next time it is turned on.
void UI_clsInit::ShowDrawText(int16_t visible) { OverlayOn = visible; }
void UI_clsInit::SetUIRenderFlag(int16_t flag) { UI().UIRenderFlag = flag; }

void UI_clsInit::LoadSkin(std::u16string_view skinName, const std::string& fileName, FIBITMAP* skinDIB) {
    ParseSkinFile(platform::sys::ResolvePath(fileName), skinName, skinDIB);
}

void UI_clsInit::LoadSkinEx(std::u16string_view skinName, std::u16string_view skinString, FIBITMAP* skinDIB) {
    ParseSkinText(skinString, skinName, skinDIB);
}

// The toolkit:: prefix matters: a plain GetSkinInfo would find this member and call itself without
// end. UnLoadSkin below has the same need.
std::vector<std::u16string> UI_clsInit::GetSkinInfo(std::u16string_view skinName, std::u16string_view controlName) {
    return toolkit::GetSkinInfo(skinName, controlName);
}

void UI_clsInit::UnLoadSkin() { toolkit::UnLoadSkin(); }

// Sets the vertex format, texture wrapping and alpha blending without opening a scene. Colour
// stages and shading are left alone, unlike in BeginRender.
void UI_clsInit::SetRenderState() {
    gfx::IDevice* d = UI().Device;
    if (!d) return;
    using RS = gfx::RenderState;
    using TS = gfx::TextureStageState;
    d->SetVertexShader(kTLVertexFVF);
    d->SetTextureStageState(0, TS::AddressU, gfx::TextureAddress::Wrap);
    d->SetTextureStageState(0, TS::AddressV, gfx::TextureAddress::Wrap);
    d->SetRenderState(RS::AlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
    d->SetTextureStageState(0, TS::AlphaArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TS::AlphaArg2, gfx::TextureArg::Diffuse);
    // The alpha used for blending is texture alpha times vertex alpha: an opaque texel under a
    // vertex alpha of 128 blends at about half strength.
    d->SetTextureStageState(0, TS::AlphaOp, gfx::TextureOp::Modulate);
}

// Opens the scene that EndRender closes, so the two must be called in pairs. The states are set
// anew each frame because EndRender puts the blending back and the host may change them in
// between. Without a device nothing happens.
void UI_clsInit::BeginRender() {
    gfx::IDevice* d = UI().Device;
    if (!d) return;
    using RS = gfx::RenderState;
    using TS = gfx::TextureStageState;
    d->BeginScene();
    d->SetVertexShader(kTLVertexFVF);
    d->SetRenderState(RS::AlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
    d->SetTextureStageState(0, TS::AlphaArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TS::AlphaArg2, gfx::TextureArg::Diffuse);
    d->SetTextureStageState(0, TS::AlphaOp, gfx::TextureOp::Modulate);
    d->SetTextureStageState(0, TS::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TS::ColorArg2, gfx::TextureArg::Diffuse);
    d->SetTextureStageState(0, TS::ColorOp, gfx::TextureOp::Modulate);
    d->SetRenderState(RS::ShadeMode, gfx::ShadeMode::Gouraud);
}

void UI_clsInit::EndRender() {
    auto& ui = UI();
    // Drawn before the overlay, so the overlay lines lie on top of the IME window.
    SharedIME().Render();
    // The overlay is drawn while the scene is still open, so that it shows on every device.
    if (OverlayOn) {
        for (size_t i = 1; i < OverlayLabels.size(); ++i) OverlayLine(i).Render();
        if (OverlayLabels.size() > 1) {
            char amount[64];
            std::snprintf(amount, sizeof amount, "%.2f", ui.TextureBytes / 1024 / 1024);
            // The caption is set after the lines were rendered, so the total on screen is the one
            // from the previous frame.
            OverlayLine(OverlayLabels.size() - 1)
                .Setcaption(u"UI\u7eb9\u7406\u5927\u5c0f\uff1a" + txt::FromUtf8(amount) + u"M");
        }
    }
    if (gfx::IDevice* d = ui.Device) {
        // Blending goes back to plain copying (source times one, target times zero) so that what
        // the host draws next does not inherit the UI's transparency.
        d->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
        d->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
        d->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::Zero);
        d->EndScene();
    }
    // Wheel input and offset last for one frame. Controls must read the wheel before this point,
    // and SetUIPosOffset has to be called again for every frame that needs a shift.
    ui.WheelPending = kFalse;
    ui.WheelY = 0;
    ui.UIOffsetX = 0;
    ui.UIOffsetY = 0;
}

void UI_clsInit::OnResetDevice() {
    if (UI().Sprite) UI().Sprite->OnResetDevice();
}

// Only the sprite is told about loss and reset; the textures created in UI_modFreeType use the
// managed pool.
void UI_clsInit::OnLostDevice() {
    if (UI().Sprite) UI().Sprite->OnLostDevice();
}

// Replaces the sprite with one made on the stored device; without a device the sprite stays empty.
void UI_clsInit::ReCreateObj() {
    auto& ui = UI();
    ui.Sprite.reset();
    if (ui.Device) gfx::CreateSprite(ui.Device, ui.Sprite.put());
}

void UI_clsInit::QL_ReleaseObj() { UI().Sprite.reset(); }

int16_t UI_clsInit::GetStringTextureWidth(std::u16string_view text, std::u16string_view fontName, int16_t fontSize) {
    // Capped before the cast, as a width of 40000 would otherwise turn into -25536 in 16 bits.
    return static_cast<int16_t>(std::min<int32_t>(GetTextWidth(text, fontName, fontSize), 32767));
}

int16_t UI_clsInit::GetStringTextureHeight(std::u16string_view text, std::u16string_view fontName, int16_t fontSize) {
    return static_cast<int16_t>(std::min<int32_t>(GetTextHeight(text, fontName, fontSize), 32767));
}

// Only stores the limits in the shared state; the window handle is not used. A maximum of 0 stands
// for the screen's size in that direction, while a minimum of 0 is stored as it is.
void UI_clsInit::RestrictForm(intptr_t, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    auto& ui = UI();
    ui.MinTrackWidth = minWidth;
    ui.MinTrackHeight = minHeight;
    ui.MaxTrackWidth = maxWidth != 0 ? maxWidth : platform::window::GetSystemMetrics(platform::window::SM_CXSCREEN);
    ui.MaxTrackHeight = maxHeight != 0 ? maxHeight : platform::window::GetSystemMetrics(platform::window::SM_CYSCREEN);
}

void UI_clsInit::UnRestrictForm(intptr_t) {}

void UI_clsInit::SetUIScale(float scaleX, float scaleY) {
    // A scale of 0 is taken as 1, separately for each axis: (0, 1.5) stores 1 and 1.5.
    UI().UIScaleX = scaleX == 0 ? 1 : scaleX;
    UI().UIScaleY = scaleY == 0 ? 1 : scaleY;
}

void UI_clsInit::SetUIPosOffset(float offsetX, float offsetY) {
    UI().UIOffsetX = offsetX;
    UI().UIOffsetY = offsetY;
}

// Releases what InitDX and the loaders put into the shared state and leaves the tables with their
// blank first entry, as after a fresh start. The null checks let it run when the pack reader or
// the IME was not created. The device pointer is not touched, and the engine is ended separately
// by UnloadQL.
void UI_clsInit::Unload() {
    auto& ui = UI();
    if (ui.PackReader) {
        ui.PackReader->Delete();
        ui.PackReader.reset();
    }
    ReleaseAll(ui.ResTable, 1);
    for (size_t i = 1; i < OverlayLabels.size(); ++i)
        if (OverlayLabels[i]) OverlayLabels[i]->Delete();
    for (auto& face : ui.SpeakFaceTable) face.Texture.reset();
    for (size_t i = 1; i < ui.TipResTable.size(); ++i) {
        // The byte count must be lowered before the texture is released, as in ReleaseAll.
        if (ui.TipResTable[i].Texture && ui.UILogOn) SubTextureBytes(ui.TipResTable[i].Texture.get());
        ui.TipResTable[i].Texture.reset();
    }
    ui.TipResTable.assign(1, UI_TipRes{});
    toolkit::UnLoadSkin();
    if (ui.IME) ui.IME->Delete();
    RemoveWindowProc();
    ui.Sprite.reset();
    ui.D3DX = false;
    ui.ResTable.assign(1, TextureInfo{});
    OverlayLabels.clear();
    OverlayLabels.resize(1);
    ui.SpeakFaceTable.assign(1, UI_FaceRecord{});
}

void UI_clsInit::UnloadQL() {
    if (HostEngine().EndEngine) HostEngine().EndEngine();
}

}  // namespace toolkit
