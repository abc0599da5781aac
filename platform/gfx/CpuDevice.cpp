/*
 * Runs a fixed-function drawing device on the processor: the setters record state and bindings,
 * and a draw call turns them into a PixelConfig and a DrawInput for PrimitiveDrawer. Resources
 * share a DeviceLink with the device, whose count of default-pool objects decides whether Reset
 * may go ahead. Clears and draws use the same worker threads, and both keep the depth surface's
 * records of its contents in step with what they write. While the device is not ready, clears and
 * draws answer success without doing anything, and a successful Reset makes it ready again.
 */
#include "platform/gfx/CpuDevice.h"


#include <algorithm>
#include <cstring>

#include "platform/gfx/DistortionShader.h"
#include "platform/gfx/PixelFormats.h"
#include "platform/gfx/RowFill.h"

namespace platform::gfx {
namespace {

// Adds the reference that the RefPtr then holds, for objects that belong to somebody else as well.
// A newly created object goes into its RefPtr without this, since it brings its first reference
// along. Null gives an empty pointer.
template <class T>
RefPtr<T> Retain(T* p) {
    if (p) p->AddRef();
    return RefPtr<T>(p);
}

constexpr uint32_t kMaxTextureSize = 4096;
}  // namespace

Result CreateDevice(WindowHandle focusWindow, uint32_t, PresentParameters* params, IDevice** device) {
    if (!params || !device) return kErrInvalidCall;
    *device = nullptr;
    // The defaults are filled into a copy that is written back only on success, so a refused call
    // leaves the caller's parameters as they were.
    PresentParameters pp = *params;
    DisplayMode mode;
    GetAdapterDisplayMode(&mode);
    if (pp.backBufferWidth == 0) pp.backBufferWidth = mode.width;
    if (pp.backBufferHeight == 0) pp.backBufferHeight = mode.height;
    if (pp.backBufferFormat == Format::Unknown) pp.backBufferFormat = Format::X8R8G8B8;
    if (pp.backBufferFormat != Format::X8R8G8B8 && pp.backBufferFormat != Format::A8R8G8B8) return kErrNotAvailable;
    // Checked after the defaults are in place, so a size taken from the display mode has to keep
    // the limit too.
    if (pp.backBufferWidth > kMaxTextureSize || pp.backBufferHeight > kMaxTextureSize) return kErrNotAvailable;
    if (pp.multiSampleType != MultiSampleType::None) return kErrNotAvailable;
    if (pp.enableAutoDepthStencil && !IsDepthFormat(pp.autoDepthStencilFormat)) return kErrInvalidCall;
    if (pp.deviceWindow == 0) pp.deviceWindow = focusWindow;
    *params = pp;
    *device = new CpuDevice(pp);
    return kOk;
}

CpuDevice::CpuDevice(const PresentParameters& params) : link_(std::make_shared<DeviceLink>()), pp_(params) {
    // The link has to point here before BuildTargets, which hands it to the first surfaces.
    link_->device = this;
    BuildTargets();
}

CpuDevice::~CpuDevice() {
    ReleaseBindings();
    backBuffer_.reset();
    autoDepth_.reset();
    // Resources hold the link as well and may outlive the device. Clearing the pointer under the
    // mutex keeps it from changing while another holder of that mutex is using it.
    std::lock_guard<std::mutex> lock(link_->mutex);
    link_->device = nullptr;
}

uint32_t CpuDevice::Release() {
    // The count is kept in a local because refs_ is gone once the object is deleted.
    const uint32_t n = refs_.Sub();
    if (n == 0) delete this;
    return n;
}

// Makes the back buffer and, if asked for, a depth surface of the same size from pp_, binds both
// and sets the fixed-function state to its defaults. Shared by the constructor and Reset, so a
// reset loses all render states, transforms and lights set before it.
void CpuDevice::BuildTargets() {
    backBuffer_ = RefPtr<Surface>(new Surface(link_, Surface::Kind::BackBuffer, pp_.backBufferFormat,
                                              pp_.backBufferWidth, pp_.backBufferHeight, Pool::Default,
                                              Usage::RenderTarget, true, nullptr));
    autoDepth_.reset();
    if (pp_.enableAutoDepthStencil)
        autoDepth_ = RefPtr<Surface>(new Surface(link_, Surface::Kind::DepthStencil, pp_.autoDepthStencilFormat,
                                                 pp_.backBufferWidth, pp_.backBufferHeight, Pool::Default,
                                                 Usage::DepthStencil, false, nullptr));
    target_ = backBuffer_;
    depth_ = autoDepth_;
    // Comes after the depth surface is made or dropped, since the defaults depend on whether there
    // is one.
    st_.SetDefaults(bool(autoDepth_), pp_.backBufferWidth, pp_.backBufferHeight);
}

// Leaves target_ empty, which GetRenderTarget, Clear and the draws do not expect; a caller that
// keeps the device alive must bind a target again, as Reset does.
void CpuDevice::ReleaseBindings() {
    for (auto& t : textures_) t.reset();
    stream_.reset();
    indices_.reset();
    target_.reset();
    depth_.reset();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

Result CpuDevice::TestCooperativeLevel() {
    switch (lost_) {
        case DeviceLostState::Lost: return kErrDeviceLost;
        case DeviceLostState::Resettable: return kErrDeviceNotReset;
        default: return kOk;
    }
}

// Three stages: check the parameters, let go of the bindings and look for objects still held, then
// rebuild. A parameter error changes nothing, but a refusal over held objects comes after the
// textures, stream and indices were unbound and the device's own surfaces were bound again.
Result CpuDevice::Reset(PresentParameters* params) {
    if (!params) return kErrInvalidCall;
    if (lost_ == DeviceLostState::Lost) return kErrDeviceLost;
    PresentParameters pp = *params;
    if (pp.backBufferWidth == 0) pp.backBufferWidth = pp_.backBufferWidth;
    if (pp.backBufferHeight == 0) pp.backBufferHeight = pp_.backBufferHeight;
    if (pp.backBufferFormat == Format::Unknown) pp.backBufferFormat = Format::X8R8G8B8;
    if ((pp.backBufferFormat != Format::X8R8G8B8 && pp.backBufferFormat != Format::A8R8G8B8) ||
        pp.backBufferWidth > kMaxTextureSize || pp.backBufferHeight > kMaxTextureSize ||
        (pp.enableAutoDepthStencil && !IsDepthFormat(pp.autoDepthStencilFormat)))
        return kErrInvalidCall;
    // The device lets go of whatever is bound; what the caller still holds in the default
    // pool keeps the reset from happening.
    ReleaseBindings();
    target_ = backBuffer_;
    // With an automatic depth surface a count of 1 passes and 2 refuses; without one the count has
    // to be 0.
    depth_ = autoDepth_;
    // The automatic depth surface is the device's own and does not count as held.
    if (link_->defaultPoolObjects.load() > (autoDepth_ ? 1 : 0)) return kErrInvalidCall;
    if (pp.deviceWindow == 0) pp.deviceWindow = pp_.deviceWindow;
    // Stored before BuildTargets, which reads sizes and formats from pp_.
    pp_ = pp;
    *params = pp;
    BuildTargets();
    // Only the selection is dropped: handles in shaders_ stay valid and can be set again after the
    // reset.
    pixelShader_ = 0;
    inScene_ = false;
    lost_ = DeviceLostState::Ready;
    return kOk;
}

// Passes the whole back buffer to the present_ callback; both rectangles are ignored. Without a
// callback it succeeds and shows nothing. A device that could already be reset still answers
// kErrDeviceLost here, unlike TestCooperativeLevel, which tells the two states apart.
Result CpuDevice::Present(const Rect*, const Rect*, WindowHandle overrideWindow, const void*) {
    if (lost_ != DeviceLostState::Ready) return kErrDeviceLost;
    if (present_) {
        PresentFrame f;
        f.window = overrideWindow ? overrideWindow : pp_.deviceWindow;
        f.width = backBuffer_->width();
        f.height = backBuffer_->height();
        f.pitch = backBuffer_->pitch();
        // Points into the back buffer itself, not a copy, so a later clear or draw changes these
        // pixels.
        f.pixels = backBuffer_->row32(0);
        present_(f);
    }
    return kOk;
}

Result CpuDevice::GetBackBuffer(uint32_t index, BackBufferType, ISurface** surface) {
    if (!surface || index != 0) return kErrInvalidCall;
    // The reference added here belongs to the caller, who has to release it; the same holds for
    // the other getters that hand out objects.
    backBuffer_->AddRef();
    *surface = backBuffer_.get();
    return kOk;
}

Result CpuDevice::GetRasterStatus(RasterStatus* status) {
    // The status is filled in although the call reports failure, so a caller that ignores the
    // result still reads defined values.
    if (!status) return kErrInvalidCall;
    *status = RasterStatus{true, 0};
    return kErrNotAvailable;  // no scan-line reading
}

Result CpuDevice::GetDisplayMode(DisplayMode* mode) {
    if (!mode) return kErrInvalidCall;
    // This is the mode of the adapter, which may differ from the size of the back buffer.
    GetAdapterDisplayMode(mode);
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Resources

Result CpuDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                Pool pool, ITexture** texture) {
    if (!texture) return kErrInvalidCall;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kErrInvalidCall;
    if (!IsSupportedColorFormat(format)) return kErrInvalidCall;
    // A texture that can be drawn into must live in the default pool and have one of the two
    // 32-bit formats, the same formats that CreateRenderTarget accepts.
    if ((usage & Usage::RenderTarget) &&
        (pool != Pool::Default || (format != Format::A8R8G8B8 && format != Format::X8R8G8B8)))
        return kErrInvalidCall;
    // Depth surfaces come from CreateDepthStencilSurface only, never as textures.
    if (usage & Usage::DepthStencil) return kErrInvalidCall;
    *texture = new Texture(link_, width, height, levels, usage, format, pool);
    return kOk;
}

Result CpuDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                     IVertexBuffer** buffer) {
    if (!buffer) return kErrInvalidCall;
    *buffer = nullptr;
    if (length == 0) return kErrInvalidCall;
    *buffer = new VertexBuffer(link_, length, usage, fvf, pool);
    return kOk;
}

Result CpuDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                    IIndexBuffer** buffer) {
    if (!buffer) return kErrInvalidCall;
    *buffer = nullptr;
    if (length == 0 || (format != Format::Index16 && format != Format::Index32)) return kErrInvalidCall;
    *buffer = new IndexBuffer(link_, length, usage, format, pool);
    return kOk;
}

// Always makes a default-pool surface, so one that the caller still holds stops Reset.
Result CpuDevice::CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                                     bool lockable, ISurface** surface) {
    if (!surface) return kErrInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kErrInvalidCall;
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8) return kErrInvalidCall;
    if (multiSample != MultiSampleType::None) return kErrInvalidCall;
    *surface = new Surface(link_, Surface::Kind::RenderTarget, format, width, height, Pool::Default,
                           Usage::RenderTarget, lockable, nullptr);
    return kOk;
}

Result CpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                            MultiSampleType multiSample, ISurface** surface) {
    if (!surface) return kErrInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kErrInvalidCall;
    // Depth surfaces are made as not lockable, whereas CreateRenderTarget leaves that to the
    // caller.
    if (!IsDepthFormat(format) || multiSample != MultiSampleType::None) return kErrInvalidCall;
    *surface = new Surface(link_, Surface::Kind::DepthStencil, format, width, height, Pool::Default,
                           Usage::DepthStencil, false, nullptr);
    return kOk;
}

// Makes a lockable surface in system memory, for use as a source or destination of CopyRects;
// SetRenderTarget refuses this kind.
Result CpuDevice::CreateImageSurface(uint32_t width, uint32_t height, Format format, ISurface** surface) {
    if (!surface) return kErrInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return kErrInvalidCall;
    if (!IsSupportedColorFormat(format)) return kErrInvalidCall;
    *surface = new Surface(link_, Surface::Kind::Image, format, width, height, Pool::SystemMem, 0, true, nullptr);
    return kOk;
}

// Copies rectangles without scaling, converting the pixel format where the two surfaces differ.
// Without sourceRects the whole source counts as one rectangle, whatever rectCount says. Without
// destPoints each rectangle lands at its own source position.
Result CpuDevice::CopyRects(ISurface* source, const Rect* sourceRects, uint32_t rectCount, ISurface* dest,
                            const Point* destPoints) {
    if (!source || !dest || source == dest) return kErrInvalidCall;
    Surface* src = static_cast<Surface*>(source);
    Surface* dst = static_cast<Surface*>(dest);
    if (src->isDepth() || dst->isDepth()) return kErrInvalidCall;
    const Rect whole{0, 0, int32_t(src->width()), int32_t(src->height())};
    const uint32_t n = sourceRects ? rectCount : 1;
    // Check everything first: a copy happens whole or not at all.
    for (uint32_t i = 0; i < n; ++i) {
        const Rect r = sourceRects ? sourceRects[i] : whole;
        const Point p = destPoints ? destPoints[i] : Point{r.left, r.top};
        // Empty and inverted rectangles are refused along with those that leave the source, so the
        // widths and heights below are positive.
        if (r.left < 0 || r.top < 0 || r.right > whole.right || r.bottom > whole.bottom || r.left >= r.right ||
            r.top >= r.bottom)
            return kErrInvalidCall;
        // Nothing is cropped: a rectangle 32 wide placed at x = 100 needs 132 columns and is
        // refused by a destination of 128.
        if (p.x < 0 || p.y < 0 || p.x + (r.right - r.left) > int32_t(dst->width()) ||
            p.y + (r.bottom - r.top) > int32_t(dst->height()))
            return kErrInvalidCall;
    }
    const uint32_t sb = FormatBytesPerPixel(src->format()), db = FormatBytesPerPixel(dst->format());
    std::vector<uint32_t> rowBuf;
    for (uint32_t i = 0; i < n; ++i) {
        const Rect r = sourceRects ? sourceRects[i] : whole;
        const Point p = destPoints ? destPoints[i] : Point{r.left, r.top};
        const uint32_t w = uint32_t(r.right - r.left);
        // One row is enough, because each row is converted and written before the next is read.
        rowBuf.resize(w);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* s = src->data() + size_t(y) * src->pitch() + size_t(r.left) * sb;
            uint8_t* d = dst->data() + size_t(p.y + (y - r.top)) * dst->pitch() + size_t(p.x) * db;
            // Equal formats copy the bytes as they are. Otherwise the row passes through 32-bit
            // ARGB, so each format needs only a conversion to it and one from it.
            if (src->format() == dst->format()) {
                std::memcpy(d, s, size_t(w) * sb);
            } else {
                ConvertRowToArgb(src->format(), s, rowBuf.data(), w);
                ConvertRowFromArgb(dst->format(), rowBuf.data(), d, w);
            }
        }
    }
    dst->MarkChanged();
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Targets and scene

Result CpuDevice::SetRenderTarget(ISurface* renderTarget, ISurface* depthStencil) {
    Surface* rt = renderTarget ? static_cast<Surface*>(renderTarget) : target_.get();
    if (!rt) rt = backBuffer_.get();
    if (rt->isDepth() || !rt->isRenderable()) return kErrInvalidCall;
    if (rt->kind() == Surface::Kind::Image) return kErrInvalidCall;
    Surface* ds = static_cast<Surface*>(depthStencil);
    // Depth may be larger than the target but not smaller, so every target pixel has a depth
    // entry.
    if (ds && (!ds->isDepth() || ds->width() < rt->width() || ds->height() < rt->height())) return kErrInvalidCall;
    // Retain takes its reference before the assignment drops the old one, so binding the surface
    // that is already bound does not free it.
    target_ = Retain(rt);
    depth_ = Retain(ds);
    // Changing targets puts the viewport back to the whole target; a smaller one has to be set
    // afterwards.
    st_.viewport = Viewport{0, 0, rt->width(), rt->height(), 0.0f, 1.0f};
    return kOk;
}

Result CpuDevice::GetRenderTarget(ISurface** surface) {
    if (!surface) return kErrInvalidCall;
    target_->AddRef();
    *surface = target_.get();
    return kOk;
}

Result CpuDevice::GetDepthStencilSurface(ISurface** surface) {
    if (!surface) return kErrInvalidCall;
    *surface = nullptr;
    if (!depth_) return kErrNotFound;
    depth_->AddRef();
    *surface = depth_.get();
    return kOk;
}

// The flag only enforces that BeginScene and EndScene alternate. Clear and the draw calls do not
// look at it.
Result CpuDevice::BeginScene() {
    if (inScene_) return kErrInvalidCall;
    inScene_ = true;
    return kOk;
}

Result CpuDevice::EndScene() {
    if (!inScene_) return kErrInvalidCall;
    inScene_ = false;
    return kOk;
}

// Fills color, depth or both in the given rectangles, cut to the viewport, or in the viewport
// itself when there are none. For depth it also maintains two records on the surface: a floor,
// which no stored depth is below, and the single value that the whole surface holds, if there is
// one.
Result CpuDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, Color color, float z, uint32_t) {
    if (lost_ != DeviceLostState::Ready) return kOk;
    const Viewport& vp = st_.viewport;
    const Rect view{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    const uint32_t n = (rects && rectCount) ? rectCount : 1;
    const bool hasAlpha = target_->format() == Format::A8R8G8B8;
    // A target without alpha gets 255 in its top byte: color 0x00102030 is stored as 0xFF102030.
    const uint32_t value = hasAlpha ? color : (color | 0xFF000000u);
    for (uint32_t i = 0; i < n; ++i) {
        Rect r = (rects && rectCount) ? rects[i] : view;
        r.left = std::max(r.left, view.left);
        r.top = std::max(r.top, view.top);
        r.right = std::min(r.right, view.right);
        r.bottom = std::min(r.bottom, view.bottom);
        if (flags & ClearFlags::Target) {
            const int32_t right = std::min(r.right, int32_t(target_->width()));
            const int32_t bottom = std::min(r.bottom, int32_t(target_->height()));
            const int32_t left = std::max(r.left, 0);
            // ForRows needs a positive width: a negative width times a negative height would look
            // like a large area. A height of zero or less is harmless, as it fills no row.
            if (left < right)
                ForRows(std::max(r.top, 0), bottom, right - left,
                        [&](int32_t y) { FillRow32(target_->row32(uint32_t(y)) + left, right - left, value); });
        }
        if ((flags & ClearFlags::ZBuffer) && depth_) {
            // The depth surface may be larger than the target, so it is cut by its own size; a
            // viewport over all of a smaller target then does not count as a whole depth clear.
            const int32_t right = std::min(r.right, int32_t(depth_->width()));
            const int32_t bottom = std::min(r.bottom, int32_t(depth_->height()));
            // The floor of the depths: this value when it covers the surface, else the lower.
            const bool whole = r.left <= 0 && r.top <= 0 && right >= int32_t(depth_->width()) &&
                               bottom >= int32_t(depth_->height());
            // A whole clear to the value the whole surface already holds writes nothing (the
            // frames of a scene drawn without depth writes clear to the same depth each time).
            const bool unchanged = whole && depth_->DepthUniformAt(z);
            // Read before it is replaced. A partial clear can only lower the floor: with 0.5
            // before, clearing a part to 1.0 keeps 0.5 and clearing it to 0.25 gives 0.25. A NaN
            // stands for "not known" and is found by comparing the value with itself.
            const float before = depth_->depthFloor();
            if (z != z || (!whole && before != before)) depth_->MarkChanged();  // not known
            else depth_->SetDepthFloor(whole ? z : std::min(before, z));
            const int32_t left = std::max(r.left, 0);
            uint32_t bits;
            // The depth's bit pattern lets the 32-bit color fill write floats; 1.0 goes in as
            // 0x3F800000.
            std::memcpy(&bits, &z, sizeof bits);
            if (!unchanged && left < right)
                ForRows(std::max(r.top, 0), bottom, right - left, [&](int32_t y) {
                    float* row = depth_->depth() + size_t(y) * depth_->width();
                    FillRow32(reinterpret_cast<uint32_t*>(row) + left, right - left, bits);
                });
            // Recorded only after `unchanged` was worked out from the older record; the other way
            // round, every whole clear would seem to have nothing to write. A partial clear may
            // leave mixed depths, so the record is given up.
            if (whole) depth_->SetDepthUniform(z);
            else depth_->ForgetDepthUniform();
        }
    }
    if (flags & ClearFlags::Target) target_->MarkChanged();
    return kOk;
}

Result CpuDevice::SetViewport(const Viewport* vp) {
    if (!vp) return kErrInvalidCall;
    // The sums are made in 64 bits so that a huge x cannot wrap round. On a target 640 wide, x =
    // 600 with width 100 reaches 700 and is refused. The limits are those of the target bound now,
    // so the target has to be set first.
    if (uint64_t(vp->x) + vp->width > target_->width() || uint64_t(vp->y) + vp->height > target_->height())
        return kErrInvalidCall;
    st_.viewport = *vp;
    return kOk;
}

Result CpuDevice::GetViewport(Viewport* vp) {
    if (!vp) return kErrInvalidCall;
    *vp = st_.viewport;
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Fixed-function state

Result CpuDevice::SetTransform(TransformState state, const Matrix* m) {
    if (!m) return kErrInvalidCall;
    // One number selects the matrix: 16 + n is that of texture stage n and 256 + n is world matrix
    // n, each below its limit. GetTransform has to keep the same ranges.
    const uint32_t s = uint32_t(state);
    if (s == uint32_t(TransformState::View)) st_.view = *m;
    else if (s == uint32_t(TransformState::Projection)) st_.projection = *m;
    else if (s >= 16 && s < 16 + kMaxTextureStages) st_.textureMatrices[s - 16] = *m;
    else if (s >= 256 && s < 256 + kMaxWorldMatrices) st_.world[s - 256] = *m;
    else return kErrInvalidCall;
    return kOk;
}

Result CpuDevice::GetTransform(TransformState state, Matrix* m) {
    if (!m) return kErrInvalidCall;
    const uint32_t s = uint32_t(state);
    if (s == uint32_t(TransformState::View)) *m = st_.view;
    else if (s == uint32_t(TransformState::Projection)) *m = st_.projection;
    else if (s >= 16 && s < 16 + kMaxTextureStages) *m = st_.textureMatrices[s - 16];
    else if (s >= 256 && s < 256 + kMaxWorldMatrices) *m = st_.world[s - 256];
    else return kErrInvalidCall;
    return kOk;
}

Result CpuDevice::SetMaterial(const Material* m) {
    if (!m) return kErrInvalidCall;
    st_.material = *m;
    return kOk;
}

Result CpuDevice::GetMaterial(Material* m) {
    if (!m) return kErrInvalidCall;
    *m = st_.material;
    return kOk;
}

// Storing a light does not switch it on; LightEnable does that, and changing a light that is on
// leaves it on.
Result CpuDevice::SetLight(uint32_t index, const Light* light) {
    if (!light || index >= kMaxLights) return kErrInvalidCall;
    st_.lights[index].light = *light;
    st_.lights[index].set = true;
    return kOk;
}

Result CpuDevice::GetLight(uint32_t index, Light* light) {
    // A slot that was never filled is refused rather than answered with zeros.
    if (!light || index >= kMaxLights || !st_.lights[index].set) return kErrInvalidCall;
    *light = st_.lights[index].light;
    return kOk;
}

Result CpuDevice::LightEnable(uint32_t index, bool enable) {
    if (index >= kMaxLights) return kErrInvalidCall;
    LightSlot& slot = st_.lights[index];
    if (!slot.set) {  // enabling a light never set gives the default white directional light
        slot.light = Light{};
        slot.light.type = LightType::Directional;
        slot.light.diffuse = ColorValue{1, 1, 1, 0};
        slot.light.direction = Vector3{0, 0, 1};
        slot.set = true;
    }
    // Switching off a light that was never set also stores the default light, so GetLight succeeds
    // for that slot from then on.
    slot.enabled = enable;
    return kOk;
}

Result CpuDevice::GetLightEnable(uint32_t index, bool* enable) {
    if (!enable || index >= kMaxLights) return kErrInvalidCall;
    *enable = st_.lights[index].enabled;
    return kOk;
}

// Stores the raw value without checking it; MakePixelConfig picks the states up at the next draw.
// A state number beyond the table is dropped here and reads back as 0 from GetRenderState.
Result CpuDevice::SetRenderState(RenderState state, uint32_t value) {
    const uint32_t s = uint32_t(state);
    if (s >= kMaxRenderState) return kOk;  // unknown: tolerated
    st_.renderStates[s] = value;
    return kOk;
}

Result CpuDevice::GetRenderState(RenderState state, uint32_t* value) {
    if (!value) return kErrInvalidCall;
    const uint32_t s = uint32_t(state);
    *value = s < kMaxRenderState ? st_.renderStates[s] : 0;
    return kOk;
}

Result CpuDevice::SetTexture(uint32_t stage, ITexture* texture) {
    if (stage >= kMaxTextureStages) return kErrInvalidCall;
    // The binding holds its own reference, so a bound texture stays alive after the caller
    // releases it. Null unbinds the stage.
    textures_[stage] = Retain(static_cast<Texture*>(texture));
    return kOk;
}

Result CpuDevice::GetTexture(uint32_t stage, ITexture** texture) {
    if (!texture || stage >= kMaxTextureStages) return kErrInvalidCall;
    *texture = textures_[stage].get();
    if (*texture) (*texture)->AddRef();
    return kOk;
}

Result CpuDevice::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage >= kMaxTextureStages) return kErrInvalidCall;
    const uint32_t s = uint32_t(state);
    // As with render states, an unknown state is accepted and dropped, but an unknown stage is an
    // error.
    if (s >= kMaxTextureStageState) return kOk;
    st_.stageStates[stage][s] = value;
    return kOk;
}

Result CpuDevice::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) {
    if (!value || stage >= kMaxTextureStages) return kErrInvalidCall;
    const uint32_t s = uint32_t(state);
    *value = s < kMaxTextureStageState ? st_.stageStates[stage][s] : 0;
    return kOk;
}

// Checks the operations of the stages in order up to the first one whose color operation is
// Disable; later stages do not matter. A stage's color operation is checked before its alpha
// operation, and `passes` is set to 1 even when the answer is an error.
Result CpuDevice::ValidateDevice(uint32_t* passes) {
    if (passes) *passes = 1;
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        const uint32_t cop = st_.tss(s, TextureStageState::ColorOp);
        if (cop == TextureOp::Disable) break;
        if (!IsSupportedTextureOp(cop)) return kErrUnsupportedColorOperation;
        const uint32_t aop = st_.tss(s, TextureStageState::AlphaOp);
        if (!IsSupportedTextureOp(aop)) return kErrUnsupportedAlphaOperation;
    }
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Geometry and drawing

Result CpuDevice::SetVertexShader(uint32_t fvf) {
    st_.fvf = fvf;
    return kOk;
}

Result CpuDevice::GetVertexShader(uint32_t* fvf) {
    if (!fvf) return kErrInvalidCall;
    *fvf = st_.fvf;
    return kOk;
}

// Streams 1 to 15 are accepted without effect and 16 and above are errors. A stride of 0 is stored
// too, and the buffer draws then refuse to run.
Result CpuDevice::SetStreamSource(uint32_t stream, IVertexBuffer* buffer, uint32_t stride) {
    if (stream >= 16) return kErrInvalidCall;
    if (stream != 0) return kOk;  // formats of this device read stream 0 only
    stream_ = Retain(static_cast<VertexBuffer*>(buffer));
    streamStride_ = stride;
    return kOk;
}

Result CpuDevice::GetStreamSource(uint32_t stream, IVertexBuffer** buffer, uint32_t* stride) {
    if (!buffer || !stride || stream >= 16) return kErrInvalidCall;
    *buffer = stream == 0 ? stream_.get() : nullptr;
    if (*buffer) (*buffer)->AddRef();
    *stride = stream == 0 ? streamStride_ : 0;
    return kOk;
}

Result CpuDevice::SetIndices(IIndexBuffer* indices, uint32_t baseVertexIndex) {
    indices_ = Retain(static_cast<IndexBuffer*>(indices));
    // Added to the indices of DrawIndexedPrimitive only; DrawIndexedPrimitiveUP does not use it.
    baseVertex_ = baseVertexIndex;
    return kOk;
}

Result CpuDevice::GetIndices(IIndexBuffer** indices, uint32_t* baseVertexIndex) {
    if (!indices || !baseVertexIndex) return kErrInvalidCall;
    *indices = indices_.get();
    if (*indices) (*indices)->AddRef();
    *baseVertexIndex = baseVertex_;
    return kOk;
}

// Collects everything the pixel side of a draw needs from the state tables and bindings. The
// texture, target and depth pointers carry no reference of their own, so the config must not be
// used after the bindings change.
PixelConfig CpuDevice::MakePixelConfig() const {
    PixelConfig c;
    c.target = target_.get();
    c.depth = depth_.get();
    const Viewport& vp = st_.viewport;
    // Cut to the target once more, so the scissor's right and bottom edges stay inside the surface
    // even if the viewport does not.
    c.scissor = Rect{int32_t(vp.x), int32_t(vp.y), int32_t(std::min(vp.x + vp.width, target_->width())),
                     int32_t(std::min(vp.y + vp.height, target_->height()))};
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        StageOps& o = c.stages[s];
        o.colorOp = st_.tss(s, TextureStageState::ColorOp);
        o.colorArg0 = st_.tss(s, TextureStageState::ColorArg0);
        o.colorArg1 = st_.tss(s, TextureStageState::ColorArg1);
        o.colorArg2 = st_.tss(s, TextureStageState::ColorArg2);
        o.alphaOp = st_.tss(s, TextureStageState::AlphaOp);
        o.alphaArg0 = st_.tss(s, TextureStageState::AlphaArg0);
        o.alphaArg1 = st_.tss(s, TextureStageState::AlphaArg1);
        o.alphaArg2 = st_.tss(s, TextureStageState::AlphaArg2);
        o.resultArg = st_.tss(s, TextureStageState::ResultArg);
        StageSampling& ss = c.sampling[s];
        ss.texture = textures_[s].get();
        SamplerState base;
        base.addressU = st_.tss(s, TextureStageState::AddressU);
        base.addressV = st_.tss(s, TextureStageState::AddressV);
        base.border = st_.tss(s, TextureStageState::BorderColor);
        // The two samplers share addressing and border and differ only in filtering.
        ss.minSampler = base;
        ss.magSampler = base;
        // Every filter value from Linear upwards is treated as linear here.
        ss.minSampler.linear = st_.tss(s, TextureStageState::MinFilter) >= TextureFilter::Linear;
        ss.magSampler.linear = st_.tss(s, TextureStageState::MagFilter) >= TextureFilter::Linear;
        ss.mipFilter = st_.tss(s, TextureStageState::MipFilter);
        ss.maxMipLevel = st_.tss(s, TextureStageState::MaxMipLevel);
        const uint32_t flags = st_.tss(s, TextureStageState::TextureTransformFlags);
        // The low byte holds the number of coordinates and the projection flag is tested
        // separately.
        const uint32_t count = flags & 0xFF;
        // The last coordinate is the divisor, so three projected coordinates give index 2. Without
        // the flag, or with fewer than two coordinates, -1 means no division.
        ss.projectDivisor = ((flags & TextureTransformFlagsValue::Projected) && count >= 2) ? int32_t(count - 1) : -1;
    }
    // Needs the operations of all stages, so it follows the loop.
    c.activeStages = ActiveStageCount(c.stages, kMaxTextureStages);
    c.tfactor = st_.rs(RenderState::TextureFactor);
    MergerState& m = c.merger;
    m.alphaTest = st_.rs(RenderState::AlphaTestEnable) != 0;
    m.alphaFunc = st_.rs(RenderState::AlphaFunc);
    m.alphaRef = st_.rs(RenderState::AlphaRef);
    // Without a bound depth surface the test is off whatever ZEnable says, and that is why the
    // floor can be read below without another null check.
    m.depthTest = st_.rs(RenderState::ZEnable) != 0 && depth_;
    m.depthWrite = st_.rs(RenderState::ZWriteEnable) != 0;
    m.depthFunc = st_.rs(RenderState::ZFunc);
    // Depths are read only to be compared: the floor stands while the draw does not write them.
    if (m.depthTest && !m.depthWrite) c.depthFloor = depth_->depthFloor();
    m.blend = st_.rs(RenderState::AlphaBlendEnable) != 0;
    m.srcBlend = st_.rs(RenderState::SrcBlend);
    m.destBlend = st_.rs(RenderState::DestBlend);
    m.blendOp = st_.rs(RenderState::BlendOp);
    m.writeMask = st_.rs(RenderState::ColorWriteEnable);
    m.targetHasAlpha = target_->format() == Format::A8R8G8B8;
    c.specularAdd = st_.rs(RenderState::SpecularEnable) != 0;
    // CreatePixelShader accepts one program only, so any handle other than 0 means the distortion
    // shader.
    c.distortion = pixelShader_ != 0;
    c.allowFastSpans = fastPaths_;
    return c;
}

// A count of 0 leaves the choice to Workers and 1 keeps everything on the calling thread. Dropping
// the present workers makes the next large fill or draw create a new set with the new count.
void CpuDevice::SetDrawThreads(uint32_t threads) {
    drawThreads_ = threads;
    workers_.reset();
}

// Creates the threads at first use. Left to itself it takes one per available processor, at most
// eight. Null means that the calling thread does the work alone.
DrawWorkers* CpuDevice::Workers() {
    if (!workers_ && drawThreads_ != 1) {
        const uint32_t threads = drawThreads_ ? drawThreads_ : std::min(DrawWorkers::AvailableProcessors(), 8u);
        if (threads > 1) workers_ = std::make_unique<DrawWorkers>(threads);
    }
    return workers_.get();
}

// Calls `fill` once for each row from top up to but not including bottom. A large area is split
// into bands that worker threads may fill at the same time, so `fill` must write nothing outside
// its own row.
void CpuDevice::ForRows(int32_t top, int32_t bottom, int32_t width, const std::function<void(int32_t)>& fill) {
    constexpr int64_t kMinPixels = 256 * 256;  // smaller fills are done before the threads would wake
    constexpr int32_t kBandRows = 32;
    // The area is multiplied in 64 bits: 800 x 60 is 48000 pixels and stays on this thread, while
    // 800 x 600 is 480000 and goes to the workers.
    DrawWorkers* workers = int64_t(bottom - top) * width >= kMinPixels ? Workers() : nullptr;
    if (!workers) {
        for (int32_t y = top; y < bottom; ++y) fill(y);
        return;
    }
    // The band function refers to locals of this call, so Run must be finished with it when it
    // returns.
    const std::function<void(uint32_t)> band = [&](uint32_t b) {
        const int32_t from = top + int32_t(b) * kBandRows;
        for (int32_t y = from; y < std::min(bottom, from + kBandRows); ++y) fill(y);
    };
    // Rounded up so that the remaining rows get a band: 600 rows make 19 bands, the last with 24
    // rows.
    workers->Run(uint32_t((bottom - top + kBandRows - 1) / kBandRows), band);
}

// The common end of the four draw calls, which have only described their vertices and indices. It
// takes the current state, draws, and then marks the surfaces that may have changed.
Result CpuDevice::RunDraw(const DrawInput& in) {
    if (lost_ != DeviceLostState::Ready) return kOk;
    if (in.primitiveCount == 0) return kOk;
    const uint32_t pos = st_.fvf & Fvf::PositionMask;
    // Vertices cannot be read without a position or with a format whose size is unknown.
    if (pos == 0 || FvfVertexSize(st_.fvf) == 0) return kErrInvalidCall;
    PrimitiveDrawer drawer(st_, MakePixelConfig(), fastPaths_, drawScratch_, Workers());
    // The answer is kept until the depth surface is marked, so its floor is given up even when the
    // draw reports failure. The target is marked only after success.
    const bool drawn = drawer.Draw(in);
    // Depth is written only where it is tested too: then its floor is not known.
    if (depth_ && st_.rs(RenderState::ZEnable) != 0 && st_.rs(RenderState::ZWriteEnable) != 0) depth_->MarkChanged();
    if (!drawn) return kErrInvalidCall;
    target_->MarkChanged();
    return kOk;
}

Result CpuDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!stream_ || streamStride_ == 0) return kErrInvalidCall;
    // Only whole vertices count: 100 bytes with a stride of 24 hold 4.
    const uint32_t count = stream_->storage().length() / streamStride_;
    // Checked in 64 bits, so a large startVertex cannot wrap round into the valid range.
    if (uint64_t(startVertex) + VerticesForPrimitives(type, primitiveCount) > count) return kErrInvalidCall;
    DrawInput in;
    in.type = type;
    in.primitiveCount = primitiveCount;
    // The pointer already stands at startVertex, so vertexCount is what remains after it and
    // firstVertex records the distance skipped.
    in.vertices = stream_->storage().data() + size_t(startVertex) * streamStride_;
    in.stride = streamStride_;
    in.firstVertex = startVertex;
    in.vertexCount = count - startVertex;
    return RunDraw(in);
}

// The caller's vertex range is ignored; the drawer is given the whole stream buffer and its vertex
// count instead.
Result CpuDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t, uint32_t, uint32_t startIndex,
                                       uint32_t primitiveCount) {
    if (!stream_ || streamStride_ == 0 || !indices_) return kErrInvalidCall;
    const bool i32 = indices_->format() == Format::Index32;
    const uint32_t isz = i32 ? 4 : 2;
    const uint32_t nIdx = VerticesForPrimitives(type, primitiveCount);
    // The end of the index range is compared in bytes: 16-bit indices from 6 with 6 to read need
    // 24 bytes.
    if ((uint64_t(startIndex) + nIdx) * isz > indices_->storage().length()) return kErrInvalidCall;
    DrawInput in;
    in.type = type;
    in.primitiveCount = primitiveCount;
    // The pointer stays at the start of the buffer, and the base vertex travels separately as
    // indexBias.
    in.vertices = stream_->storage().data();
    in.stride = streamStride_;
    in.firstVertex = 0;
    in.vertexCount = stream_->storage().length() / streamStride_;
    in.indices = indices_->storage().data() + size_t(startIndex) * isz;
    in.indices32 = i32;
    in.indexBias = baseVertex_;
    return RunDraw(in);
}

// Draws from the caller's memory and leaves the bound stream as it is. There is no length to check
// against, so vertexData must hold vertexStride bytes for every vertex that the primitives need.
Result CpuDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                                  uint32_t vertexStride) {
    if (!vertexData || vertexStride == 0) return kErrInvalidCall;
    DrawInput in;
    in.type = type;
    in.primitiveCount = primitiveCount;
    in.vertices = static_cast<const uint8_t*>(vertexData);
    in.stride = vertexStride;
    in.vertexCount = VerticesForPrimitives(type, primitiveCount);
    return RunDraw(in);
}

Result CpuDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                         const void* vertexData, uint32_t vertexStride) {
    if (!vertexData || !indexData || vertexStride == 0) return kErrInvalidCall;
    if (indexFormat != Format::Index16 && indexFormat != Format::Index32) return kErrInvalidCall;
    DrawInput in;
    in.type = type;
    in.primitiveCount = primitiveCount;
    // Indices count from the start of vertexData, so the vertices before minIndex are skipped and
    // firstVertex tells the drawer by how many: minIndex 10 with a stride of 20 moves the pointer
    // 200 bytes.
    in.vertices = static_cast<const uint8_t*>(vertexData) + size_t(minIndex) * vertexStride;
    in.stride = vertexStride;
    in.firstVertex = minIndex;
    in.vertexCount = numVertices;
    // The indices are read from the caller's memory, which must hold as many as the primitives
    // need in the given format.
    in.indices = indexData;
    in.indices32 = indexFormat == Format::Index32;
    return RunDraw(in);
}

// ---------------------------------------------------------------------------------------------
// Pixel shaders

Result CpuDevice::CreatePixelShader(const uint32_t* function, uint32_t* handle) {
    if (!function || !handle) return kErrInvalidCall;
    for (size_t i = 0; i < std::size(kDistortionShaderTokens); ++i)
        if (function[i] != kDistortionShaderTokens[i]) return kErrInvalidCall;
    *handle = nextShader_++;
    shaders_[*handle] = true;
    return kOk;
}

Result CpuDevice::SetPixelShader(uint32_t handle) {
    // Handle 0 selects no shader and is always accepted; any other has to come from
    // CreatePixelShader and not be deleted yet.
    if (handle != 0 && !shaders_.count(handle)) return kErrInvalidCall;
    pixelShader_ = handle;
    return kOk;
}

Result CpuDevice::GetPixelShader(uint32_t* handle) {
    if (!handle) return kErrInvalidCall;
    *handle = pixelShader_;
    return kOk;
}

Result CpuDevice::DeletePixelShader(uint32_t handle) {
    if (!shaders_.erase(handle)) return kErrInvalidCall;
    // Deleting the selected shader also deselects it, otherwise later draws would still be set up
    // for distortion.
    if (pixelShader_ == handle) pixelShader_ = 0;
    return kOk;
}

Result CpuDevice::SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    // There are eight registers of 16 bytes each: two from register 6 fit, three do not.
    if (!data || uint64_t(reg) + count > 8) return kErrInvalidCall;
    std::memcpy(shaderConstants_[reg], data, size_t(count) * 16);
    return kOk;
}

// Answers the earlier setting, so a caller can put it back later.
bool CpuDevice::ShowCursor(bool show) {
    const bool previous = cursorShown_;
    cursorShown_ = show;
    return previous;
}

// Only remembers the position; nothing is drawn or moved here.
void CpuDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t) {
    cursorX_ = x;
    cursorY_ = y;
}

}  // namespace platform::gfx
