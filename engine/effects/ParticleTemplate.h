// A loaded particle template (.pte record): what the data-file loader reads of it for the
// particle builder. The loader owns it; its use count and expiry live in the loader's cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/effects/ParticleMesh.h"

struct FIBITMAP;

namespace platform::gfx {
class ITexture;
}

namespace quillon {

struct ParticleTemplateImage {
    uint16_t id = 0;
    int16_t type = 0;
    uint32_t length = 0;
    platform::gfx::ITexture* texture = nullptr;  // types 0 and 1
    FIBITMAP* bitmap = nullptr;                  // types 2 and above
};

class ParticleTemplate {
public:
    ParticleTemplate() = default;
    ~ParticleTemplate();  // releases textures, unloads bitmaps, frees meshes
    ParticleTemplate(const ParticleTemplate&) = delete;
    ParticleTemplate& operator=(const ParticleTemplate&) = delete;

    uint32_t templateId = 0;
    int32_t recordKind = 0;  // 241 or 242
    std::vector<uint8_t> record;
    std::map<uint16_t, ParticleTemplateImage> images;
    std::map<uint8_t, std::unique_ptr<ParticleMesh>> meshes;
    uint16_t sectionKind = 0;
    std::vector<uint8_t> extraData;
};

}  // namespace quillon
