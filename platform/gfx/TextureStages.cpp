/*
 * Works out the colour of one pixel from a chain of combiner stages, in packed 8-bit ARGB.
 * ActiveStageCount finds how many leading stages run, and CombineStages walks that many: SelectArg
 * fetches the arguments, ApplyColorOp gives the colour bytes and ApplyAlphaOp the alpha byte. Both
 * hand operations that work channel by channel to Channel. Two local registers, current and temp,
 * carry results from stage to stage, so nothing outlives a call.
 */
#include "platform/gfx/TextureStages.h"

#include "platform/gfx/ColorMath.h"

namespace platform::gfx {
namespace {

// An unknown selector reads as diffuse. Both modifiers may be set at once: 0x40FF0000 complements
// to 0xBF00FFFF, and its alpha then replicates to 0xBFBFBFBF.
inline uint32_t SelectArg(uint32_t arg, const CombinerInputs& in, uint32_t texture, uint32_t current,
                          uint32_t temp) {
    uint32_t v;
    switch (arg & TextureArg::SelectMask) {
        case TextureArg::Diffuse: v = in.diffuse; break;
        case TextureArg::Current: v = current; break;
        case TextureArg::Texture: v = texture; break;
        case TextureArg::TFactor: v = in.tfactor; break;
        case TextureArg::Specular: v = in.specular; break;
        case TextureArg::Temp: v = temp; break;
        default: v = in.diffuse; break;
    }
    if (arg & TextureArg::Complement) v = ~v;
    if (arg & TextureArg::AlphaReplicate) {
        const uint32_t a = v >> 24;
        v = Pack(a, a, a, a);
    }
    return v;
}

// One channel of an operation; x, y, z are arguments 1, 2, 0; blendA the blend alpha.
inline uint32_t Channel(uint32_t op, uint32_t x, uint32_t y, uint32_t z, uint32_t blendA) {
    switch (op) {
        case TextureOp::SelectArg1: return x;
        case TextureOp::SelectArg2: return y;
        case TextureOp::Modulate: return Mul255(x, y);
        // The doubling comes before the division, so what the division loses is not doubled with
        // it: 200 * 200 * 2 = 80000 gives about 313, which the clamp brings down to 255.
        case TextureOp::Modulate2x: return Clamp255(int32_t(Div255(x * y * 2)));
        case TextureOp::Modulate4x: return Clamp255(int32_t(Div255(x * y * 4)));
        case TextureOp::Add: return Clamp255(int32_t(x + y));
        // The sum turns signed before the bias comes off: 50 + 60 - 128 must reach the clamp as
        // -18, not as a huge unsigned number.
        case TextureOp::AddSigned: return Clamp255(int32_t(x + y) - 128);
        case TextureOp::AddSigned2x: return Clamp255(2 * (int32_t(x + y) - 128));
        case TextureOp::Subtract: return Clamp255(int32_t(x) - int32_t(y));
        case TextureOp::AddSmooth: return Clamp255(int32_t(x + Mul255(y, 255 - x)));
        case TextureOp::BlendDiffuseAlpha:
        case TextureOp::BlendTextureAlpha:
        case TextureOp::BlendFactorAlpha:
        // The weights add up to 255, so no clamp is needed: x 200, y 100 and blendA 51 give (10200
        // + 20400) / 255 = 120.
        case TextureOp::BlendCurrentAlpha: return Div255(x * blendA + y * (255 - blendA));
        case TextureOp::BlendTextureAlphaPM: return Clamp255(int32_t(x + Mul255(y, 255 - blendA)));
        case TextureOp::MultiplyAdd: return Clamp255(int32_t(z + Mul255(x, y)));
        case TextureOp::Lerp: return Div255(z * x + (255 - z) * y);
        default: return x;
    }
}

inline uint32_t BlendAlphaFor(uint32_t op, uint32_t diffuseA, uint32_t textureA, uint32_t tfactorA,
                              uint32_t currentA) {
    switch (op) {
        case TextureOp::BlendDiffuseAlpha: return diffuseA;
        case TextureOp::BlendTextureAlpha:
        case TextureOp::BlendTextureAlphaPM: return textureA;
        case TextureOp::BlendFactorAlpha: return tfactorA;
        case TextureOp::BlendCurrentAlpha: return currentA;
        default: return 0;
    }
}

inline int32_t Signed(uint32_t c) { return int32_t(c) - 128; }

}  // namespace

// Disable counts as supported here, so callers that must tell it from a working operation test for
// it themselves.
bool IsSupportedTextureOp(uint32_t op) {
    switch (op) {
        case TextureOp::PreModulate:
        case TextureOp::BumpEnvMap:
        case TextureOp::BumpEnvMapLuminance: return false;
        default: return op >= TextureOp::Disable && op <= TextureOp::Lerp;
    }
}

// A colour operation the device lacks ends the chain just as Disable does: Modulate, BumpEnvMap,
// Add counts as 1. The test against `count` comes first and keeps the read inside the array.
uint32_t ActiveStageCount(const StageOps* stages, uint32_t count) {
    uint32_t n = 0;
    while (n < count && stages[n].colorOp != TextureOp::Disable && IsSupportedTextureOp(stages[n].colorOp)) ++n;
    return n;
}

// The alpha byte of the answer is 0 except for DotProduct3; CombineStages fills it in. The four
// mixed operations use a1's alpha beside its colour, which Channel cannot see, and so are written
// out here.
uint32_t ApplyColorOp(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t diffuse, uint32_t texture,
                      uint32_t tfactor, uint32_t current) {
    switch (op) {
        case TextureOp::ModulateAlphaAddColor: {  // a1.rgb + a1.a * a2.rgb
            const uint32_t a = ChA(a1);
            return Pack(0, Clamp255(int32_t(ChR(a1) + Mul255(a, ChR(a2)))),
                        Clamp255(int32_t(ChG(a1) + Mul255(a, ChG(a2)))), Clamp255(int32_t(ChB(a1) + Mul255(a, ChB(a2)))));
        }
        case TextureOp::ModulateColorAddAlpha: {  // a1.rgb * a2.rgb + a1.a
            const uint32_t a = ChA(a1);
            return Pack(0, Clamp255(int32_t(Mul255(ChR(a1), ChR(a2)) + a)),
                        Clamp255(int32_t(Mul255(ChG(a1), ChG(a2)) + a)), Clamp255(int32_t(Mul255(ChB(a1), ChB(a2)) + a)));
        }
        case TextureOp::ModulateInvAlphaAddColor: {  // (1 - a1.a) * a2.rgb + a1.rgb
            const uint32_t ia = 255 - ChA(a1);
            return Pack(0, Clamp255(int32_t(ChR(a1) + Mul255(ia, ChR(a2)))),
                        Clamp255(int32_t(ChG(a1) + Mul255(ia, ChG(a2)))), Clamp255(int32_t(ChB(a1) + Mul255(ia, ChB(a2)))));
        }
        case TextureOp::ModulateInvColorAddAlpha: {  // (1 - a1.rgb) * a2.rgb + a1.a
            const uint32_t a = ChA(a1);
            return Pack(0, Clamp255(int32_t(Mul255(255 - ChR(a1), ChR(a2)) + a)),
                        Clamp255(int32_t(Mul255(255 - ChG(a1), ChG(a2)) + a)),
                        Clamp255(int32_t(Mul255(255 - ChB(a1), ChB(a2)) + a)));
        }
        case TextureOp::DotProduct3: {
            // Bytes are centred on 128 first. Two arguments of (255, 128, 128) give 127 * 127 =
            // 16129, then 64516 / 255, about 253. A negative sum becomes 0 before the unsigned
            // cast could wrap it.
            const int32_t d = Signed(ChR(a1)) * Signed(ChR(a2)) + Signed(ChG(a1)) * Signed(ChG(a2)) +
                              Signed(ChB(a1)) * Signed(ChB(a2));
            // 4 * sum((x - .5)(y - .5)) in 8 bits: d * 4 / 255
            const uint32_t v = d <= 0 ? 0u : Clamp255(int32_t(Div255(uint32_t(d) * 4)));
            return Pack(v, v, v, v);
        }
        default: break;
    }
    const uint32_t blendA = BlendAlphaFor(op, ChA(diffuse), ChA(texture), ChA(tfactor), ChA(current));
    return Pack(0, Channel(op, ChR(a1), ChR(a2), ChR(a0), blendA), Channel(op, ChG(a1), ChG(a2), ChG(a0), blendA),
                Channel(op, ChB(a1), ChB(a2), ChB(a0), blendA));
}

// Arguments are single alpha bytes, not packed colours. The mixed operations have no alpha form
// here, so argument 1 passes through.
uint32_t ApplyAlphaOp(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t diffuseA, uint32_t textureA,
                      uint32_t tfactorA, uint32_t currentA) {
    switch (op) {
        case TextureOp::ModulateAlphaAddColor:
        case TextureOp::ModulateColorAddAlpha:
        case TextureOp::ModulateInvAlphaAddColor:
        case TextureOp::ModulateInvColorAddAlpha: return a1;
        case TextureOp::DotProduct3: return a1;  // the colour result replicates into alpha
        default: break;
    }
    return Channel(op, a1, a2, a0, BlendAlphaFor(op, diffuseA, textureA, tfactorA, currentA));
}

// With no active stage the diffuse colour comes back unchanged. `in.texture`, when set, must hold
// at least `active` texels.
uint32_t CombineStages(const StageOps* stages, uint32_t active, const CombinerInputs& in) {
    uint32_t current = in.diffuse;
    uint32_t temp = 0;
    for (uint32_t i = 0; i < active; ++i) {
        const StageOps& st = stages[i];
        const uint32_t tex = in.texture ? in.texture[i] : 0xFFFFFFFFu;
        const uint32_t c0 = SelectArg(st.colorArg0, in, tex, current, temp);
        const uint32_t c1 = SelectArg(st.colorArg1, in, tex, current, temp);
        const uint32_t c2 = SelectArg(st.colorArg2, in, tex, current, temp);
        uint32_t rgb = ApplyColorOp(st.colorOp, c0, c1, c2, in.diffuse, tex, in.tfactor, current);
        uint32_t alpha;
        // The dot product fills alpha too, so the stage's own alpha operation is not looked at.
        if (st.colorOp == TextureOp::DotProduct3) {
            alpha = ChA(rgb);
        } else if (st.alphaOp == TextureOp::Disable || !IsSupportedTextureOp(st.alphaOp)) {
            alpha = ChA(current);
        } else {
            const uint32_t x0 = ChA(SelectArg(st.alphaArg0, in, tex, current, temp));
            const uint32_t x1 = ChA(SelectArg(st.alphaArg1, in, tex, current, temp));
            const uint32_t x2 = ChA(SelectArg(st.alphaArg2, in, tex, current, temp));
            alpha = ApplyAlphaOp(st.alphaOp, x0, x1, x2, ChA(in.diffuse), ChA(tex), ChA(in.tfactor), ChA(current));
        }
        const uint32_t result = (rgb & 0x00FFFFFFu) | (alpha << 24);
        // A stage that writes temp leaves current as it was. Only current is returned, so temp
        // counts just through later stages that select it.
        if ((st.resultArg & TextureArg::SelectMask) == TextureArg::Temp) temp = result;
        else current = result;
    }
    return current;
}

}  // namespace platform::gfx
