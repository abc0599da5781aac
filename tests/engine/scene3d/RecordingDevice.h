// A device that draws through a real CPU device and writes down, as short texts, the state and
// draw calls the 3D side makes: "RS <state>=<value>", "TSS <stage>.<state>=<value>",
// "TEX <stage>=<tex|null>", "XF <state>", "MAT", "LIGHT <index>", "LIGHTON <index>=<0|1>",
// "VS <fvf>", "SS <stream>=<buf|null>/<stride>", "IB <ib|null>", "DP <type> <start> <count>",
// "DIP <type> <min> <vertices> <start> <count>", "VB <length> usage <usage>", "IB16|IB32 <length>
// usage <usage>". Its capabilities can be cut down to test the fall-backs.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Device.h"

namespace quillon::test {

// Implements the whole device interface, so engine code can be given one in place of a real
// device. The tests keep it as a local variable declared before the objects that use it, so that
// it is destroyed after them.
class RecordingDevice : public platform::gfx::IDevice {
public:
    // Opens a CPU device with a back buffer of w x h (with a D24S8 depth surface).
    RecordingDevice(uint32_t w, uint32_t h);
    // Releases the inner device, so whatever was built on this object has to be gone by then.
    ~RecordingDevice() override;

    // Calls made through this pointer go around both the recording and the replaced capabilities.
    // No reference is added for the caller, so the pointer must not be used after this object is
    // destroyed.
    platform::gfx::IDevice* Inner() const { return inner_; }
    // Texts in the order of the calls. The list grows until Take empties it, so texts from setup
    // stay in it unless they are taken first.
    std::vector<std::string> calls;
    // When false, new texts are dropped while the calls still reach the inner device. Texts
    // already in the list stay there.
    bool recording = true;
    // Capabilities answered in place of the inner device's, when set.
    bool overrideCaps = false;
    // Read afresh at each GetDeviceCaps while overrideCaps is set, and copied out whole. Fill it
    // from gfx::GetAdapterCaps first and then lower single fields; otherwise the untouched fields
    // report their defaults.
    platform::gfx::Caps caps{};
    // The calls recorded since the last Take, and a fresh start.
    std::vector<std::string> Take();

    // Counts on this object alone; the inner device's own count is not touched.
    uint32_t AddRef() override { return ++refs_; }
    // Reaching 0 deletes nothing, because a delete here would hit an object that lives on the
    // test's stack. The returned count still follows the usual AddRef and Release pairing.
    uint32_t Release() override { return --refs_; }  // owned by the test

    platform::gfx::Result TestCooperativeLevel() override;
    // Leaves the text "RESET", with none of the parameters in it.
    platform::gfx::Result Reset(platform::gfx::PresentParameters* params) override;
    platform::gfx::Result Present(const platform::gfx::Rect* s, const platform::gfx::Rect* d,
                                  platform::gfx::WindowHandle w, const void* r) override;
    platform::gfx::Result GetBackBuffer(uint32_t i, platform::gfx::BackBufferType t,
                                        platform::gfx::ISurface** s) override;
    platform::gfx::Result GetRasterStatus(platform::gfx::RasterStatus* s) override;
    // The one query whose answer a test can replace, through overrideCaps and caps.
    platform::gfx::Result GetDeviceCaps(platform::gfx::Caps* c) override;
    platform::gfx::Result GetDisplayMode(platform::gfx::DisplayMode* m) override;
    uint32_t GetAvailableTextureMem() override;
    // The out pointer goes straight to the inner device, here and in the other creation methods.
    // The caller therefore gets the inner device's own objects, not wrappers, and calls made on
    // those objects leave no text. Creating a texture is not noted either.
    platform::gfx::Result CreateTexture(uint32_t w, uint32_t h, uint32_t l, uint32_t u, platform::gfx::Format f,
                                        platform::gfx::Pool p, platform::gfx::ITexture** t) override;
    platform::gfx::Result CreateVertexBuffer(uint32_t len, uint32_t u, uint32_t fvf, platform::gfx::Pool p,
                                             platform::gfx::IVertexBuffer** b) override;
    platform::gfx::Result CreateIndexBuffer(uint32_t len, uint32_t u, platform::gfx::Format f, platform::gfx::Pool p,
                                            platform::gfx::IIndexBuffer** b) override;
    platform::gfx::Result CreateRenderTarget(uint32_t w, uint32_t h, platform::gfx::Format f,
                                             platform::gfx::MultiSampleType m, bool lockable,
                                             platform::gfx::ISurface** s) override;
    platform::gfx::Result CreateDepthStencilSurface(uint32_t w, uint32_t h, platform::gfx::Format f,
                                                    platform::gfx::MultiSampleType m,
                                                    platform::gfx::ISurface** s) override;
    platform::gfx::Result CreateImageSurface(uint32_t w, uint32_t h, platform::gfx::Format f,
                                             platform::gfx::ISurface** s) override;
    platform::gfx::Result CopyRects(platform::gfx::ISurface* s, const platform::gfx::Rect* r, uint32_t n,
                                    platform::gfx::ISurface* d, const platform::gfx::Point* p) override;
    platform::gfx::Result SetRenderTarget(platform::gfx::ISurface* t, platform::gfx::ISurface* d) override;
    // The tests release the surfaces they obtain here once they have compared them.
    platform::gfx::Result GetRenderTarget(platform::gfx::ISurface** s) override;
    platform::gfx::Result GetDepthStencilSurface(platform::gfx::ISurface** s) override;
    platform::gfx::Result BeginScene() override;
    platform::gfx::Result EndScene() override;
    platform::gfx::Result Clear(uint32_t n, const platform::gfx::Rect* r, uint32_t f, platform::gfx::Color c, float z,
                                uint32_t s) override;
    // Viewport changes are passed on without a text, unlike the transforms below.
    platform::gfx::Result SetViewport(const platform::gfx::Viewport* v) override;
    platform::gfx::Result GetViewport(platform::gfx::Viewport* v) override;
    platform::gfx::Result SetTransform(platform::gfx::TransformState s, const platform::gfx::Matrix* m) override;
    platform::gfx::Result GetTransform(platform::gfx::TransformState s, platform::gfx::Matrix* m) override;
    platform::gfx::Result SetMaterial(const platform::gfx::Material* m) override;
    platform::gfx::Result GetMaterial(platform::gfx::Material* m) override;
    platform::gfx::Result SetLight(uint32_t i, const platform::gfx::Light* l) override;
    platform::gfx::Result GetLight(uint32_t i, platform::gfx::Light* l) override;
    platform::gfx::Result LightEnable(uint32_t i, bool e) override;
    platform::gfx::Result GetLightEnable(uint32_t i, bool* e) override;
    // Nothing is filtered: setting the same value twice leaves two equal texts, so a test can see
    // repeated state changes.
    platform::gfx::Result SetRenderState(platform::gfx::RenderState s, uint32_t v) override;
    platform::gfx::Result GetRenderState(platform::gfx::RenderState s, uint32_t* v) override;
    platform::gfx::Result SetTexture(uint32_t stage, platform::gfx::ITexture* t) override;
    platform::gfx::Result GetTexture(uint32_t stage, platform::gfx::ITexture** t) override;
    platform::gfx::Result SetTextureStageState(uint32_t stage, platform::gfx::TextureStageState s, uint32_t v) override;
    platform::gfx::Result GetTextureStageState(uint32_t stage, platform::gfx::TextureStageState s,
                                               uint32_t* v) override;
    platform::gfx::Result ValidateDevice(uint32_t* p) override;
    platform::gfx::Result SetVertexShader(uint32_t fvf) override;
    platform::gfx::Result GetVertexShader(uint32_t* fvf) override;
    platform::gfx::Result SetStreamSource(uint32_t s, platform::gfx::IVertexBuffer* b, uint32_t stride) override;
    platform::gfx::Result GetStreamSource(uint32_t s, platform::gfx::IVertexBuffer** b, uint32_t* stride) override;
    platform::gfx::Result SetIndices(platform::gfx::IIndexBuffer* i, uint32_t base) override;
    platform::gfx::Result GetIndices(platform::gfx::IIndexBuffer** i, uint32_t* base) override;
    platform::gfx::Result DrawPrimitive(platform::gfx::PrimitiveType t, uint32_t start, uint32_t count) override;
    platform::gfx::Result DrawIndexedPrimitive(platform::gfx::PrimitiveType t, uint32_t minIndex, uint32_t n,
                                               uint32_t start, uint32_t count) override;
    platform::gfx::Result DrawPrimitiveUP(platform::gfx::PrimitiveType t, uint32_t count, const void* v,
                                          uint32_t stride) override;
    platform::gfx::Result DrawIndexedPrimitiveUP(platform::gfx::PrimitiveType t, uint32_t minIndex, uint32_t n,
                                                 uint32_t count, const void* i, platform::gfx::Format f,
                                                 const void* v, uint32_t stride) override;
    platform::gfx::Result CreatePixelShader(const uint32_t* f, uint32_t* h) override;
    // Choosing a shader is not noted, nor are its constants; creating and deleting one are.
    platform::gfx::Result SetPixelShader(uint32_t h) override;
    platform::gfx::Result GetPixelShader(uint32_t* h) override;
    platform::gfx::Result DeletePixelShader(uint32_t h) override;
    platform::gfx::Result SetPixelShaderConstant(uint32_t r, const void* d, uint32_t n) override;
    bool ShowCursor(bool show) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t f) override;
    void SetPresentCallback(platform::gfx::PresentCallback c) override;
    void SetLostState(platform::gfx::DeviceLostState s) override;
    platform::gfx::DeviceLostState GetLostState() override;

private:
    // The caller has built the text before this check, so switching recording off saves the
    // storing and not the formatting. Taking the text by value lets it be moved into the list.
    void Note(std::string text) {
        if (recording) calls.push_back(std::move(text));
    }
    // Owned through one reference: set in the constructor, released in the destructor and not
    // replaced in between, a Reset included.
    platform::gfx::IDevice* inner_ = nullptr;
    // Starts at 1 for the test's own hold on the object.
    uint32_t refs_ = 1;
};

}  // namespace quillon::test
