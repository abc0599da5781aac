/*
 * Draws textured rectangles as two-triangle strips of already transformed vertices, under a fixed
 * set of device states. Begin saves the device's states and sets the sprite's own, and End puts
 * the saved ones back, so draws in between share one setup. A draw outside such a pair does its
 * own save and restore. Draw only builds a matrix and hands over to DrawTransform, which does the
 * work. After OnLostDevice, drawing and Begin fail until OnResetDevice.
 */
#include "platform/gfx/Sprite.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "platform/gfx/D3dxMath.h"

namespace platform::gfx {
namespace {

using RS = RenderState;
using TSS = TextureStageState;

// Serves both the table of wanted states and the list of saved ones, where value is what the
// device held before.
struct RenderValue {
    RenderState state;
    uint32_t value;
};
struct StageValue {
    uint32_t stage;
    TextureStageState state;
    uint32_t value;
};

// Source-over blending with depth, fog, lighting and alpha test off. Culling is off because a
// negative scale reverses the winding of the quad, which would otherwise vanish.
constexpr RenderValue kRenderStates[] = {
    {RS::AlphaBlendEnable, 1},
    {RS::SrcBlend, Blend::SrcAlpha},
    {RS::DestBlend, Blend::InvSrcAlpha},
    {RS::BlendOp, BlendOp::Add},
    {RS::AlphaTestEnable, 0},
    {RS::ZEnable, ZBufferType::False},
    {RS::ZWriteEnable, 0},
    {RS::FogEnable, 0},
    {RS::Lighting, 0},
    {RS::CullMode, CullMode::None},
    {RS::ClipPlaneEnable, 0},
    {RS::FillMode, FillMode::Solid},
    {RS::ColorWriteEnable, ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue | ColorWrite::Alpha},
};

// Stage 0 multiplies the texture by the vertex colour, in colour and alpha alike, and the disabled
// stage 1 ends the chain. A state added here is saved and restored without further code.
constexpr StageValue kStageStates[] = {
    {0, TSS::ColorOp, TextureOp::Modulate},
    {0, TSS::ColorArg1, TextureArg::Texture},
    {0, TSS::ColorArg2, TextureArg::Diffuse},
    {0, TSS::AlphaOp, TextureOp::Modulate},
    {0, TSS::AlphaArg1, TextureArg::Texture},
    {0, TSS::AlphaArg2, TextureArg::Diffuse},
    {0, TSS::TexCoordIndex, 0},
    {0, TSS::TextureTransformFlags, TextureTransformFlagsValue::Disable},
    {0, TSS::AddressU, TextureAddress::Clamp},
    {0, TSS::AddressV, TextureAddress::Clamp},
    {0, TSS::MinFilter, TextureFilter::Linear},
    {0, TSS::MagFilter, TextureFilter::Linear},
    {0, TSS::MipFilter, TextureFilter::None},
    {1, TSS::ColorOp, TextureOp::Disable},
    {1, TSS::AlphaOp, TextureOp::Disable},
};

constexpr uint32_t kSpriteFvf = VertexRhwDiffuseTex1::kFvf;

// Unit scale, no rotation or shear, a whole-pixel translation: texel (i, j) covers exactly one pixel.
bool TexelAligned(const Matrix& m) {
    // Row 3 holds the translation. Translated by 10, the quad starts at 9.5 after the half-pixel
    // shift in DrawTransform, so the centre of its first texel falls on pixel 10.
    const float tx = m.m[3][0], ty = m.m[3][1];
    return m.m[0][0] == 1.0f && m.m[1][1] == 1.0f && m.m[0][1] == 0.0f && m.m[1][0] == 0.0f &&
           m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[3][3] == 1.0f && tx == std::floor(tx) &&
           ty == std::floor(ty);
}

class Sprite final : public ISprite {
public:
    explicit Sprite(IDevice* device) : device_(device) { device_->AddRef(); }

    uint32_t AddRef() override { return ++refs_; }
    // The decremented value is kept in a local because refs_ is gone after the delete, and because
    // just one caller can then see zero.
    uint32_t Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    Result GetDevice(IDevice** device) override {
        if (!device) return kErrInvalidCall;
        // The caller receives its own reference and has to release it.
        device_->AddRef();
        *device = device_.get();
        return kOk;
    }

    Result Begin() override {
        // A second Begin must fail: it would save the sprite's own states over the application's,
        // and End could no longer bring those back.
        if (begun_ || lost_) return kErrInvalidCall;
        SaveAndSetStates();
        begun_ = true;
        return kOk;
    }

    Result End() override {
        if (!begun_) return kErrInvalidCall;
        RestoreStates();
        begun_ = false;
        return kOk;
    }

    Result Draw(ITexture* texture, const Rect* sourceRect, const Vector2* scaling, const Vector2* rotationCenter,
                float rotation, const Vector2* translation, Color color) override {
        // Null arguments stand for scale 1, a centre at the origin and no translation.
        const Matrix m = MatrixTransformation2D(scaling ? *scaling : Vector2{1.0f, 1.0f},
                                                rotationCenter ? *rotationCenter : Vector2{},
                                                rotation, translation ? *translation : Vector2{});
        return DrawTransform(texture, sourceRect, &m, color);
    }

    Result DrawTransform(ITexture* texture, const Rect* sourceRect, const Matrix* transform, Color color) override {
        if (!texture || !transform || lost_) return kErrInvalidCall;
        SurfaceDesc desc;
        Result r = texture->GetLevelDesc(0, &desc);
        if (Failed(r)) return r;
        // The sizes are divisors below, so an empty level is refused first.
        if (desc.width == 0 || desc.height == 0) return kErrInvalidCall;
        const Rect src = sourceRect ? *sourceRect
                                    : Rect{0, 0, int32_t(desc.width), int32_t(desc.height)};
        const float w = float(src.right - src.left);
        const float h = float(src.bottom - src.top);
        // An empty source rectangle is a success that draws nothing and leaves the device states
        // alone.
        if (w == 0.0f || h == 0.0f) return kOk;

        // Texel edges become fractions of the level size: 16 to 48 in a width of 64 gives 0.25 to
        // 0.75. The rectangle is not clipped, so one reaching past the texture gives coordinates
        // outside 0 to 1, which clamp addressing handles.
        const float u0 = float(src.left) / float(desc.width), u1 = float(src.right) / float(desc.width);
        const float v0 = float(src.top) / float(desc.height), v1 = float(src.bottom) / float(desc.height);
        // Strip order: top left, top right, bottom left, bottom right. The us and vs arrays must
        // keep the same order.
        const Vector2 corners[4] = {{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}};
        const float us[4] = {u0, u1, u0, u1};
        const float vs[4] = {v0, v0, v1, v1};
        VertexRhwDiffuseTex1 quad[4];
        for (int i = 0; i < 4; ++i) {
            const Vector2 p = Vec2TransformCoord(corners[i], *transform);
            // Pixel centres sit on whole coordinates: the quad edge lies half a pixel before
            // them, so texel centres meet pixel centres.
            quad[i] = VertexRhwDiffuseTex1{p.x - 0.5f, p.y - 0.5f, 0.0f, 1.0f, color, us[i], vs[i]};
        }

        // Saving here only when no batch is open keeps the states stored by Begin from being
        // overwritten.
        const bool implicit = !begun_;
        if (implicit) SaveAndSetStates();
        r = device_->SetTexture(0, texture);
        if (Succeeded(r)) {
            // Texels that land exactly on pixels are sampled at their centres, where linear
            // filtering gives the texel itself: point sampling draws the same pixels for less.
            const bool pointForLinear = TexelAligned(*transform);
            uint32_t minFilter = 0, magFilter = 0;
            if (pointForLinear) {
                // The current filters are read, not assumed, so a filter other than linear that
                // the caller set after Begin stays in force.
                device_->GetTextureStageState(0, TSS::MinFilter, &minFilter);
                device_->GetTextureStageState(0, TSS::MagFilter, &magFilter);
                if (minFilter == TextureFilter::Linear)
                    device_->SetTextureStageState(0, TSS::MinFilter, TextureFilter::Point);
                if (magFilter == TextureFilter::Linear)
                    device_->SetTextureStageState(0, TSS::MagFilter, TextureFilter::Point);
            }
            r = device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(quad[0]));
            // Linear filtering has to come back before the next draw of the batch, which may be
            // scaled or rotated. The result in r stays that of the draw.
            if (pointForLinear) {
                if (minFilter == TextureFilter::Linear) device_->SetTextureStageState(0, TSS::MinFilter, minFilter);
                if (magFilter == TextureFilter::Linear) device_->SetTextureStageState(0, TSS::MagFilter, magFilter);
            }
        }
        if (implicit) RestoreStates();
        return r;
    }

    Result OnLostDevice() override {
        // The batch is closed while begun_ still holds, which also lets go of the saved texture. A
        // later End then fails as having no Begin.
        if (begun_) End();
        lost_ = true;
        return kOk;
    }

    Result OnResetDevice() override {
        // The closed batch is not reopened, so the caller has to call Begin again.
        lost_ = false;
        return kOk;
    }

private:
    // Private, so the object goes away through Release. The body runs before the members are
    // destroyed, so the device and the saved states are still usable.
    ~Sprite() override {
        if (begun_) RestoreStates();
    }

    void SaveAndSetStates() {
        savedRender_.clear();
        savedStage_.clear();
        for (const RenderValue& rv : kRenderStates) {
            uint32_t old = 0;
            // A state that cannot be read is neither changed nor listed for restoring. One that
            // already has the wanted value is still saved, since it may change before End.
            if (Succeeded(device_->GetRenderState(rv.state, &old))) {
                savedRender_.push_back({rv.state, old});
                if (old != rv.value) device_->SetRenderState(rv.state, rv.value);
            }
        }
        for (const StageValue& sv : kStageStates) {
            uint32_t old = 0;
            if (Succeeded(device_->GetTextureStageState(sv.stage, sv.state, &old))) {
                savedStage_.push_back({sv.stage, sv.state, old});
                if (old != sv.value) device_->SetTextureStageState(sv.stage, sv.state, sv.value);
            }
        }
        // Cleared first, so a failed read cannot leave the value of an earlier batch to be
        // restored.
        savedFvf_ = 0;
        device_->GetVertexShader(&savedFvf_);
        if (savedFvf_ != kSpriteFvf) device_->SetVertexShader(kSpriteFvf);
        savedShader_ = 0;
        device_->GetPixelShader(&savedShader_);
        // With a pixel shader set, Direct3D would ignore the colour and alpha operations of the
        // stages.
        if (savedShader_ != 0) device_->SetPixelShader(0);
        device_->GetTexture(0, savedTexture_.put());
    }

    void RestoreStates() {
        // In reverse order, so that a state listed twice ends at its first saved value.
        for (auto it = savedStage_.rbegin(); it != savedStage_.rend(); ++it)
            device_->SetTextureStageState(it->stage, it->state, it->value);
        for (auto it = savedRender_.rbegin(); it != savedRender_.rend(); ++it)
            device_->SetRenderState(it->state, it->value);
        // Set without comparing, as the caller may have changed them since the save.
        device_->SetVertexShader(savedFvf_);
        device_->SetPixelShader(savedShader_);
        device_->SetTexture(0, savedTexture_.get());
        // Dropped at once, so the sprite does not keep the application's texture alive between
        // batches.
        savedTexture_.reset();
    }

    // Starts at 1, the reference that CreateSprite hands to its caller.
    std::atomic<uint32_t> refs_{1};
    RefPtr<IDevice> device_;
    // True only between Begin and End; a draw that saves for itself leaves it false.
    bool begun_ = false;
    bool lost_ = false;
    std::vector<RenderValue> savedRender_;
    std::vector<StageValue> savedStage_;
    uint32_t savedFvf_ = 0;
    uint32_t savedShader_ = 0;
    RefPtr<ITexture> savedTexture_;
};

}  // namespace

Result CreateSprite(IDevice* device, ISprite** sprite) {
    // On failure the output pointer is left unwritten.
    if (!device || !sprite) return kErrInvalidCall;
    *sprite = new Sprite(device);
    return kOk;
}

}  // namespace platform::gfx
