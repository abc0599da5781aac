/*
 * Turns raw vertices of a flexible layout into processed ones: a position, two colours as 0..255
 * floats and four coordinates per texture stage. The constructor decodes the layout and the device
 * state once into offsets, flags, matrices and prepared lights, and the const processing methods
 * only read these. Projection, material and texture matrices are still read from st_ while
 * vertices are processed. Process sends simple set-ups to ProcessPlain and does lighting, weights
 * and generated coordinates itself. ProcessCorner and ProcessCorners4 serve the narrower case that
 * cornerReady_ describes.
 */
#include "platform/gfx/VertexPipeline.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/ColorMath.h"

namespace platform::gfx {

// Vectors are rows: a point sent through the product goes through `a` first and then `b`, so world
// before view is Multiply(world, view).
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Takes the point's w as 1, so row 3 is added as the translation: (1, 2, 3) with an identity
// matrix whose last row is (10, 0, 0, 1) gives (11, 2, 3, 1). A projection fed with a camera
// position therefore ignores that position's fourth value.
void TransformPoint(const Matrix& m, const float in[3], float out[4]) {
    // The four columns at once: per lane ((x * m0 + y * m1) + z * m2) + m3, as written out.
    const __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]);
    const __m128 r3 = _mm_loadu_ps(m.m[3]);
    __m128 t = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(in[0]), r0), _mm_mul_ps(_mm_set1_ps(in[1]), r1));
    t = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(in[2]), r2));
    _mm_storeu_ps(out, _mm_add_ps(t, r3));
}

namespace {

// Inverse transpose of the upper 3 x 3 (for normals), row-vector convention.
void NormalMatrix(const Matrix& m, float out[9]) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    // A matrix that flattens space would divide by zero here; it gets its bare cofactors instead.
    // For a scale of (2, 1, 1) the determinant is 2 and the diagonal comes out as 0.5, 1, 1.
    if (std::fabs(det) < 1e-20f) det = 1.0f;
    const float k = 1.0f / det;
    // inverse = adj^T / det; inverse transpose = cofactor matrix / det
    const float r[9] = {A * k, B * k, C * k, D * k, E * k, F * k, G * k, H * k, I * k};
    std::memcpy(out, r, sizeof r);
}

inline void TransformNormal(const float nm[9], const float n[3], float out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = n[0] * nm[j * 3 + 0] + n[1] * nm[j * 3 + 1] + n[2] * nm[j * 3 + 2];
}

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A vector of nearly no length is left as it is, so a zero normal stays zero and catches no
// diffuse light.
inline void Normalize3(float* v) {
    const float l = std::sqrt(Dot3(v, v));
    if (l > 1e-20f) {
        v[0] /= l;
        v[1] /= l;
        v[2] /= l;
    }
}

// A colour channel's byte as the unlit vertex passes it on: FloatToByte of its 0..1 value, one
// table entry a byte.
struct ChannelTable {
    float v[256] = {};
    constexpr ChannelTable() {
        for (uint32_t i = 0; i < 256; ++i) v[i] = float(FloatToByte(float(i) / 255.0f));
    }
};
constexpr ChannelTable kChannelBytes;
// Checks while compiling that i / 255 comes back as i for all 256 bytes. ProcessCorner returns the
// stored diffuse untouched, so a change to FloatToByte that moved even one byte to its neighbour
// would part it from ProcessPlain; the build stops instead.
constexpr bool ChannelBytesKeepTheirValues() {
    for (uint32_t i = 0; i < 256; ++i)
        if (kChannelBytes.v[i] != float(i)) return false;
    return true;
}
static_assert(ChannelBytesKeepTheirValues(), "ProcessCorner passes colours on as they are stored");

inline void ColorToFloats(Color c, float* out) {  // RGBA 0..1
    out[0] = float(ChR(c)) / 255.0f;
    out[1] = float(ChG(c)) / 255.0f;
    out[2] = float(ChB(c)) / 255.0f;
    out[3] = float(ChA(c)) / 255.0f;
}

// Copied rather than cast: a vertex may start at any address, and reading bytes through a float
// pointer breaks the aliasing rules.
inline float Load(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
inline uint32_t LoadU(const uint8_t* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    return u;
}

}  // namespace

VertexPipeline::VertexPipeline(const DeviceState& st, uint32_t fvf, uint32_t stages)
    : st_(st), stages_(stages > kMaxTextureStages ? kMaxTextureStages : stages) {
    const uint32_t pos = fvf & Fvf::PositionMask;
    pretransformed_ = pos == Fvf::XyzRhw;
    // `off` walks the vertex in its fixed order: position, weights, normal, point size, diffuse,
    // specular, texture sets. With an Xyz position, a normal, a diffuse colour and one texture
    // set, the last three start at 12, 24 and 28. A field left out or moved here shifts those
    // behind it.
    uint32_t off = 0;
    if (pos == Fvf::Xyz) off = 12;
    else if (pos == Fvf::XyzRhw) off = 16;
    else if (pos >= Fvf::XyzB1) {
        // Position codes step by two, so the code two above XyzB1 means two weights, and the next
        // field starts at 12 + 8 = 20.
        betas_ = (pos - Fvf::XyzB1) / 2 + 1;
        off = 12 + 4 * betas_;
    }
    hasNormal_ = fvf & Fvf::Normal;
    if (hasNormal_) {
        offNormal_ = off;
        off += 12;
    }
    if (fvf & Fvf::PSize) off += 4;
    hasDiffuse_ = fvf & Fvf::Diffuse;
    if (hasDiffuse_) {
        offDiffuse_ = off;
        off += 4;
    }
    hasSpecular_ = fvf & Fvf::Specular;
    if (hasSpecular_) {
        offSpecular_ = off;
        off += 4;
    }
    texSets_ = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    if (texSets_ > 8) texSets_ = 8;
    for (uint32_t i = 0; i < texSets_; ++i) {
        offTex_[i] = off;
        off += 4 * FvfTexCoordFloats(fvf, i);
    }

    lighting_ = !pretransformed_ && st.rs(RenderState::Lighting) != 0;
    specularOn_ = st.rs(RenderState::SpecularEnable) != 0;
    normalize_ = st.rs(RenderState::NormalizeNormals) != 0;
    localViewer_ = st.rs(RenderState::LocalViewer) != 0;
    // Camera-space normals feed lighting and the normal and reflection coordinates; without
    // either they are not worked out.
    normalsUsed_ = lighting_;
    for (uint32_t s = 0; s < stages_; ++s) {
        const uint32_t gen = st.tss(s, TextureStageState::TexCoordIndex) & 0xFFFF0000u;
        normalsUsed_ = normalsUsed_ || gen == TexCoordIndexFlags::CameraSpaceNormal ||
                       gen == TexCoordIndexFlags::CameraSpaceReflectionVector;
    }

    for (uint32_t s = 0; s < stages_; ++s) {
        StageSource& src = stageSource_[s];
        const uint32_t idx = st.tss(s, TextureStageState::TexCoordIndex);
        // The low half picks the set of the vertex, the high half how coordinates are generated:
        // 0x00010002 splits into set 2 and mode 0x00010000.
        src.set = idx & 0xFFFF;
        src.gen = idx & 0xFFFF0000u;
        src.floats = src.set < texSets_ ? FvfTexCoordFloats(fvf, src.set) : 0;
        src.transform = (st.tss(s, TextureStageState::TextureTransformFlags) & 0xFF) != 0;
    }

    // Pretransformed vertices need neither matrices nor lights; plain_ and cornerReady_ are worked
    // out only for the others.
    if (pretransformed_) return;
    const uint32_t vb = st.rs(RenderState::VertexBlend);
    if (vb >= VertexBlendFlags::Weights1 && vb <= VertexBlendFlags::Weights3 && betas_ > 0) blendWeights_ = vb;
    // n weights blend n + 1 matrices, the last one taking what the weights leave; without blending
    // only world 0 is used.
    for (uint32_t k = 0; k <= blendWeights_; ++k) {
        worldView_[k] = Multiply(st.world[k], st.view);
        NormalMatrix(worldView_[k], normalMatrix_[k]);
    }
    ColorToFloats(st.rs(RenderState::Ambient), &ambient_.r);
    // ProcessPlain has no code for blending, normals, lights or generated coordinates, so each of
    // them must rule it out here.
    plain_ = blendWeights_ == 0 && !lighting_ && !normalsUsed_;
    for (uint32_t s = 0; s < stages_; ++s)
        plain_ = plain_ && stageSource_[s].gen != TexCoordIndexFlags::CameraSpacePosition;
    // ProcessCorner and ProcessCorners4 read one u, v pair as it stands, hence one stage, two
    // floats and no texture matrix.
    cornerReady_ = plain_ && stages_ == 1 && stageSource_[0].floats == 2 && !stageSource_[0].transform;
    if (cornerReady_)  // each entry of the two matrices in all four lanes, for ProcessCorners4
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                std::fill_n(cornerSplat_[0][i][j], 4, worldView_[0].m[i][j]);
                std::fill_n(cornerSplat_[1][i][j], 4, st.projection.m[i][j]);
            }
    if (!lighting_) return;
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        const LightSlot& slot = st.lights[i];
        if (!slot.enabled) continue;
        const gfx::Light& l = slot.light;
        // Enabled lights are packed to the front, so Light runs over lightCount_ entries without
        // testing slots: with slots 0 and 5 enabled, they fill entries 0 and 1.
        PreparedLight& p = lights_[lightCount_++];
        p.type = l.type;
        const float lp[3] = {l.position.x, l.position.y, l.position.z};
        float cp[4];
        TransformPoint(st.view, lp, cp);
        std::memcpy(p.pos, cp, sizeof p.pos);
        const float ld[3] = {l.direction.x, l.direction.y, l.direction.z};
        // A direction takes only the upper 3 x 3 of the view, as the translation row would bend
        // it. It is normalised afterwards because the view may scale.
        for (int j = 0; j < 3; ++j)
            p.dir[j] = ld[0] * st.view.m[0][j] + ld[1] * st.view.m[1][j] + ld[2] * st.view.m[2][j];
        Normalize3(p.dir);
        p.diffuse = l.diffuse;
        p.specular = l.specular;
        p.ambient = l.ambient;
        p.range = l.range;
        p.att0 = l.attenuation0;
        p.att1 = l.attenuation1;
        p.att2 = l.attenuation2;
        // Theta and phi are full cone angles, so their halves are measured from the axis. Light
        // compares cosines, where the wider cone has the smaller value.
        p.cosHalfTheta = std::cos(l.theta * 0.5f);
        p.cosHalfPhi = std::cos(l.phi * 0.5f);
        p.falloff = l.falloff;
    }
}

// Works in camera space, where the constructor has put the lights. A null colour pointer means the
// vertex has no such colour. The answers are 0..255 byte values kept as floats.
void VertexPipeline::Light(const float* pos, const float* n, bool hasNormal, const float* vdiffuse,
                           const float* vspecular, float* outDiffuse, float* outSpecular) const {
    const Material& m = st_.material;
    const bool colorVertex = st_.rs(RenderState::ColorVertex) != 0;
    // A source naming a colour the vertex lacks falls back to the material, as does every source
    // while ColorVertex is off.
    auto source = [&](RenderState which, const ColorValue& matColor, float* out) {
        const uint32_t src = st_.rs(which);
        if (colorVertex && src == MaterialColorSource::Color1 && vdiffuse) std::memcpy(out, vdiffuse, 16);
        else if (colorVertex && src == MaterialColorSource::Color2 && vspecular) std::memcpy(out, vspecular, 16);
        else std::memcpy(out, &matColor.r, 16);
    };
    float md[4], ma[4], ms[4], me[4];
    source(RenderState::DiffuseMaterialSource, m.diffuse, md);
    source(RenderState::AmbientMaterialSource, m.ambient, ma);
    source(RenderState::SpecularMaterialSource, m.specular, ms);
    source(RenderState::EmissiveMaterialSource, m.emissive, me);

    float amb[3] = {ambient_.r, ambient_.g, ambient_.b};
    float dif[3] = {0, 0, 0};
    float spe[3] = {0, 0, 0};
    for (uint32_t i = 0; i < lightCount_; ++i) {
        const PreparedLight& l = lights_[i];
        float L[3];
        float att = 1.0f;
        if (l.type == LightType::Directional) {
            L[0] = -l.dir[0];
            L[1] = -l.dir[1];
            L[2] = -l.dir[2];
        } else {
            L[0] = l.pos[0] - pos[0];
            L[1] = l.pos[1] - pos[1];
            L[2] = l.pos[2] - pos[2];
            const float d = std::sqrt(Dot3(L, L));
            // Out of range drops the light whole, its ambient part included.
            if (d > l.range) continue;
            if (d > 1e-20f) {
                L[0] /= d;
                L[1] /= d;
                L[2] /= d;
            }
            // Attenuations 1, 0 and 0.01 at distance 10 give 1 / 2. A sum of about zero or less
            // leaves the light at full strength instead of dividing by it.
            const float den = l.att0 + l.att1 * d + l.att2 * d * d;
            att = den > 1e-20f ? 1.0f / den : 1.0f;
            if (l.type == LightType::Spot) {
                // rho is the cosine between the spot's axis and the line to the vertex. With 0.5
                // for the outer cone and 0.9 for the inner, a rho of 0.7 gives k = 0.5, and a
                // falloff of 2 makes that 0.25. Equal cones never reach the division, since rho is
                // then either at most the outer cosine or above the inner.
                const float rho = -Dot3(L, l.dir);
                if (rho <= l.cosHalfPhi) att = 0.0f;
                else if (rho <= l.cosHalfTheta) {
                    const float k = (rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi);
                    att *= l.falloff == 1.0f ? k : std::pow(k, l.falloff);
                }
            }
        }
        // Ambient is added before the normal is tested, so vertices without a normal or turned
        // away from the light still get it.
        amb[0] += l.ambient.r * att;
        amb[1] += l.ambient.g * att;
        amb[2] += l.ambient.b * att;
        if (!hasNormal) continue;
        const float ndl = Dot3(n, L);
        if (ndl <= 0.0f) continue;
        dif[0] += l.diffuse.r * ndl * att;
        dif[1] += l.diffuse.g * ndl * att;
        dif[2] += l.diffuse.b * ndl * att;
        if (specularOn_) {
            float H[3];
            if (localViewer_) {
                float E[3] = {-pos[0], -pos[1], -pos[2]};
                Normalize3(E);
                H[0] = E[0] + L[0];
                H[1] = E[1] + L[1];
                H[2] = E[2] + L[2];
            } else {
                // The viewer counts as infinitely far along -z, so L + (0, 0, -1) needs no vertex
                // position.
                H[0] = L[0];
                H[1] = L[1];
                H[2] = L[2] - 1.0f;
            }
            Normalize3(H);
            const float ndh = Dot3(n, H);
            if (ndh > 0.0f) {
                const float s = std::pow(ndh, m.power) * att;
                spe[0] += l.specular.r * s;
                spe[1] += l.specular.g * s;
                spe[2] += l.specular.b * s;
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        outDiffuse[c] = float(FloatToByte(me[c] + ma[c] * amb[c] + md[c] * dif[c]));
        outSpecular[c] = float(FloatToByte(ms[c] * spe[c]));
    }
    // Lights do not touch alpha; it comes from the chosen diffuse source alone.
    outDiffuse[3] = float(FloatToByte(md[3]));
    outSpecular[3] = float(FloatToByte(ms[3]));
}

// Handles what plain_ admits and nothing more. It repeats steps of Process, so a change to
// position, unlit colours or texture coordinates belongs in both.
void VertexPipeline::ProcessPlain(const uint8_t* data, uint32_t stride, uint32_t count, ProcessedVertex* out) const {
    const Matrix& worldView = worldView_[0];
    const Matrix& projection = st_.projection;
    const Color noDiffuse = 0xFFFFFFFFu, noSpecular = 0u;
    for (uint32_t vi = 0; vi < count; ++vi) {
        const uint8_t* v = data + size_t(vi) * stride;
        ProcessedVertex& o = out[vi];
        const float p[3] = {Load(v), Load(v + 4), Load(v + 8)};
        float cam[4];
        TransformPoint(worldView, p, cam);
        TransformPoint(projection, cam, &o.x);
        const auto channels = [](Color c, float* to) {
            to[0] = kChannelBytes.v[ChR(c)];
            to[1] = kChannelBytes.v[ChG(c)];
            to[2] = kChannelBytes.v[ChB(c)];
            to[3] = kChannelBytes.v[ChA(c)];
        };
        channels(hasDiffuse_ ? LoadU(v + offDiffuse_) : noDiffuse, o.attr + kAttrDiffuse);
        channels(hasSpecular_ ? LoadU(v + offSpecular_) : noSpecular, o.attr + kAttrSpecular);
        for (uint32_t s = 0; s < stages_; ++s) {
            const StageSource& src = stageSource_[s];
            float tc[4] = {0, 0, 0, 0};
            // No camera-space source here: every stage reads its set of the vertex.
            if (src.floats == 2) {  // the usual u, v
                tc[0] = Load(v + offTex_[src.set]);
                tc[1] = Load(v + offTex_[src.set] + 4);
                // The 1 in third place lets row 2 of a texture matrix shift u and v: a u of 0.5
                // with m[2][0] = 0.1 becomes 0.6 under an otherwise identity matrix.
                tc[2] = 1.0f;
            } else if (src.floats > 0) {
                const uint8_t* t = v + offTex_[src.set];
                for (uint32_t k = 0; k < src.floats; ++k) tc[k] = Load(t + 4 * k);
                if (src.floats == 1) tc[1] = 1.0f;
                else if (src.floats == 3) tc[3] = 1.0f;
            }
            if (src.transform) {
                const Matrix& m = st_.textureMatrices[s];
                float r[4];
                for (int j = 0; j < 4; ++j)
                    r[j] = tc[0] * m.m[0][j] + tc[1] * m.m[1][j] + tc[2] * m.m[2][j] + tc[3] * m.m[3][j];
                std::memcpy(tc, r, sizeof r);
            }
            std::memcpy(o.attr + kAttrTex + 4 * s, tc, sizeof tc);
        }
    }
}

// Valid only when cornerReady_ holds, which is not tested here. Diffuse stays packed and specular
// is not read; the table check above makes the packed bytes equal to the floats of ProcessPlain.
void VertexPipeline::ProcessCorner(const uint8_t* v, float clip[4], Color* diffuse, float uv[2]) const {
    // As ProcessPlain.
    const float p[3] = {Load(v), Load(v + 4), Load(v + 8)};
    float cam[4];
    TransformPoint(worldView_[0], p, cam);
    TransformPoint(st_.projection, cam, clip);
    *diffuse = hasDiffuse_ ? LoadU(v + offDiffuse_) : 0xFFFFFFFFu;
    const uint8_t* t = v + offTex_[stageSource_[0].set];
    uv[0] = Load(t);
    uv[1] = Load(t + 4);
}

// Also needs cornerReady_, as cornerSplat_ is filled only then. Positions lie by component:
// clip[0] holds the x of all four corners and clip[3] their w.
void VertexPipeline::ProcessCorners4(const uint8_t* const v[4], float clip[4][4], Color diffuse[4], float u[4],
                                     float t[4]) const {
    // TransformPoint in each lane: ((x * m0 + y * m1) + z * m2) + m3 per column.
    const auto transform = [](const float (*m)[4][4], __m128 x, __m128 y, __m128 z, __m128 out[4]) {
        for (int j = 0; j < 4; ++j) {
            // These loads need cornerSplat_ aligned to 16 bytes. The sums are grouped as in
            // TransformPoint, since another order could round differently and part a corner from
            // ProcessCorner's answer.
            const __m128 a = _mm_add_ps(_mm_mul_ps(x, _mm_load_ps(m[0][j])), _mm_mul_ps(y, _mm_load_ps(m[1][j])));
            out[j] = _mm_add_ps(_mm_add_ps(a, _mm_mul_ps(z, _mm_load_ps(m[2][j]))), _mm_load_ps(m[3][j]));
        }
    };
    const __m128 x = _mm_setr_ps(Load(v[0]), Load(v[1]), Load(v[2]), Load(v[3]));
    const __m128 y = _mm_setr_ps(Load(v[0] + 4), Load(v[1] + 4), Load(v[2] + 4), Load(v[3] + 4));
    const __m128 z = _mm_setr_ps(Load(v[0] + 8), Load(v[1] + 8), Load(v[2] + 8), Load(v[3] + 8));
    __m128 cam[4], out[4];
    transform(cornerSplat_[0], x, y, z, cam);
    transform(cornerSplat_[1], cam[0], cam[1], cam[2], out);
    for (int j = 0; j < 4; ++j) _mm_storeu_ps(clip[j], out[j]);
    const uint32_t tex = offTex_[stageSource_[0].set];
    for (int k = 0; k < 4; ++k) {
        diffuse[k] = hasDiffuse_ ? LoadU(v[k] + offDiffuse_) : 0xFFFFFFFFu;
        u[k] = Load(v[k] + tex);
        t[k] = Load(v[k] + tex + 4);
    }
}

// Camera position and normal come first for each vertex, because lighting and generated
// coordinates read them afterwards.
void VertexPipeline::Process(const uint8_t* data, uint32_t stride, uint32_t count, ProcessedVertex* out) const {
    if (plain_) {
        ProcessPlain(data, stride, count, out);
        return;
    }
    for (uint32_t vi = 0; vi < count; ++vi) {
        const uint8_t* v = data + size_t(vi) * stride;
        ProcessedVertex& o = out[vi];
        const float p[3] = {Load(v), Load(v + 4), Load(v + 8)};
        float cam[4] = {p[0], p[1], p[2], 1.0f};
        float ncam[3] = {0, 0, 0};
        float nin[3] = {0, 0, 0};
        if (hasNormal_) {
            nin[0] = Load(v + offNormal_);
            nin[1] = Load(v + offNormal_ + 4);
            nin[2] = Load(v + offNormal_ + 8);
        }
        if (pretransformed_) {
            o.x = p[0];
            o.y = p[1];
            o.z = p[2];
            // o.w then holds the vertex's rhw itself, not a clip w; zero, infinity or NaN becomes
            // 1.
            const float rhw = Load(v + 12);
            o.w = (std::isfinite(rhw) && rhw != 0.0f) ? rhw : 1.0f;
        } else {
            if (blendWeights_ == 0) {
                TransformPoint(worldView_[0], p, cam);
                if (normalsUsed_) TransformNormal(normalMatrix_[0], nin, ncam);
            } else {
                float wsum = 0.0f;
                cam[0] = cam[1] = cam[2] = 0.0f;
                for (uint32_t k = 0; k <= blendWeights_; ++k) {
                    // The last matrix takes the rest: stored weights of 0.5 and 0.3 leave it 0.2.
                    // A weight the vertex lacks counts as 0, which raises that rest.
                    float w;
                    if (k < blendWeights_) {
                        w = k < betas_ ? Load(v + 12 + 4 * k) : 0.0f;
                        wsum += w;
                    } else {
                        w = 1.0f - wsum;
                    }
                    float c[4], n[3];
                    TransformPoint(worldView_[k], p, c);
                    TransformNormal(normalMatrix_[k], nin, n);
                    for (int j = 0; j < 3; ++j) {
                        cam[j] += w * c[j];
                        ncam[j] += w * n[j];
                    }
                }
            }
            if (normalize_ && normalsUsed_) Normalize3(ncam);
            float clip[4];
            TransformPoint(st_.projection, cam, clip);
            o.x = clip[0];
            o.y = clip[1];
            o.z = clip[2];
            o.w = clip[3];
        }
        // Colours
        if (lighting_) {
            float vd[4] = {1, 1, 1, 1}, vs[4] = {0, 0, 0, 0};
            if (hasDiffuse_) ColorToFloats(LoadU(v + offDiffuse_), vd);
            if (hasSpecular_) ColorToFloats(LoadU(v + offSpecular_), vs);
            Light(cam, ncam, hasNormal_, hasDiffuse_ ? vd : nullptr, hasSpecular_ ? vs : nullptr,
                  o.attr + kAttrDiffuse, o.attr + kAttrSpecular);
        } else {
            // Unlit: each channel's byte as it is (white and black without the colours).
            const auto channels = [](Color c, float* out) {
                out[0] = kChannelBytes.v[ChR(c)];
                out[1] = kChannelBytes.v[ChG(c)];
                out[2] = kChannelBytes.v[ChB(c)];
                out[3] = kChannelBytes.v[ChA(c)];
            };
            channels(hasDiffuse_ ? LoadU(v + offDiffuse_) : 0xFFFFFFFFu, o.attr + kAttrDiffuse);
            channels(hasSpecular_ ? LoadU(v + offSpecular_) : 0u, o.attr + kAttrSpecular);
        }
        // Texture coordinates per stage
        for (uint32_t s = 0; s < stages_; ++s) {
            const StageSource& src = stageSource_[s];
            const uint32_t set = src.set, gen = src.gen;
            float tc[4] = {0, 0, 0, 0};
            // Pretransformed vertices have no camera space, so for them the three generated modes
            // fall through to the vertex's own set.
            if (gen == TexCoordIndexFlags::CameraSpaceNormal && !pretransformed_) {
                tc[0] = ncam[0];
                tc[1] = ncam[1];
                tc[2] = ncam[2];
                tc[3] = 1.0f;
            } else if (gen == TexCoordIndexFlags::CameraSpacePosition && !pretransformed_) {
                tc[0] = cam[0];
                tc[1] = cam[1];
                tc[2] = cam[2];
                tc[3] = 1.0f;
            } else if (gen == TexCoordIndexFlags::CameraSpaceReflectionVector && !pretransformed_) {
                float E[3] = {0.0f, 0.0f, 1.0f};
                if (localViewer_) {
                    E[0] = cam[0];
                    E[1] = cam[1];
                    E[2] = cam[2];
                    Normalize3(E);
                }
                // Normalised in a copy: the reflection needs unit length even with normalize_ off,
                // while other stages must see ncam as it is.
                float n[3] = {ncam[0], ncam[1], ncam[2]};
                Normalize3(n);
                const float d = Dot3(E, n);
                // For E (0, 0, 1) and n (0, 0, -1), d is -1 and the reflection is (0, 0, -1),
                // straight back.
                tc[0] = E[0] - 2.0f * d * n[0];
                tc[1] = E[1] - 2.0f * d * n[1];
                tc[2] = E[2] - 2.0f * d * n[2];
                tc[3] = 1.0f;
            } else if (set < texSets_) {
                const uint32_t nf = src.floats;
                const uint8_t* t = v + offTex_[set];
                for (uint32_t k = 0; k < nf; ++k) tc[k] = Load(t + 4 * k);
                // The first place past the stored floats becomes 1 and the rest stay 0; four
                // stored floats need no filling.
                if (nf == 1) tc[1] = 1.0f;
                else if (nf == 2) tc[2] = 1.0f;
                else if (nf == 3) tc[3] = 1.0f;
            }
            if (src.transform) {
                const Matrix& m = st_.textureMatrices[s];
                float r[4];
                for (int j = 0; j < 4; ++j)
                    r[j] = tc[0] * m.m[0][j] + tc[1] * m.m[1][j] + tc[2] * m.m[2][j] + tc[3] * m.m[3][j];
                std::memcpy(tc, r, sizeof r);
            }
            // Slots go by stage, not by set, so two stages sharing a set each get a copy with
            // their own transform.
            std::memcpy(o.attr + kAttrTex + 4 * s, tc, sizeof tc);
        }
    }
}

}  // namespace platform::gfx
