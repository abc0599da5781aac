// The map manager's side of the dynamic layer: the host's dynamic blocks and the footprints of
// the players standing near the own avatar.
#include <cmath>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "engine/world/SelfPlayer.h"

namespace quillon {

void MapManager::SetDynamicBlocks(int32_t key, bool add, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t width, int32_t life) {
    // Without a grid the request is dropped, not kept for the next map.
    if (grid_.Empty()) return;
    dynamic_.SetDynamicBlocks(key, add, x1, y1, x2, y2, width, life);
}

// Collects the visible players around the own avatar and hands them to the dynamic layer. The
// hand-over happens even with an empty list, as when there is no player manager; without an own
// avatar the search is centred on the origin.
void MapManager::RefreshActorBlocks() {
    PlayerManager* players = PlayerManager::Instance();
    SelfPlayer* own = players ? players->GetSelf() : nullptr;
    const Vector3 at = own ? own->currentPos : Vector3::ZERO;
    std::vector<uint32_t> ids;
    // The box reaches 16 units each way, which is four blocks of 4 units.
    if (SceneManager* scene = SceneManager::Instance())
        scene->QueryObjectsInCells(
            BoundingBox(Vector3(at.x - 16, at.y - 16, -1000), Vector3(at.x + 16, at.y + 16, 0)), ids);
    std::vector<DynamicBlockLayer::Actor> actors;
    for (uint32_t raw : ids) {
        const int32_t id = static_cast<int32_t>(raw);
        if (!players || id == players->GetOwnId()) continue;
        // The scene answers with plain object ids, so an id that belongs to no player is dropped
        // here.
        Player* p = players->FindPlayer(id);
        if (!p || !p->visible || p->action == 2 || p->action == 34) continue;
        DynamicBlockLayer::Actor a;
        a.block = p->GetServerPosition();
        a.code = p->blockType;
        a.weaponClass = p->weaponClass;
        a.direction = p->direction;
        actors.push_back(a);
    }
    dynamic_.RefreshActors(at, actors);
}

}  // namespace quillon
