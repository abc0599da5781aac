#include "engine/world/Player.h"

#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SceneObjectKey.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {

// Every player stands at the depth of the main camera's sprite layer.
float PlayerDepth() {
    SceneManager* scene = SceneManager::Instance();
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    return camera ? -camera->GetCameraDistance() : 0.0f;
}

}  // namespace

std::string Player::NodeNameFor(int32_t playerId) {
    SceneObjectKey key;
    key.type = 16;
    key.id = playerId;
    return SceneObjectKey::ToName(key);
}

Player::Player(const PlayerCreateRecord& record) {
    liveState = CREATING;
    Apply(record);
    EnterScene();
}

Player::~Player() { RemoveFromScene(); }

// The record's positions are world pixels already (the exports turn unit positions into world
// points when they fill the record); only the depth is the player layer's.
void Player::Apply(const PlayerCreateRecord& record) {
    id = record.id;
    playerType = record.playerType;
    tagType = record.playerType;
    blockType = record.blockType;
    sex = record.sex;
    tag = record.tag;
    visible = record.visible;
    direction = record.operation.direction == 0 ? 1 : record.operation.direction;
    action = record.operation.actionKind;
    const float z = PlayerDepth();
    fromPos = currentPos = Vector3(record.operation.from.x, record.operation.from.y, z);
    targetPos = Vector3(record.operation.to.x, record.operation.to.y, z);
}

void Player::EnterScene() {
    if (node_) return;
    PlayerManager* manager = PlayerManager::Instance();
    SceneNode* root = manager ? manager->GetPlayerRoot() : nullptr;
    SceneManager* scene = SceneManager::Instance();
    if (!root || !scene) return;
    const std::string name = NodeNameFor(id);
    // A name the scene knows already would leave the new node out of the scene's table.
    if (scene->GetSceneNode(name)) return;
    node_ = root->CreateChildSceneNode(name, currentPos);
    scene_ = scene;
    nodeName_ = name;
    node_->SetVisible(visible != 0);
}

bool Player::Create(const PlayerCreateRecord& record) {
    if (liveState != POOLED) return Reset(record);
    liveState = CREATING;
    Apply(record);
    EnterScene();
    return true;
}

bool Player::Reset(const PlayerCreateRecord& record) {
    const int32_t oldId = id;
    Apply(record);
    if (node_ && oldId != id) {
        const int32_t state = liveState;
        RemoveFromScene();
        liveState = state;
    }
    if (!node_) {
        EnterScene();
    } else {
        node_->SetPosition(currentPos);
        node_->SetVisible(visible != 0);
    }
    return true;
}

void Player::RemoveFromScene() {
    if (node_) {
        // Gone already with a scene manager that was destroyed first.
        if (scene_ && SceneManager::Instance() == scene_) scene_->DestroySceneNode(nodeName_);
        node_ = nullptr;
        scene_ = nullptr;
    }
    liveState = POOLED;
}

void Player::SetVisible(bool on) {
    visible = on ? 1 : 0;
    if (node_) node_->SetVisible(on);
}

void Player::Update(const Vector3&) {}

}  // namespace quillon
