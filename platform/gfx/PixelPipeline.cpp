/*
 * Turns spans of a set-up primitive into blended pixels of the target, choosing the cheapest
 * routine that suits the draw state. The constructor settles what holds for a whole draw,
 * BeginPrimitive then picks mip levels, samplers and a road for one primitive, and the span calls
 * follow that choice. BeginPrimitive, or BeginPair for two triangles shaded together, therefore
 * has to run before spans are shaded. The generic road interpolates attributes and shades pixel by
 * pixel, while the fast and fused roads hand whole runs to vector kernels. Cached column data and
 * row checks belong to the current primitive and are dropped when the next one begins.
 */
#include "platform/gfx/PixelPipeline.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "platform/gfx/ColorMath.h"
#include "platform/gfx/SpanKernels.h"
#include "platform/gfx/Texture.h"

namespace platform::gfx {
namespace {

inline uint32_t AttrsToColor(const float* a) {  // RGBA floats -> ARGB
    return Pack(AttrToByte(a[3]), AttrToByte(a[0]), AttrToByte(a[1]), AttrToByte(a[2]));
}

// One channel group of the fast span: either texture x multiplier, or a constant.
struct FastRule {
    bool fromTexture = false;
    uint32_t value = 0;  // multiplier (texture) or constant
};

// Classifies a stage operation for the fast span; false when it does not fit.
bool ClassifyOp(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t diffuse, uint32_t tfactor, FastRule* rule) {
    // An argument with modifier bits outside the select mask is turned away, since a rule has no
    // way to express them.
    auto plain = [](uint32_t arg) { return (arg & ~TextureArg::SelectMask) == 0; };
    auto constant = [&](uint32_t arg, uint32_t* v) {
        switch (arg) {
            case TextureArg::Diffuse:
            // Current can stand for diffuse because the fast span runs with a single stage, and
            // nothing has been computed before it.
            case TextureArg::Current: *v = diffuse; return true;
            case TextureArg::TFactor: *v = tfactor; return true;
            default: return false;
        }
    };
    if (op == TextureOp::SelectArg1 || op == TextureOp::SelectArg2) {
        const uint32_t arg = op == TextureOp::SelectArg1 ? arg1 : arg2;
        if (!plain(arg)) return false;
        // A bare texture is expressed as texture times white, so one multiply form serves both
        // cases.
        if (arg == TextureArg::Texture) {
            *rule = {true, 0xFFFFFFFFu};
            return true;
        }
        uint32_t v;
        if (!constant(arg, &v)) return false;
        *rule = {false, v};
        return true;
    }
    if (op == TextureOp::Modulate) {
        if (!plain(arg1) || !plain(arg2)) return false;
        uint32_t v1 = 0, v2 = 0;
        const bool t1 = arg1 == TextureArg::Texture, t2 = arg2 == TextureArg::Texture;
        // Texture times texture would need the texel twice, and a rule has room for one constant
        // multiplier.
        if (t1 && t2) return false;
        if (!t1 && !constant(arg1, &v1)) return false;
        if (!t2 && !constant(arg2, &v2)) return false;
        // The argument that is not the texture becomes the multiplier. With neither being the
        // texture, the product is worked out once here instead of at each pixel.
        if (t1 || t2) {
            *rule = {true, t1 ? v2 : v1};
            return true;
        }
        *rule = {false, Pack(Mul255(ChA(v1), ChA(v2)), Mul255(ChR(v1), ChR(v2)), Mul255(ChG(v1), ChG(v2)),
                             Mul255(ChB(v1), ChB(v2)))};
        return true;
    }
    return false;
}

// v of a span whose v does not change along the row, as the four-pixel loop works it out:
// ((rv + 0 * d) * height) * 256 rounded to nearest (rv + 0 is rv, but for -0 which gives +0,
// the same fixed value); out-of-range values saturate like ToFixedTexel.
inline int32_t ToFixedTexelLikeSpan(float rv, float height) {
    // Height is multiplied in before 256 to keep the float rounding of the vector loop. With rv =
    // 0.5 and height 7 this is 3.5 * 256 = 896, the centre of texel 3.
    const float f = (rv * height) * 256.0f;
    // The bounds lie inside the int32 range, so the conversion cannot overflow. NaN fails both
    // comparisons and takes the scalar route below.
    if (f < 1.0e9f && f > -1.0e9f) return _mm_cvtss_si32(_mm_set_ss(f));
    return ToFixedTexel(rv, uint32_t(height));
}

// Atomic, so that one thread may change the limit while another reads it.
std::atomic<uint32_t> spanVectorLimit{512};

}  // namespace

void SetSpanVectorLimit(uint32_t bits) { spanVectorLimit = bits; }
uint32_t SpanVectorLimit() { return spanVectorLimit; }

PixelPipeline::PixelPipeline(const PixelConfig& config)
    : cfg_(config), rowKernel_(BestRowKernel()), filterRow_(BestFilterRow()) {
    // The distortion effect reads textures 0 and 1 whatever the number of active stages.
    sampledStages_ = cfg_.distortion ? 2 : cfg_.activeStages;
    const MergerState& m = cfg_.merger;
    const StageOps& s0 = cfg_.stages[0];
    // The fast span knows one texture, linear coordinates, and either source-over blending or a
    // plain overwrite. Anything needing a decision or extra data per pixel, such as a depth test,
    // a real alpha test, added specular or a partial write mask without blending, rules it out for
    // the whole draw.
    fastEligible_ = cfg_.allowFastSpans && !cfg_.distortion && cfg_.activeStages == 1 && cfg_.sampling[0].texture &&
                    cfg_.sampling[0].projectDivisor < 0 && !cfg_.specularAdd &&
                    (!m.alphaTest || m.alphaFunc == CmpFunc::Always) && !m.depthTest &&
                    (m.blend ? IsSourceOver(m) : (m.writeMask & 0xF) == 0xF) && cfg_.target &&
                    cfg_.target->isRenderable() && (s0.resultArg & TextureArg::SelectMask) != TextureArg::Temp;
    span3dEligible_ = Classify3d();
    avx2_ = __builtin_cpu_supports("avx2");
    ClassifyFused3d();
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        views_[s] = TexelView{};
        // A starting value; BeginPrimitive chooses between the minifying and magnifying sampler
        // for the stages in use.
        samplers_[s] = cfg_.sampling[s].magSampler;
        if (Texture* tex = cfg_.sampling[s].texture) {  // the textures stay for the draw: asked once
            SurfaceDesc d0;
            tex->GetLevelDesc(0, &d0);
            // Slots 0 and 1 hold the size of level 0 and slot 2 the number of levels, which
            // ChooseSampling uses for its scale and its clamp.
            levelSizes_[s][0] = d0.width;
            levelSizes_[s][1] = d0.height;
            levelSizes_[s][2] = tex->GetLevelCount();
        }
    }
}

// Picks one mip level and one sampler for the whole primitive. Without a setup there are no
// derivatives, so it takes maxMipLevel, clamped to the levels present, and the magnifying sampler.
// Without a texture the view is emptied and *sampler stays as it was.
void PixelPipeline::ChooseSampling(uint32_t s, const PrimitiveSetup* setup, TexelView* view,
                                   SamplerState* sampler) const {
    const StageSampling& ss = cfg_.sampling[s];
    if (!ss.texture) {
        *view = TexelView{};
        return;
    }
    Texture* tex = ss.texture;
    uint32_t level = ss.maxMipLevel;
    bool minify = false;
    if (setup) {
        // Each stage owns four consecutive attributes, the first two being u and v.
        const uint32_t ku = kAttrTex + 4 * s, kv = ku + 1;
        float dudx = setup->attr[ku].dx, dudy = setup->attr[ku].dy;
        float dvdx = setup->attr[kv].dx, dvdy = setup->attr[kv].dy;
        if (setup->perspective) {
            // Derivatives at the reference vertex.
            const float rhw = setup->rhw.c != 0.0f ? setup->rhw.c : 1.0f;
            const float u = setup->attr[ku].c / rhw, v = setup->attr[kv].c / rhw;
            // The planes hold u * rhw, so the quotient rule recovers the slope of u itself. With
            // plane slope 0.01, u = 0.5, rhw slope 0.004 and rhw = 1, the result is 0.01 - 0.002 =
            // 0.008.
            dudx = (dudx - u * setup->rhw.dx) / rhw;
            dudy = (dudy - u * setup->rhw.dy) / rhw;
            dvdx = (dvdx - v * setup->rhw.dx) / rhw;
            dvdy = (dvdy - v * setup->rhw.dy) / rhw;
        }
        const float w = float(levelSizes_[s][0]), h = float(levelSizes_[s][1]);
        // Squared length, in texels, of a one-pixel step to the right; the next line does the same
        // for a step down. The longer one decides, which avoids aliasing along the steeper
        // direction.
        const float rx = (dudx * w) * (dudx * w) + (dvdx * h) * (dvdx * h);
        const float ry = (dudy * w) * (dudy * w) + (dvdy * h) * (dvdy * h);
        const float rho2 = std::max(rx, ry);
        minify = rho2 > 1.002f;  // a little above 1:1, so that exact copies magnify
        if (ss.mipFilter != TextureFilter::None && levelSizes_[s][2] > 1 && minify) {
            // Halving the logarithm of the squared length saves a square root. rho2 = 16 means 4
            // texels per pixel and gives level 2; rho2 = 2 gives 0.5, which rounds up to level 1.
            const float lod = 0.5f * std::log2(rho2);
            // maxMipLevel is the most detailed level allowed, so the computed level can only move
            // towards smaller images.
            level = std::max(level, uint32_t(std::max(0.0f, std::floor(lod + 0.5f))));
        }
    }
    if (level >= levelSizes_[s][2]) level = levelSizes_[s][2] - 1;
    *view = tex->View(level);
    *sampler = minify ? ss.minSampler : ss.magSampler;
}

// Resets the choices left by the previous primitive and makes them anew. A null setup still
// selects textures but leaves the fast, fused and flat roads off.
void PixelPipeline::BeginPrimitive(const PrimitiveSetup* setup) {
    // Views and samplers come first because the roads chosen below depend on them.
    for (uint32_t s = 0; s < sampledStages_; ++s) ChooseSampling(s, setup, &views_[s], &samplers_[s]);
    fastActive_ = false;
    fusedActive_ = false;
    if (fusedEligible_ && setup) BeginFused3d(*setup);
    flatActive_ = !fusedActive_ && setup && BeginFlat(*setup);
    rowCheck_.valid = false;
    // The cache keys hold neither the u slope nor the texture, so entries from another primitive
    // could match by accident if they were kept.
    for (ColumnCache& cc : columns_) cc.valid = false;
    // The fast span steps u and v linearly across the row, which is wrong under perspective.
    if (fastEligible_ && setup && !setup->perspective) {
        bool constantDiffuse = true;
        // The recipe bakes diffuse into constants, so any slope in any of its four channels rules
        // the fast span out.
        for (uint32_t i = 0; i < 4; ++i)
            if (setup->attr[kAttrDiffuse + i].dx != 0.0f || setup->attr[kAttrDiffuse + i].dy != 0.0f)
                constantDiffuse = false;
        if (constantDiffuse) {
            float d[4];
            for (uint32_t i = 0; i < 4; ++i) d[i] = setup->attr[kAttrDiffuse + i].c;
            const uint32_t diffuse = AttrsToColor(d);
            const StageOps& s0 = cfg_.stages[0];
            FastRule color, alpha;
            bool ok = ClassifyOp(s0.colorOp, s0.colorArg1, s0.colorArg2, diffuse, cfg_.tfactor, &color);
            // With the alpha operation disabled, alpha passes through from diffuse as a constant.
            if (s0.alphaOp == TextureOp::Disable) alpha = {false, diffuse};
            else ok = ok && ClassifyOp(s0.alphaOp, s0.alphaArg1, s0.alphaArg2, diffuse, cfg_.tfactor, &alpha);
            if (ok) {
                FastRecipe& r = recipe_;
                // Colour and alpha rules merge into one word per role, with texMask marking the
                // channels that come from the texture. For colour = texture * diffuse, alpha
                // disabled and diffuse 0xFF808080: mul is 0x00808080, texMask 0x00FFFFFF and
                // constant 0xFF808080.
                r.mul = (color.fromTexture ? (color.value & 0x00FFFFFFu) : 0u) |
                        (alpha.fromTexture ? (alpha.value & 0xFF000000u) : 0u);
                r.texMask = (color.fromTexture ? 0x00FFFFFFu : 0u) | (alpha.fromTexture ? 0xFF000000u : 0u);
                r.constant = (color.value & 0x00FFFFFFu) | (alpha.value & 0xFF000000u);
                fastActive_ = true;
                kernelArgs_.mul = r.mul;
                kernelArgs_.texMask = r.texMask;
                kernelArgs_.constant = r.constant;
                kernelArgs_.blend = cfg_.merger.blend;
                kernelArgs_.force = cfg_.target->format() == Format::X8R8G8B8 ? 0xFF000000u : 0u;
            }
        }
    }
}

uint32_t PixelPipeline::SampleStage(uint32_t s, const float* tc) const {
    // A stage without a texture reads as opaque white, the neutral value for a modulate.
    if (!views_[s].texels) return 0xFFFFFFFFu;
    float u = tc[0], v = tc[1];
    const int32_t div = cfg_.sampling[s].projectDivisor;
    // div is the index within tc of the coordinate to divide by; zero or less means no projection.
    // A zero divisor leaves u and v undivided rather than producing infinities.
    if (div > 0) {
        const float q = tc[div];
        if (q != 0.0f) {
            u /= q;
            v /= q;
        }
    }
    return Sample(views_[s], samplers_[s], u, v);
}

// Texture 0 supplies an offset and a strength, and texture 1 is read at the shifted position.
// Three coordinate sets are needed: where to read the offset, the projected base position, and the
// scale of the shift.
uint32_t PixelPipeline::RunDistortion(const float* attrs, bool* discard) const {
    const float* t0 = attrs + kAttrTex;
    const float* t1 = attrs + kAttrTex + 4;
    const float* t2 = attrs + kAttrTex + 8;
    const uint32_t s = views_[0].texels ? Sample(views_[0], samplers_[0], t0[0], t0[1]) : 0xFFFFFFFFu;
    const float sr = float(ChR(s)) / 255.0f, sg = float(ChG(s)) / 255.0f, sa = float(ChA(s)) / 255.0f;
    // A zero fourth coordinate is replaced by 1 so that the division stays finite.
    const float w = t1[3] != 0.0f ? t1[3] : 1.0f;
    float px = t1[0] / w, py = t1[1] / w;
    const float kx = t2[0] * -1.0f, ky = t2[1] * 1.0f;
    // Red and green map from 0..1 to -1..1, so mid grey hardly shifts, and alpha scales the
    // result. Full red with full alpha moves px by exactly kx, whose sign is opposite to t2[0].
    px += (2.0f * sr - 1.0f) * kx * sa;
    py += (2.0f * sg - 1.0f) * ky * sa;
    // The cut falls between alpha bytes 12 (0.047, discarded) and 13 (0.051, kept).
    if (sa - 0.05f < 0.0f) {
        *discard = true;
        return 0;
    }
    *discard = false;
    const uint32_t c = views_[1].texels ? Sample(views_[1], samplers_[1], px, py) : 0xFFFFFFFFu;
    return c | 0xFF000000u;
}

// The order matters: depth test, colour, alpha test, depth write, blend. A pixel rejected at any
// test leaves both depth and colour untouched.
void PixelPipeline::ShadePixel(int32_t x, int32_t y, float z, const float* attrs) {
    const MergerState& m = cfg_.merger;
    float* depthCell = nullptr;
    // Testing depth first spares hidden pixels the texture work. cfg_.depth must be set whenever
    // depthTest is on.
    if (m.depthTest) {
        depthCell = cfg_.depth->depth() + size_t(y) * cfg_.depth->width() + x;
        if (!Compare(m.depthFunc, z, *depthCell)) return;
    }
    uint32_t color;
    if (cfg_.distortion) {
        bool discard = false;
        color = RunDistortion(attrs, &discard);
        if (discard) return;
    } else {
        uint32_t tex[kMaxTextureStages];
        for (uint32_t s = 0; s < sampledStages_; ++s) tex[s] = SampleStage(s, attrs + kAttrTex + 4 * s);
        CombinerInputs in;
        in.diffuse = AttrsToColor(attrs + kAttrDiffuse);
        in.specular = AttrsToColor(attrs + kAttrSpecular);
        in.tfactor = cfg_.tfactor;
        in.texture = tex;
        color = CombineStages(cfg_.stages, cfg_.activeStages, in);
    }
    if (cfg_.specularAdd) {
        const uint32_t sp = AttrsToColor(attrs + kAttrSpecular);
        // Channels saturate, so 200 + 100 gives 255; alpha is not affected by specular.
        color = Pack(ChA(color), std::min(255u, ChR(color) + ChR(sp)), std::min(255u, ChG(color) + ChG(sp)),
                     std::min(255u, ChB(color) + ChB(sp)));
    }
    if (m.alphaTest && !CompareInt(m.alphaFunc, ChA(color), m.alphaRef & 0xFF)) return;
    // depthCell is null with the depth test off, so depthWrite alone writes nothing.
    if (depthCell && m.depthWrite) *depthCell = z;
    uint32_t* px = cfg_.target->row32(uint32_t(y)) + x;
    *px = BlendPixel(m, color, *px);
}

void PixelPipeline::ShadeSpan(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    if (x0 >= x1) return;
    // Tried from the most specialised road to the general one. Several flags may be true at once,
    // and the first match wins.
    if (fastActive_) ShadeSpanFast(y, x0, x1, setup);
    else if (fusedActive_)
        ShadeFused3d(y, x0, x1);
    else if (flatActive_) ShadeSpanFlat(y, x0, x1, setup);
    else if (span3dEligible_) ShadeSpan3d(y, x0, x1, setup);
    else ShadeSpanGeneric(y, x0, x1, setup);
}

namespace {

// True when z along the row from `first` to `last` lies at or below the depth floor at both
// ends (z is worked out the fused road's way, and that is monotonic along the row).
inline bool UnderFloor(const FusedPlanes& p, float floor, int32_t y, int32_t first, int32_t last) {
    const float base = p.z.c + p.z.dy * (float(y) - p.y0);
    // Both ends are inclusive columns. With base 0.2, slope 0.01 and p.x0 = 0, columns 10 to 20
    // give 0.3 and 0.4, under a floor of 0.5. A NaN fails the comparison, so such a span keeps its
    // ordinary depth test.
    return base + p.z.dx * (float(first) - p.x0) <= floor && base + p.z.dx * (float(last) - p.x0) <= floor;
}

// True when z lies at or below the depth floor over rows [top, bottom] and columns [left,
// right]: z is monotonic along the rows and down the columns, so the corners decide.
inline bool BoxUnderFloor(const FusedPlanes& p, float floor, int32_t top, int32_t bottom, int32_t left,
                          int32_t right) {
    return UnderFloor(p, floor, top, left, right) && UnderFloor(p, floor, bottom, left, right);
}

// The rows and columns a batch of spans covers.
template <typename S>
inline void SpansBox(const S* spans, uint32_t count, int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) {
    *top = *left = INT32_MAX;
    *bottom = *right = INT32_MIN;
    for (uint32_t i = 0; i < count; ++i) {
        // Empty spans do not widen the box. If nothing remains, top stays above bottom, which the
        // caller checks before trusting the corners.
        if (spans[i].x0 >= spans[i].x1) continue;
        *top = std::min(*top, spans[i].y);
        *bottom = std::max(*bottom, spans[i].y);
        *left = std::min(*left, spans[i].x0);
        *right = std::max(*right, spans[i].x1 - 1);
    }
}

}  // namespace

void PixelPipeline::ShadeSpans(const Span* spans, uint32_t count, const PrimitiveSetup& setup) {
    if (!fusedActive_) {
        for (uint32_t i = 0; i < count; ++i) ShadeSpan(spans[i].y, spans[i].x0, spans[i].x1, setup);
        return;
    }
    ShadeFusedBatches(spans, count, false);
}

// Spans of the fused road a batch at a time; `pair`: of the pair's two triangles.
template <typename S>
void PixelPipeline::ShadeFusedBatches(const S* spans, uint32_t count, bool pair) {
    constexpr uint32_t kBatch = 128;
    FusedSpan batch[kBatch];
    // Target and depth layout is gathered once per call, not once per span.
    FusedRows rows = FusedRowsNow();
    if (rows.floorKnown) {  // every triangle under the floor over the spans: no span's depths are read
        int32_t top, bottom, left, right;
        SpansBox(spans, count, &top, &bottom, &left, &right);
        // For a pair both planes are tested over the whole box, though each covers just a part of
        // it. That is stricter than needed, and a failure merely leaves the decision to the single
        // spans.
        rows.allPass = top <= bottom && BoxUnderFloor(fused_, rows.floor, top, bottom, left, right) &&
                       (!pair || BoxUnderFloor(pairPlanes_, rows.floor, top, bottom, left, right));
    }
    for (uint32_t i = 0; i < count;) {
        uint32_t n = 0;
        // i also advances over empty spans while n counts those kept. 300 non-empty spans go out
        // as 128, 128 and 44.
        for (; i < count && n < kBatch; ++i)
            if (spans[i].x0 < spans[i].x1) FillFusedSpan(rows, spans[i], &batch[n++]);
        ShadeFusedSpans(batch, n);
    }
}

// Prepares two triangles for shared batches. b is begun first so that the pipeline ends up in the
// state of a, with the planes of b kept aside. After a false return the state may belong to either
// triangle, so each has to be begun again before it is shaded.
bool PixelPipeline::BeginPair(const PrimitiveSetup& a, const PrimitiveSetup& b) {
    BeginPrimitive(&b);
    if (!fusedActive_) return false;
    // A copy is needed because beginning a overwrites fused_.
    const Span3dFused second = fused_;
    BeginPrimitive(&a);
    if (!fusedActive_) return false;
    const Span3dFused& f = fused_;
    // The kernels receive fused_ for the whole batch and just the planes vary by span. Texture
    // view, sampler and diffuse handling must therefore agree, or b would be drawn with the
    // settings of a.
    const bool same = f.perspective == second.perspective && f.sharedDiffuse == second.sharedDiffuse &&
                      f.flatDiffuseOn == second.flatDiffuseOn && f.flatDiffuse == second.flatDiffuse &&
                      f.view.texels == second.view.texels && f.view.width == second.view.width &&
                      f.view.height == second.view.height && f.view.pitch == second.view.pitch &&
                      f.sampler.addressU == second.sampler.addressU &&
                      f.sampler.addressV == second.sampler.addressV && f.sampler.border == second.sampler.border &&
                      f.sampler.linear == second.sampler.linear && f.wrapMaskU == second.wrapMaskU &&
                      f.wrapMaskV == second.wrapMaskV;
    if (same) pairPlanes_ = second;
    return same;
}

// Valid only after BeginPair returned true, since spans may refer to pairPlanes_.
void PixelPipeline::ShadePairSpans(const PairSpan* spans, uint32_t count) { ShadeFusedBatches(spans, count, true); }

void PixelPipeline::ShadeFused3d(int32_t y, int32_t x0, int32_t x1) {
    FusedSpan span;
    FillFusedSpan(FusedRowsNow(), Span{y, x0, x1}, &span);
    ShadeFusedSpans(&span, 1);
}

void PixelPipeline::ShadeFusedSpans(const FusedSpan* spans, uint32_t count) {
    if (fused512_) ShadeSpans3dFusedAvx512(fused_, spans, count);
    else ShadeSpans3dFusedAvx2(fused_, spans, count);
}

PixelPipeline::FusedRows PixelPipeline::FusedRowsNow() const {
    FusedRows r;
    r.target = cfg_.target->data();
    // This pitch counts bytes, while depthPitch below counts floats; the row arithmetic in
    // FillFusedSpan relies on the difference.
    r.targetPitch = size_t(cfg_.target->pitch());
    r.targetHeight = cfg_.target->height();
    if (cfg_.merger.depthTest) {
        r.depth = cfg_.depth->depth();
        r.depthPitch = cfg_.depth->width();
        r.depthHeight = cfg_.depth->height();
        r.floor = cfg_.depthFloor;
        // Comparing the floor with itself rejects NaN. Depth writes rule the shortcut out because
        // a span that skips the test is given no depth row to store into.
        r.floorKnown = r.floor == r.floor && !fused_.depthWrite;
    }
    return r;
}

// A span of the fused road, with the rows a little further down (the next rows of the triangle,
// most likely) to fetch ahead into the cache: a triangle's rows lie a whole target row apart,
// which the processor does not foresee. Filled in place (a returned copy of the struct stalls
// on its own stores).
inline void PixelPipeline::FillFusedSpan(const FusedRows& r, const Span& s, FusedSpan* out) const {
    // A single triangle is a pair span split at its right end: the second part is empty and both
    // parts use fused_.
    FillFusedSpan(r, PairSpan{s.y, s.x0, s.x1, s.x1, 0, 0}, out);
}

inline void PixelPipeline::FillFusedSpan(const FusedRows& r, const PairSpan& s, FusedSpan* out) const {
    constexpr uint32_t kRowsAhead = 2;
    const int32_t y = s.y;
    // Zero selects the triangle in fused_, anything else the one in pairPlanes_.
    const FusedPlanes* first = s.first ? &pairPlanes_ : &fused_;
    const FusedPlanes* second = s.second ? &pairPlanes_ : &fused_;
    float* depthRow = nullptr;
    const float* depthAhead = nullptr;
    // Keeps the prefetch pointers inside the surface: with 480 rows, y = 477 still looks ahead to
    // row 479, but y = 478 does not.
    const bool ahead = uint32_t(y) + kRowsAhead < r.targetHeight;
    // A span whose z lie at or below the depth floor passes "less or equal" at every pixel: its
    // depths are not read.
    bool passes = r.allPass;
    if (r.floorKnown && !passes) {
        // The first triangle covers [x0, split) and the second [split, x1). An empty part counts
        // as passing, so its planes are not evaluated.
        passes = (s.split == s.x0 || UnderFloor(*first, r.floor, y, s.x0, s.split - 1)) &&
                 (s.split == s.x1 || UnderFloor(*second, r.floor, y, s.split, s.x1 - 1));
    }
    if (r.depth && !passes) {
        // depthRow stays null both when there is no depth test and when the span is known to pass.
        depthRow = r.depth + size_t(y) * r.depthPitch;
        if (ahead && uint32_t(y) + kRowsAhead < r.depthHeight) depthAhead = depthRow + kRowsAhead * r.depthPitch;
    }
    uint8_t* const row = r.target + size_t(y) * r.targetPitch;
    out->y = y;
    out->x0 = s.x0;
    out->x1 = s.x1;
    out->split = s.split;
    out->first = first;
    out->second = second;
    out->row = reinterpret_cast<uint32_t*>(row);
    out->depthRow = depthRow;
    out->rowAhead = ahead ? reinterpret_cast<const uint32_t*>(row + kRowsAhead * r.targetPitch) : nullptr;
    out->depthAhead = depthAhead;
}

void PixelPipeline::ShadeSpanGeneric(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    // Zeroed so that attributes beyond attrCount read as 0 in ShadePixel.
    float attrs[kMaxAttrs] = {};
    const uint32_t n = setup.attrCount;
    float rows[kMaxAttrs];
    for (uint32_t i = 0; i < n; ++i) rows[i] = setup.RowBase(setup.attr[i], y);
    const float zRow = setup.RowBase(setup.z, y);
    const float rhwRow = setup.RowBase(setup.rhw, y);
    for (int32_t x = x0; x < x1; ++x) {
        const float z = setup.At(setup.z, zRow, x);
        if (setup.perspective) {
            const float rhw = setup.At(setup.rhw, rhwRow, x);
            // Attributes were interpolated multiplied by rhw, so multiplying by w undoes that:
            // 0.25 with rhw 0.5 becomes 0.5. A zero rhw gives zero attributes instead of
            // infinities. z is used as interpolated.
            const float w = rhw != 0.0f ? 1.0f / rhw : 0.0f;
            for (uint32_t i = 0; i < n; ++i) attrs[i] = setup.At(setup.attr[i], rows[i], x) * w;
        } else {
            for (uint32_t i = 0; i < n; ++i) attrs[i] = setup.At(setup.attr[i], rows[i], x);
        }
        ShadePixel(x, y, z, attrs);
    }
}

void PixelPipeline::ShadeSpanFast(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup) {
    const Plane& pu = setup.attr[kAttrTex];
    const Plane& pv = setup.attr[kAttrTex + 1];
    const float ru = setup.RowBase(pu, y), rv = setup.RowBase(pv, y);
    const TexelView& view = views_[0];
    const SamplerState& smp = samplers_[0];
    const RowKernelArgs& ka = kernelArgs_;
    uint32_t* row = cfg_.target->row32(uint32_t(y));
    const float w = float(view.width), h = float(view.height);
    const bool point = !smp.linear;
    const int32_t n = x1 - x0;

    // Combines and blends `count` fetched texels into the row from column `at`.
    auto emit = [&](const uint32_t* texels, int32_t at, int32_t count) {
        // Kernels report how many pixels they finished, and each next step resumes there. If the
        // wide kernel takes 8 of 11, three are left for the padded copies, which keep the
        // four-pixel kernel from touching memory beyond the run.
        int32_t done = rowKernel_(texels, row + at, count, ka);
        done += RowKernelSse2(texels + done, row + at + done, count - done, ka);
        const int32_t rest = count - done;
        if (rest > 0) {  // the last few pixels through the four-pixel kernel, on copies
            alignas(16) uint32_t src[4] = {}, dst[4] = {};
            std::copy_n(texels + done, rest, src);
            std::copy_n(row + at + done, rest, dst);
            RowKernelSse2(src, dst, 4, ka);
            std::copy_n(dst, rest, row + at + done);
        }
    };

    // Unscaled copies: one texel per pixel along a texel row. The texel numbers are those of the
    // per-pixel coordinates as long as no coordinate sits near a texel boundary, or all of them
    // are exact fixed-point values; bilinear filtering of coordinates exactly on texel centres
    // reads those texels alone. The column part depends only on the span when u does not vary
    // with y, so it is worked out once per primitive.
    if (pv.dx == 0.0f && n >= 8 && std::fabs(pu.dx * w - 1.0f) < 1e-5f) {
        RowCheck& rc = rowCheck_;
        // The check can be reused on the next row only if the span has the same ends and u does
        // not change with y.
        if (!(rc.valid && rc.x0 == x0 && rc.x1 == x1 && pu.dy == 0.0f)) {
            const float f0 = setup.At(pu, ru, x0) * w * 256.0f, f1 = setup.At(pu, ru, x1 - 1) * w * 256.0f;
            rc.fu0 = ToFixedTexel(setup.At(pu, ru, x0), view.width);
            const int32_t fu1 = ToFixedTexel(setup.At(pu, ru, x1 - 1), view.width);
            const int32_t frac = rc.fu0 & 255;
            const bool exact = std::fabs(f0 - float(rc.fu0)) < 0.25f && std::fabs(f1 - float(fu1)) < 0.25f;
            // Point sampling tolerates any position at least 8/256 of a texel from a boundary.
            // Bilinear needs the exact centre, fraction 128, where the neighbours have no weight.
            const bool safe = point ? ((frac >= 8 && frac <= 248) || exact) : (exact && frac == 128);
            // The ends must be exactly n - 1 texels apart (1792 for n = 8) and the run must lie
            // inside the texture, because a straight copy does no wrapping or clamping.
            rc.ok = safe && fu1 - rc.fu0 == 256 * (n - 1) && rc.fu0 >= 0 && (rc.fu0 >> 8) + n <= int32_t(view.width);
            rc.x0 = x0;
            rc.x1 = x1;
            rc.valid = true;
        }
        if (rc.ok) {
            const int32_t fv = ToFixedTexel(setup.At(pv, rv, x0), view.height);
            // A v outside the texture needs the address mode, so it falls through to the general
            // path.
            bool rowOk = fv >= 0 && fv < (int32_t(view.height) << 8);
            if (rowOk && !point) {
                const float fvf = setup.At(pv, rv, x0) * h * 256.0f;
                rowOk = (fv & 255) == 128 && std::fabs(fvf - float(fv)) < 0.25f;
            }
            if (rowOk) {
                emit(view.texels + size_t(fv >> 8) * view.pitch + (rc.fu0 >> 8), x0, n);
                return;
            }
        }
    }

    // Everything else: coordinates four at a time (the same arithmetic as the per-pixel
    // routine), texels by the vector bilinear routine or fetched one by one for point
    // filtering, then the row kernels.
    const __m128 vx0 = _mm_set1_ps(setup.x0);
    const __m128 vdu = _mm_set1_ps(pu.dx), vdv = _mm_set1_ps(pv.dx);
    const __m128 vru = _mm_set1_ps(ru), vrv = _mm_set1_ps(rv);
    const __m128 vw = _mm_set1_ps(w), vh = _mm_set1_ps(h), k256 = _mm_set1_ps(256.0f);
    const __m128 kBig = _mm_set1_ps(1.0e9f), kNegBig = _mm_set1_ps(-1.0e9f);
    const int32_t limU = int32_t(view.width) << 8, limV = int32_t(view.height) << 8;
    constexpr int32_t kChunk = 128;
    alignas(32) uint32_t texels[kChunk];
    alignas(32) int32_t cu[kChunk], cv[kChunk];
    for (int32_t cx = x0; cx < x1; cx += kChunk) {
        const int32_t m = std::min(kChunk, x1 - cx);
        // Coordinates for whole groups of eight: those past the span are worked out (harmlessly)
        // but their texels are never stored.
        const int32_t groups = (m + 7) & ~7;
        // A row of constant v (axis-aligned quads) filters linearly through the column blends.
        const int32_t* columns = cu;
        // Chunks beyond the last slot share it, and the cx in the key keeps them from using each
        // other's columns.
        ColumnCache& cc = columns_[std::min((cx - x0) / kChunk, kColumnRuns - 1)];
        bool columnsOk = false;
        if (!point && pv.dx == 0.0f) {
            // Comparing the bits of the float tells -0 from +0 and lets a NaN match itself.
            const uint32_t rowBase = std::bit_cast<uint32_t>(ru);
            if (pu.dy == 0.0f && groups <= ColumnCache::kColumns) {
                // Columns and their blend plan are rebuilt only when the chunk, its length or its
                // starting u differs, so the rows of an axis-aligned quad reuse them.
                if (!(cc.valid && cc.cx == cx && cc.count == m && cc.rowBase == rowBase)) {
                    cc.ok = FixedRowU(setup.x0, ru, pu.dx, w, cx, groups, cc.cu);
                    if (cc.ok) PlanConstantVColumns(view, smp, cc.cu, m, &cc.plan);
                    else cc.plan.ok = false;
                    cc.cx = cx;
                    cc.count = m;
                    cc.rowBase = rowBase;
                    cc.valid = true;
                }
                columns = cc.cu;
                columnsOk = cc.ok;
            } else {
                columnsOk = FixedRowU(setup.x0, ru, pu.dx, w, cx, groups, cu);
            }
        }
        if (columnsOk) {
            const int32_t fv = ToFixedTexelLikeSpan(rv, h);
            // columns still points at cu when the cache was not used, in which case there is no
            // prepared plan. If the filter declines, the loop below recomputes cu and cv from
            // scratch.
            const bool filtered = columns == cu ? FilterRowConstantV(view, smp, columns, fv, m, texels)
                                                : FilterRowConstantV(view, smp, cc.plan, columns, fv, m, texels);
            if (filtered) {
                emit(texels, cx, m);
                continue;
            }
        }
        for (int32_t k = 0; k < groups; k += 4) {
            const int32_t x = cx + k;
            const __m128 d = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), vx0);
            const __m128 fu = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(vru, _mm_mul_ps(vdu, d)), vw), k256);
            const __m128 fv = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(vrv, _mm_mul_ps(vdv, d)), vh), k256);
            // NaN fails every comparison, so one bad lane sends its whole group of four to the
            // scalar conversion.
            const __m128 ok = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(fu, kBig), _mm_cmpgt_ps(fu, kNegBig)),
                                         _mm_and_ps(_mm_cmplt_ps(fv, kBig), _mm_cmpgt_ps(fv, kNegBig)));
            if (_mm_movemask_ps(ok) == 0xF) {
                _mm_store_si128(reinterpret_cast<__m128i*>(cu + k), _mm_cvtps_epi32(fu));
                _mm_store_si128(reinterpret_cast<__m128i*>(cv + k), _mm_cvtps_epi32(fv));
            } else {  // out of the safe range (or NaN): the scalar conversion saturates
                for (int j = 0; j < 4; ++j) {
                    cu[k + j] = ToFixedTexel(setup.At(pu, ru, x + j), view.width);
                    cv[k + j] = ToFixedTexel(setup.At(pv, rv, x + j), view.height);
                }
            }
        }
        if (point) {
            for (int32_t k = 0; k < m; ++k) {
                // Inside the texture the texel is read directly: 896 >> 8 is column 3. Coordinates
                // outside go through SampleFixed, which is given the sampler for them.
                if (cu[k] >= 0 && cu[k] < limU && cv[k] >= 0 && cv[k] < limV)
                    texels[k] = view.texels[size_t(cv[k] >> 8) * view.pitch + uint32_t(cu[k] >> 8)];
                else
                    texels[k] = SampleFixed(view, smp, cu[k], cv[k]);
            }
        } else {
            filterRow_(view, smp, cu, cv, m, texels);
        }
        emit(texels, cx, m);
    }
}

}  // namespace platform::gfx
