/*
 * Resolves the ids of a loaded model. owned_ keeps the materials alive while the public map holds
 * plain pointers, so two ids can name one material.
 */
#include "engine/scene3d/Model.h"

namespace quillon {

bool Model::GetDefaultMaterial() {
    auto it = materials.find(kDefaultMaterialId);
    if (it == materials.end() || materials.empty()) return false;
    if (!it->second) {
        Material* lowest = nullptr;
        // The map runs in ascending id order: with ids 7, 3 and an empty 0xFFFF, the default
        // becomes material 3.
        for (auto& [id, m] : materials) {
            if (id != kDefaultMaterialId && m) {
                lowest = m;
                break;
            }
        }
        if (!lowest) return false;
        it->second = lowest;
    }
    return true;
}

bool Model::AddMaterial(uint32_t id, std::unique_ptr<Material> material) {
    if (materials.count(id)) return false;
    materials[id] = material.get();
    owned_.push_back(std::move(material));
    return true;
}

// A taken id keeps its first texture and the new one is dropped.
void Model::AddTexture(uint32_t id, std::unique_ptr<Texture> texture) { textures.emplace(id, std::move(texture)); }

Texture* Model::FindTexture(uint32_t id) const {
    auto it = textures.find(id);
    return it == textures.end() ? nullptr : it->second.get();
}

LinkPoint* LinkPointSet::FindByCode(uint32_t code) const {
    // Only the low byte counts, so 0x105 finds code 5.
    auto it = byCode.find(code & 0xFFu);
    return it == byCode.end() ? nullptr : it->second;
}

}  // namespace quillon
