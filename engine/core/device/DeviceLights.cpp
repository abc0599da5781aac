/*
 * Translates the engine's light description into the device's own structure and turns the light on
 * at its index, and packs the ambient colour into a render state. Both functions do nothing
 * without a device.
 */
#include "engine/core/device/DeviceLights.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
gfx::ColorValue LightColour(const Colour4& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

void SetDeviceLight(gfx::IDevice* device, const Light* light, uint32_t index) {
    if (!device) return;
    if (!light) {
        device->LightEnable(index, false);
        return;
    }
    // Zero-initialised because the position of a directional light and the direction of a point
    // light are not filled in below.
    gfx::Light d{};
    switch (light->type) {
        case Light::DIRECTIONAL: d.type = gfx::LightType::Directional; break;
        case Light::SPOT: d.type = gfx::LightType::Spot; break;
        default: d.type = gfx::LightType::Point; break;
    }
    d.diffuse = LightColour(light->diffuse);
    d.specular = LightColour(light->specular);
    d.ambient = LightColour(light->ambient);
    if (light->type != Light::DIRECTIONAL) d.position = {light->position.x, light->position.y, light->position.z};
    if (light->type != Light::POINT) d.direction = {light->direction.x, light->direction.y, light->direction.z};
    d.range = light->range;
    d.attenuation0 = light->attenuationConstant;
    d.attenuation1 = light->attenuationLinear;
    d.attenuation2 = light->attenuationQuadratic;
    device->SetLight(index, &d);
    device->LightEnable(index, true);
}

void SetDeviceAmbientLight(gfx::IDevice* device, float r, float g, float b) {
    if (!device) return;
    // Truncates rather than rounds: 0.5 becomes 127 and 1.0 becomes 255. The mask keeps a channel
    // from spilling into its neighbours once shifted.
    const auto c = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFFu; };
    device->SetRenderState(gfx::RenderState::Ambient, 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b));
}

}  // namespace quillon
