// What a model file yields: its materials by id (0xFFFF names the default material and only
// aliases another one) and its embedded textures by id; and the link tables that say where
// attachments sit on a skeleton.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Texture.h"

namespace quillon {

class Model {
public:
    static constexpr uint32_t kDefaultMaterialId = 0xFFFF;

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // False without a 0xFFFF entry or without any material; an empty 0xFFFF entry is pointed at
    // the material with the lowest id.
    bool GetDefaultMaterial();
    // Stores the material under `id` unless the id is taken (then it is dropped); true when stored.
    bool AddMaterial(uint32_t id, std::unique_ptr<Material> material);
    void AddPlaceholder() { materials.emplace(kDefaultMaterialId, nullptr); }
    void AddTexture(uint32_t id, std::unique_ptr<Texture> texture);
    Texture* FindTexture(uint32_t id) const;

    // The materials by id (not owned through this map; the model owns them).
    std::map<uint32_t, Material*> materials;
    std::map<uint32_t, std::unique_ptr<Texture>> textures;

private:
    std::vector<std::unique_ptr<Material>> owned_;
};

struct LinkPoint {
    uint32_t bone = 0;
    Quaternion orientation = Quaternion::IDENTITY;
    Vector3 position = Vector3::ZERO;
    Vector3 scale = Vector3::UNIT_SCALE;
};

class LinkPointSet {
public:
    LinkPoint* FindByCode(uint32_t code) const;
    std::map<uint32_t, std::unique_ptr<LinkPoint>> points;
    std::map<uint32_t, LinkPoint*> byCode;  // code 0..255; null when its key named no point
};

struct LinkTableEntry {
    uint32_t value = 0;
    std::unique_ptr<LinkPointSet> set;
};

class LinkTable {
public:
    std::map<uint16_t, LinkTableEntry> entries;
};

}  // namespace quillon
