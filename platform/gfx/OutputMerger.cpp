/*
 * Works out the value a pixel stores and supplies the comparisons for alpha and depth tests.
 * BlendPixel computes a factor per channel for source and destination, combines them with the
 * blend operation, then applies the write mask. Callers run the tests themselves, as BlendPixel
 * does not consult them. Colours travel as packed ARGB with channels in 0..255.
 */
#include "platform/gfx/OutputMerger.h"

#include <algorithm>

#include "platform/gfx/ColorMath.h"

namespace platform::gfx {

namespace {

// One comparison function for depth (floats) and alpha (integers) tests.
template <class T>
bool CompareValues(uint32_t func, T v, T ref) {
    // The new value stands on the left, the reference on the right. For a NaN depth the ordered
    // comparisons and Equal fail, while NotEqual passes.
    switch (func) {
        case CmpFunc::Never: return false;
        case CmpFunc::Less: return v < ref;
        case CmpFunc::Equal: return v == ref;
        case CmpFunc::LessEqual: return v <= ref;
        case CmpFunc::Greater: return v > ref;
        case CmpFunc::NotEqual: return v != ref;
        case CmpFunc::GreaterEqual: return v >= ref;
        default: return true;
    }
}

}  // namespace

bool Compare(uint32_t func, float v, float ref) { return CompareValues(func, v, ref); }
bool CompareInt(uint32_t func, uint32_t v, uint32_t ref) { return CompareValues(func, v, ref); }

namespace {

struct Factor {
    uint32_t r, g, b, a;
};

// Blend factor in 0..255 per channel.
inline Factor FactorOf(uint32_t f, uint32_t s, uint32_t d) {
    const uint32_t sa = ChA(s), da = ChA(d);
    switch (f) {
        case Blend::Zero: return {0, 0, 0, 0};
        case Blend::One: return {255, 255, 255, 255};
        case Blend::SrcColor: return {ChR(s), ChG(s), ChB(s), sa};
        case Blend::InvSrcColor: return {255 - ChR(s), 255 - ChG(s), 255 - ChB(s), 255 - sa};
        case Blend::SrcAlpha: return {sa, sa, sa, sa};
        case Blend::InvSrcAlpha: return {255 - sa, 255 - sa, 255 - sa, 255 - sa};
        case Blend::DestAlpha: return {da, da, da, da};
        case Blend::InvDestAlpha: return {255 - da, 255 - da, 255 - da, 255 - da};
        case Blend::DestColor: return {ChR(d), ChG(d), ChB(d), da};
        case Blend::InvDestColor: return {255 - ChR(d), 255 - ChG(d), 255 - ChB(d), 255 - da};
        case Blend::SrcAlphaSat: {
            // Limits the source to the room left in the destination alpha: sa = 200 and da = 100
            // give 155. A target without alpha reads da as 255, so the colour factor is 0.
            const uint32_t k = std::min(sa, 255 - da);
            return {k, k, k, 255};
        }
        default: return {255, 255, 255, 255};  // unknown factors act as one
    }
}

inline uint32_t Op(uint32_t op, uint32_t s, uint32_t fs, uint32_t d, uint32_t fd) {
    // Each product is at most 255 * 255 = 65025, so even the sum fits easily in 32 bits.
    const int32_t a = int32_t(s * fs), b = int32_t(d * fd);
    switch (op) {
        // Comparing first makes a negative difference 0 instead of letting it wrap in the unsigned
        // cast.
        case BlendOp::Subtract: return a > b ? Clamp255(int32_t(Div255(uint32_t(a - b)))) : 0u;
        case BlendOp::RevSubtract: return b > a ? Clamp255(int32_t(Div255(uint32_t(b - a)))) : 0u;
        // Min and Max compare the plain channels and ignore both factors.
        case BlendOp::Min: return std::min(s, d);
        case BlendOp::Max: return std::max(s, d);
        default: return Clamp255(int32_t(Div255(uint32_t(a + b))));
    }
}

}  // namespace

uint32_t BlendPixel(const MergerState& m, uint32_t src, uint32_t dst) {
    if (!m.targetHasAlpha) dst |= 0xFF000000u;
    uint32_t out = src;
    if (m.blend) {
        uint32_t sf = m.srcBlend, df = m.destBlend;
        // The two Both modes set the pair of factors at once, overriding whatever destBlend holds.
        if (sf == Blend::BothSrcAlpha) {
            sf = Blend::SrcAlpha;
            df = Blend::InvSrcAlpha;
        } else if (sf == Blend::BothInvSrcAlpha) {
            sf = Blend::InvSrcAlpha;
            df = Blend::SrcAlpha;
        }
        const Factor fs = FactorOf(sf, src, dst), fd = FactorOf(df, src, dst);
        out = Pack(Op(m.blendOp, ChA(src), fs.a, ChA(dst), fd.a), Op(m.blendOp, ChR(src), fs.r, ChR(dst), fd.r),
                   Op(m.blendOp, ChG(src), fs.g, ChG(dst), fd.g), Op(m.blendOp, ChB(src), fs.b, ChB(dst), fd.b));
    }
    if ((m.writeMask & 0xF) != 0xF) {
        // Collects the channels to take from the destination: a mask lacking only Alpha gives
        // 0xFF000000.
        uint32_t keep = 0;
        if (!(m.writeMask & ColorWrite::Red)) keep |= 0x00FF0000u;
        if (!(m.writeMask & ColorWrite::Green)) keep |= 0x0000FF00u;
        if (!(m.writeMask & ColorWrite::Blue)) keep |= 0x000000FFu;
        if (!(m.writeMask & ColorWrite::Alpha)) keep |= 0xFF000000u;
        out = (out & ~keep) | (dst & keep);
    }
    if (!m.targetHasAlpha) out |= 0xFF000000u;
    return out;
}

// Looks at the literal factors, so BothSrcAlpha answers false although BlendPixel resolves it to
// the same pair.
bool IsSourceOver(const MergerState& m) {
    return m.blend && m.srcBlend == Blend::SrcAlpha && m.destBlend == Blend::InvSrcAlpha &&
           (m.blendOp == BlendOp::Add) && (m.writeMask & 0xF) == 0xF;
}

}  // namespace platform::gfx
