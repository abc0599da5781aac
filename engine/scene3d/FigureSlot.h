// One built piece of a 3D character: its node and entity, its own copy of the mesh, the
// skeleton read from the skinning stream, the models, the animation clock and players, the
// binding table, and the facing it turns between.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/scene/Quaternion.h"
#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/Entity.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

class Model;
class LinkTable;
struct LinkPoint;

struct FigureSlot {
    FigureSlot();
    ~FigureSlot();
    FigureSlot(const FigureSlot&) = delete;
    FigureSlot& operator=(const FigureSlot&) = delete;

    // Not active, no mesh, skin, models, clip or binding; node back to the origin.
    void Reset();
    // (Re)builds the entity from the mesh and skin with the model's materials; starts player 1.
    bool BuildEntity();
    // The length of player 1's clip in ms, 0 without one.
    uint32_t ClipLength() const;

    TransformNode node;
    Entity entity;
    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
    std::unique_ptr<Skeleton> skin = std::make_unique<Skeleton>();
    Model* model = nullptr;
    Model* baseModel = nullptr;
    std::unique_ptr<Model> ownedModel, ownedBaseModel;  // models loaded directly (pictures, portraits)
    int32_t value1 = 0, value2 = 0;
    AnimationClock clock;
    AnimationPlayer player1, player2;
    int32_t value3 = 0;
    uint8_t active = 0;
    const LinkPoint* bindingRef = nullptr;
    const LinkTable* bindingTable = nullptr;
    int32_t action = 0;
    uint8_t fromDirection = 1, toDirection = 1;
    Quaternion fromOrientation = Quaternion::IDENTITY;
    float turnProgress = 1.0f;
    float scale = 1.0f, f2 = 1.0f, f3 = 1.0f;
    uint8_t hangsOnMount = 0, hasSkin = 0, flatTable = 0;
    FigureSlot* hungOn = nullptr;  // the slot whose entity this slot's node hangs on
};

}  // namespace quillon
