/*
 * Tallies failed graphics calls in two groups and publishes the most recently constructed settings
 * object through a global pointer. Both counting methods use the same result-to-bit mapping, and
 * the bits accumulate.
 */
#include "engine/core/resources/TextureSettings.h"

namespace quillon {

namespace {
TextureSettings* g_settings = nullptr;
}

TextureSettings::TextureSettings(platform::gfx::WindowHandle hostWindow) : hostWindow_(hostWindow) {
    g_settings = this;
}

TextureSettings::~TextureSettings() {
    // Destroying an older object must not unregister a newer one that has taken its place.
    if (g_settings == this) g_settings = nullptr;
}

TextureSettings* TextureSettings::Instance() { return g_settings; }

uint32_t TextureSettings::KindOf(platform::gfx::Result result) {
    switch (result) {
        case platform::gfx::kErrOutOfMemory: return KIND_OUT_OF_MEMORY;
        case platform::gfx::kErrOutOfVideoMemory: return KIND_OUT_OF_VIDEO_MEMORY;
        case platform::gfx::kErrNotAvailable: return KIND_NOT_AVAILABLE;
        default: return 0;
    }
}

void TextureSettings::CountDeviceFailure(platform::gfx::Result result) {
    ++device_.count1;
    ++device_.count2;
    device_.kinds |= KindOf(result);
}

void TextureSettings::CountTextureFailure(platform::gfx::Result result) {
    uint32_t kind = KindOf(result);
    // Unlike device failures, a result of unknown kind leaves the texture counts untouched.
    if (!kind || !hostWindow_) return;
    ++texture_.count1;
    ++texture_.count2;
    texture_.kinds |= kind;
}

}  // namespace quillon
