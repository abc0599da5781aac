/*
 * Remembers the device built last as the shared instance and converts matrices to the device's
 * conventions. The draw methods here are placeholders, and the two that return a value report
 * success.
 */
#include "engine/core/RenderDevice.h"

#include <cmath>

namespace quillon {

namespace {
RenderDevice* g_renderDevice = nullptr;
}

RenderDevice::RenderDevice(float width, float height) : width_(width), height_(height) { g_renderDevice = this; }

RenderDevice::~RenderDevice() {
    if (g_renderDevice == this) g_renderDevice = nullptr;
}

RenderDevice* RenderDevice::Instance() { return g_renderDevice; }

bool RenderDevice::DrawSimpleSprite(SpriteBase*) { return true; }
bool RenderDevice::DrawCompositeSprite(CompositeSprite*) { return true; }
void RenderDevice::DrawFigure(SpriteBase*) {}

Matrix4 RenderDevice::ToDeviceViewMatrix(const Matrix4& engineView) {
    Matrix4 d = engineView.Transpose();
    // After the transpose the engine's z row is column 2, so the z translation in d[3][2] changes
    // sign as well.
    for (int r = 0; r < 4; ++r) d[r][2] = -d[r][2];
    return d;
}

Matrix4 RenderDevice::MakeProjection(float fovRadians, float aspect, float nearDist, float farDist) {
    float f = 1.0f / std::tan(fovRadians * 0.5f);
    Matrix4 m = Matrix4::ZERO;
    m[0][0] = f / aspect;
    m[1][1] = f;
    // Depth becomes (m22 * z + m23) / z, which is 0 at the near plane and 1 at the far one: near 1
    // and far 101 give 1.01 and -1.01.
    m[2][2] = farDist / (farDist - nearDist);
    m[2][3] = -nearDist * farDist / (farDist - nearDist);
    m[3][2] = 1.0f;
    return m;
}

}  // namespace quillon
