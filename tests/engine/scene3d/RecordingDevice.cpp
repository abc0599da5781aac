/*
 * Stands in for a graphics device in tests: calls are passed on to an inner device, and many of
 * the ones that create resources, change state or draw first add a short text to a shared list.
 * The text is written before the call is passed on, so it appears even when the inner device
 * refuses the call, and the list follows the order of the calls. Plain queries are passed on
 * silently, which lets a test read state back without disturbing the list. The usual course is to
 * empty the list with Take after the setup, run the code under test, then compare a second Take
 * with the expected texts.
 */
#include "tests/engine/scene3d/RecordingDevice.h"

#include <string>
#include <utility>

namespace quillon::test {

namespace gfx = platform::gfx;
using gfx::Result;

namespace {
// Numbers are written in decimal, flags and colours included, so a render state value of
// 0xFF595959 appears as 4284045657 in an expected text.
std::string N(uint32_t v) { return std::to_string(v); }
// An address differs from run to run and could not be compared with a fixed text, so a pointer is
// reduced to whether it is there.
std::string P(const void* p) { return p ? "set" : "null"; }
}  // namespace

// Creation writes no text, so the list starts empty. The forwarding methods use inner_ directly
// and depend on CreateDevice having filled it here.
RecordingDevice::RecordingDevice(uint32_t w, uint32_t h) {
    gfx::PresentParameters params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    params.enableAutoDepthStencil = true;
    // The tests that build a Root3D on this device hand it the same depth format, so change the
    // two together.
    params.autoDepthStencilFormat = gfx::Format::D24S8;
    gfx::CreateDevice(0, 0, &params, &inner_);
}

RecordingDevice::~RecordingDevice() {
    // Gives back the reference obtained in the constructor. The count kept by AddRef and Release
    // plays no part here, and the check covers a creation that left the pointer null.
    if (inner_) inner_->Release();
}

// The exchange moves the old list out and leaves an empty one behind, so a second Take straight
// after the first returns nothing.
std::vector<std::string> RecordingDevice::Take() { return std::exchange(calls, {}); }

Result RecordingDevice::TestCooperativeLevel() { return inner_->TestCooperativeLevel(); }
Result RecordingDevice::Reset(gfx::PresentParameters* p) {
    Note("RESET");
    return inner_->Reset(p);
}
Result RecordingDevice::Present(const gfx::Rect* s, const gfx::Rect* d, gfx::WindowHandle w, const void* r) {
    return inner_->Present(s, d, w, r);
}
Result RecordingDevice::GetBackBuffer(uint32_t i, gfx::BackBufferType t, gfx::ISurface** s) {
    return inner_->GetBackBuffer(i, t, s);
}
Result RecordingDevice::GetRasterStatus(gfx::RasterStatus* s) { return inner_->GetRasterStatus(s); }
Result RecordingDevice::GetDeviceCaps(gfx::Caps* c) {
    // The answer is a plain copy of the test's own structure and the inner device is not asked.
    // What the inner device can really do stays the same; code that looks at the capabilities just
    // sees other ones.
    if (overrideCaps) {
        *c = caps;
        return gfx::kOk;
    }
    return inner_->GetDeviceCaps(c);
}
Result RecordingDevice::GetDisplayMode(gfx::DisplayMode* m) { return inner_->GetDisplayMode(m); }
uint32_t RecordingDevice::GetAvailableTextureMem() { return inner_->GetAvailableTextureMem(); }
Result RecordingDevice::CreateTexture(uint32_t w, uint32_t h, uint32_t l, uint32_t u, gfx::Format f, gfx::Pool p,
                                      gfx::ITexture** t) {
    return inner_->CreateTexture(w, h, l, u, f, p, t);
}
Result RecordingDevice::CreateVertexBuffer(uint32_t len, uint32_t u, uint32_t fvf, gfx::Pool p,
                                           gfx::IVertexBuffer** b) {
    // The pool follows the usage as a number: length 96, usage 8 and pool 0 give "VB 96 usage 8
    // pool 0". The vertex format is left out of the text.
    Note("VB " + N(len) + " usage " + N(u) + " pool " + N(static_cast<uint32_t>(p)));
    return inner_->CreateVertexBuffer(len, u, fvf, p, b);
}
Result RecordingDevice::CreateIndexBuffer(uint32_t len, uint32_t u, gfx::Format f, gfx::Pool p,
                                          gfx::IIndexBuffer** b) {
    // Any format other than Index16 is written as IB32. The digits keep these creation texts apart
    // from the "IB " that SetIndices writes, so a search by prefix should include the space.
    Note(std::string(f == gfx::Format::Index16 ? "IB16 " : "IB32 ") + N(len) + " usage " + N(u) + " pool " +
         N(static_cast<uint32_t>(p)));
    return inner_->CreateIndexBuffer(len, u, f, p, b);
}
Result RecordingDevice::CreateRenderTarget(uint32_t w, uint32_t h, gfx::Format f, gfx::MultiSampleType m, bool l,
                                           gfx::ISurface** s) {
    // Holds the size alone, such as "RT 32x32"; format, multisampling and lockability have to be
    // checked on the surface itself.
    Note("RT " + N(w) + "x" + N(h));
    return inner_->CreateRenderTarget(w, h, f, m, l, s);
}
Result RecordingDevice::CreateDepthStencilSurface(uint32_t w, uint32_t h, gfx::Format f, gfx::MultiSampleType m,
                                                  gfx::ISurface** s) {
    Note("DS " + N(w) + "x" + N(h));
    return inner_->CreateDepthStencilSurface(w, h, f, m, s);
}
Result RecordingDevice::CreateImageSurface(uint32_t w, uint32_t h, gfx::Format f, gfx::ISurface** s) {
    return inner_->CreateImageSurface(w, h, f, s);
}
Result RecordingDevice::CopyRects(gfx::ISurface* s, const gfx::Rect* r, uint32_t n, gfx::ISurface* d,
                                  const gfx::Point* p) {
    return inner_->CopyRects(s, r, n, d, p);
}
Result RecordingDevice::SetRenderTarget(gfx::ISurface* t, gfx::ISurface* d) {
    // The first word stands for the colour target and the second for the depth surface, so a
    // target bound without depth reads "TARGET set null".
    Note("TARGET " + P(t) + " " + P(d));
    return inner_->SetRenderTarget(t, d);
}
Result RecordingDevice::GetRenderTarget(gfx::ISurface** s) { return inner_->GetRenderTarget(s); }
Result RecordingDevice::GetDepthStencilSurface(gfx::ISurface** s) { return inner_->GetDepthStencilSurface(s); }
Result RecordingDevice::BeginScene() { return inner_->BeginScene(); }
Result RecordingDevice::EndScene() { return inner_->EndScene(); }
Result RecordingDevice::Clear(uint32_t n, const gfx::Rect* r, uint32_t f, gfx::Color c, float z, uint32_t s) {
    // Just the flags are noted. Rectangles, colour, depth and stencil values are not, so a test
    // that cares about them has to read pixels back.
    Note("CLEAR " + N(f));
    return inner_->Clear(n, r, f, c, z, s);
}
Result RecordingDevice::SetViewport(const gfx::Viewport* v) { return inner_->SetViewport(v); }
Result RecordingDevice::GetViewport(gfx::Viewport* v) { return inner_->GetViewport(v); }
Result RecordingDevice::SetTransform(gfx::TransformState s, const gfx::Matrix* m) {
    // The text names the transform but not its matrix; a test gets the matrix with GetTransform,
    // which leaves no text.
    Note("XF " + N(static_cast<uint32_t>(s)));
    return inner_->SetTransform(s, m);
}
Result RecordingDevice::GetTransform(gfx::TransformState s, gfx::Matrix* m) { return inner_->GetTransform(s, m); }
Result RecordingDevice::SetMaterial(const gfx::Material* m) {
    Note("MAT");
    return inner_->SetMaterial(m);
}
Result RecordingDevice::GetMaterial(gfx::Material* m) { return inner_->GetMaterial(m); }
Result RecordingDevice::SetLight(uint32_t i, const gfx::Light* l) {
    Note("LIGHT " + N(i));
    return inner_->SetLight(i, l);
}
Result RecordingDevice::GetLight(uint32_t i, gfx::Light* l) { return inner_->GetLight(i, l); }
Result RecordingDevice::LightEnable(uint32_t i, bool e) {
    // The flag is turned into 1 or 0, so switching light 2 on reads "LIGHTON 2=1".
    Note("LIGHTON " + N(i) + "=" + N(e ? 1 : 0));
    return inner_->LightEnable(i, e);
}
Result RecordingDevice::GetLightEnable(uint32_t i, bool* e) { return inner_->GetLightEnable(i, e); }
Result RecordingDevice::SetRenderState(gfx::RenderState s, uint32_t v) {
    Note("RS " + N(static_cast<uint32_t>(s)) + "=" + N(v));
    return inner_->SetRenderState(s, v);
}
Result RecordingDevice::GetRenderState(gfx::RenderState s, uint32_t* v) { return inner_->GetRenderState(s, v); }
Result RecordingDevice::SetTexture(uint32_t stage, gfx::ITexture* t) {
    Note("TEX " + N(stage) + "=" + (t ? "tex" : "null"));
    return inner_->SetTexture(stage, t);
}
Result RecordingDevice::GetTexture(uint32_t stage, gfx::ITexture** t) { return inner_->GetTexture(stage, t); }
Result RecordingDevice::SetTextureStageState(uint32_t stage, gfx::TextureStageState s, uint32_t v) {
    // Stage and state are joined by a dot: stage 1, state 11, value 3 gives "TSS 1.11=3".
    Note("TSS " + N(stage) + "." + N(static_cast<uint32_t>(s)) + "=" + N(v));
    return inner_->SetTextureStageState(stage, s, v);
}
Result RecordingDevice::GetTextureStageState(uint32_t stage, gfx::TextureStageState s, uint32_t* v) {
    return inner_->GetTextureStageState(stage, s, v);
}
Result RecordingDevice::ValidateDevice(uint32_t* p) { return inner_->ValidateDevice(p); }
Result RecordingDevice::SetVertexShader(uint32_t fvf) {
    Note("VS " + N(fvf));
    return inner_->SetVertexShader(fvf);
}
Result RecordingDevice::GetVertexShader(uint32_t* fvf) { return inner_->GetVertexShader(fvf); }
Result RecordingDevice::SetStreamSource(uint32_t s, gfx::IVertexBuffer* b, uint32_t stride) {
    // The stride comes last, so a buffer with 32-byte vertices on stream 0 reads "SS 0=buf/32".
    Note("SS " + N(s) + "=" + (b ? "buf" : "null") + "/" + N(stride));
    return inner_->SetStreamSource(s, b, stride);
}
Result RecordingDevice::GetStreamSource(uint32_t s, gfx::IVertexBuffer** b, uint32_t* stride) {
    return inner_->GetStreamSource(s, b, stride);
}
Result RecordingDevice::SetIndices(gfx::IIndexBuffer* i, uint32_t base) {
    // The base vertex index follows the pointer word, as in "IB set 0".
    Note("IB " + P(i) + " " + N(base));
    return inner_->SetIndices(i, base);
}
Result RecordingDevice::GetIndices(gfx::IIndexBuffer** i, uint32_t* base) { return inner_->GetIndices(i, base); }
Result RecordingDevice::DrawPrimitive(gfx::PrimitiveType t, uint32_t start, uint32_t count) {
    Note("DP " + N(static_cast<uint32_t>(t)) + " " + N(start) + " " + N(count));
    return inner_->DrawPrimitive(t, start, count);
}
Result RecordingDevice::DrawIndexedPrimitive(gfx::PrimitiveType t, uint32_t minIndex, uint32_t n, uint32_t start,
                                             uint32_t count) {
    // The numbers keep the order of the parameters: type 4, lowest index 0, 24 vertices, start 0
    // and 12 primitives give "DIP 4 0 24 0 12".
    Note("DIP " + N(static_cast<uint32_t>(t)) + " " + N(minIndex) + " " + N(n) + " " + N(start) + " " + N(count));
    return inner_->DrawIndexedPrimitive(t, minIndex, n, start, count);
}
Result RecordingDevice::DrawPrimitiveUP(gfx::PrimitiveType t, uint32_t count, const void* v, uint32_t stride) {
    // Draws from user memory leave no text, here and in the indexed form below, so counting DP and
    // DIP texts does not count them.
    return inner_->DrawPrimitiveUP(t, count, v, stride);
}
Result RecordingDevice::DrawIndexedPrimitiveUP(gfx::PrimitiveType t, uint32_t minIndex, uint32_t n, uint32_t count,
                                               const void* i, gfx::Format f, const void* v, uint32_t stride) {
    return inner_->DrawIndexedPrimitiveUP(t, minIndex, n, count, i, f, v, stride);
}
Result RecordingDevice::CreatePixelShader(const uint32_t* f, uint32_t* h) {
    // The handle does not exist until the inner device has answered, so the text cannot carry it.
    // DeletePixelShader receives the handle and does write it.
    Note("PS");
    return inner_->CreatePixelShader(f, h);
}
Result RecordingDevice::SetPixelShader(uint32_t h) { return inner_->SetPixelShader(h); }
Result RecordingDevice::GetPixelShader(uint32_t* h) { return inner_->GetPixelShader(h); }
Result RecordingDevice::DeletePixelShader(uint32_t h) {
    Note("PSDEL " + N(h));
    return inner_->DeletePixelShader(h);
}
Result RecordingDevice::SetPixelShaderConstant(uint32_t r, const void* d, uint32_t n) {
    return inner_->SetPixelShaderConstant(r, d, n);
}
bool RecordingDevice::ShowCursor(bool show) { return inner_->ShowCursor(show); }
void RecordingDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t f) { inner_->SetCursorPosition(x, y, f); }
// The callback arrives by value and is moved on, which spares a second copy of whatever it has
// captured.
void RecordingDevice::SetPresentCallback(gfx::PresentCallback c) { inner_->SetPresentCallback(std::move(c)); }
void RecordingDevice::SetLostState(gfx::DeviceLostState s) { inner_->SetLostState(s); }
gfx::DeviceLostState RecordingDevice::GetLostState() { return inner_->GetLostState(); }

}  // namespace quillon::test
