/*
 * Names a scene object by choosing a word for the key's type and appending the id.
 */
#include "engine/core/scene/SceneObjectKey.h"

namespace quillon {

std::string SceneObjectKey::ToName(const SceneObjectKey& key) {
    const char* word = nullptr;
    switch (key.type) {
        case 2: word = "map"; break;
        case 4: word = "building"; break;
        case 8: word = "goods"; break;
        case 16: word = "player"; break;
        case 32: word = "eqeffect"; break;
        case 64: word = "icon"; break;
        case 128: word = "effect"; break;
        // The type is left out, so unknown types 1 and 3 with id 7 both give "Invalid_7".
        default: return "Invalid_" + std::to_string(key.id);
    }
    return std::string(word) + "_" + std::to_string(key.id);
}

}  // namespace quillon
