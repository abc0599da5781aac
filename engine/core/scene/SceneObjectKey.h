// The type-and-id key from which the engine names the scene objects of maps, buildings,
// goods, players and effects.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

struct SceneObjectKey {
    uint32_t type = 0;
    int64_t id = 0;

    // "player_12345" for type 16 and id 12345; an unknown type gives "Invalid_" + id.
    static std::string ToName(const SceneObjectKey& key);
    bool operator==(const SceneObjectKey& o) const { return type == o.type && id == o.id; }
};

}  // namespace quillon
