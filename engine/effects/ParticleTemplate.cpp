/*
 * Gives up the texture reference and FreeImage bitmap of each image; meshes go with their owning
 * map.
 */
#include "engine/effects/ParticleTemplate.h"

#include <FreeImage.h>

#include "platform/gfx/Device.h"

namespace quillon {

ParticleTemplate::~ParticleTemplate() {
    for (auto& [id, img] : images) {
        if (img.texture) img.texture->Release();
        if (img.bitmap) FreeImage_Unload(img.bitmap);
    }
}

}  // namespace quillon
