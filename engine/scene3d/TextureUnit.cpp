/*
 * Fills in the blend settings of a texture stage and composes its texture matrix in the order
 * scale, scroll, rotate.
 */
#include "engine/scene3d/TextureUnit.h"

#include <cmath>

namespace quillon {

TextureUnit::TextureUnit(Pass* parent, const std::string& name) : name_(name), parent_(parent) {
    colourBlend.blendType = 0;
    alphaBlend.blendType = 1;
}

void TextureUnit::SetColourOperation(int32_t code) {
    // Each row holds the blend operation, then the scene blend source and destination.
    static constexpr int32_t kTable[4][3] = {{1, 1, 2}, {6, 1, 1}, {3, 3, 2}, {11, 8, 10}};
    if (code < 0 || code > 3) return;
    colourBlend.operation = kTable[code][0];
    colourBlend.source1 = 2;
    colourBlend.source2 = 1;
    colourBlend.colourArg1 = Colour4{};
    colourBlend.colourArg2 = Colour4{};
    colourBlend.factor = 0.0f;
    sceneBlendSource = kTable[code][1];
    sceneBlendDest = kTable[code][2];
}

void TextureUnit::RebuildTextureMatrix() {
    Matrix4 m = Matrix4::IDENTITY;
    if (scaleU != 1.0f || scaleV != 1.0f) {
        m[0][0] = 1.0f / scaleU;
        m[1][1] = 1.0f / scaleV;
        // The offset keeps the centre in place: with scaleU 2, u = 0.5 gives 0.25 + 0.25 = 0.5 and
        // u = 1 gives 0.75.
        m[0][3] = 0.5f - 0.5f / scaleU;
        m[1][3] = 0.5f - 0.5f / scaleV;
    }
    if (scrollU != 0.0f || scrollV != 0.0f) {
        Matrix4 t = Matrix4::IDENTITY;
        t[0][3] = scrollU;
        t[1][3] = scrollV;
        // Multiplying from the left applies the scroll after the scale, so the scroll distance is
        // not scaled.
        m = t * m;
    }
    if (rotation != 0.0f) {
        const float c = std::cos(rotation), s = std::sin(rotation);
        Matrix4 r = Matrix4::IDENTITY;
        r[0][0] = c;
        r[0][1] = -s;
        r[1][0] = s;
        r[1][1] = c;
        // Brings the centre back after the turn: a quarter turn gives offsets 1 and 0, so (0.5,
        // 0.5) stays put.
        r[0][3] = 0.5f - 0.5f * c + 0.5f * s;
        r[1][3] = 0.5f - 0.5f * c - 0.5f * s;
        m = r * m;
    }
    textureMatrix = m;
    rebuildTextureMatrix = false;
}

}  // namespace quillon
