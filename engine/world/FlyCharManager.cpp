/*
 * Shows short texts that start at a player's point, move, scale and fade, then vanish.
 * AddFlyCharacter builds an entry from the row of its kind and appends it to that kind's queue.
 * Update advances the active entries through Step and then retires finished ones from the front of
 * each queue. counts_ and aliveCount_ follow the queues and must change together with them.
 */
#include "engine/world/FlyCharManager.h"

#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/TextSprite.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {

FlyCharManager* g_flyChars = nullptr;

struct KindRow {
    float offsetX, offsetY, vx, vy, ax, ay;
    uint32_t life;
};
// Indexed by kind: start offset, velocity in units per millisecond, acceleration and life in
// milliseconds. In kinds 1 to 5 the acceleration opposes the velocity, so the movement slows
// first.
constexpr KindRow kKindRows[FlyCharManager::kKinds] = {
    {0, 100, 0, 0, 0, 0, 2000},
    {0, 0, -0.15f, 0.15f, 0.00005f, -0.00005f, 3000},
    {50, 0, 0.15f, -0.15f, -0.00005f, 0.00005f, 3000},
    {0, 0, 0, 0.15f, 0, -0.00005f, 2000},
    {0, 50, 0, 0.15f, 0, -0.00005f, 2000},
    {0, 0, 0, 0.15f, 0, -0.00005f, 2000},
};

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// The header only forward-declares the sprite and entity types, so the constructor and destructor
// are defined here, where unique_ptr can see them complete.
FlyCharEntry::FlyCharEntry() = default;
FlyCharEntry::~FlyCharEntry() {
    // The entity was built on a raw pointer to the sprite, so it goes first.
    entity.reset();
    sprite.reset();
}

FlyCharManager* FlyCharManager::Instance() { return g_flyChars; }

FlyCharManager::FlyCharManager() {
    g_flyChars = this;
    // Without a scene or root node, node_ stays null; texts are then still counted and aged but
    // attached to nothing.
    if (SceneManager* scene = SceneManager::Instance())
        if (SceneNode* root = scene->GetRootSceneNode()) {
            node_ = root->CreateChildSceneNode("FlyChars");
            if (node_) node_->SetPosition(Vector3::ZERO);
        }
}

FlyCharManager::~FlyCharManager() {
    for (auto& list : lists_) {
        // Entries are detached while the node still exists; the node is destroyed afterwards.
        for (auto& e : list) Free(*e);
        list.clear();
    }
    if (node_) {
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode("FlyChars");
        node_ = nullptr;
    }
    // Clears the shared pointer only if it still names this object, so a manager created later
    // stays registered.
    if (g_flyChars == this) g_flyChars = nullptr;
}

// Takes the injected clock first, then the player manager's time, then the engine's.
uint32_t FlyCharManager::Now() const {
    if (clock_) return static_cast<uint32_t>(clock_());
    if (PlayerManager* players = PlayerManager::Instance()) return players->Now();
    return EngineTimeMs();
}

void FlyCharManager::Free(FlyCharEntry& e) {
    // The node was handed a raw pointer, so the entity is detached before it is destroyed.
    if (e.entity && node_) node_->DetachObject(e.entity.get());
    e.entity.reset();
    e.sprite.reset();
    e.active = 0;
}

void FlyCharManager::AddFlyCharacter(int32_t targetId, const std::string& font, const std::string& text,
                                     uint32_t colour, int32_t kind, float maxScale, uint8_t shrinkBack) {
    // Requests beyond the tenth since the last full Update are dropped, not queued, as are kinds
    // outside the table.
    if (addedThisFrame_ >= kMaxAddedPerFrame || kind < 0 || kind >= kKinds) return;
    const std::string name = "FlyChar_New_" + std::to_string(nameCounter_);
    nameCounter_ = nameCounter_ == 4294967295u ? 0 : nameCounter_ + 1;
    PlayerManager* players = PlayerManager::Instance();
    Vector3 start;
    // Without a player point nothing is created, though the name number has already been used up.
    if (!players || !players->GetPlayerPoint(targetId, start, 1)) return;

    auto e = std::make_unique<FlyCharEntry>();
    const uint32_t now = Now();
    e->lastUpdate = e->created = now;
    e->colour = colour;
    e->font = font;
    e->text = text;
    e->kind = kind;
    const KindRow& row = kKindRows[kind];
    start.x += row.offsetX;
    start.y += row.offsetY;
    e->velocity[0] = row.vx;
    e->velocity[1] = row.vy;
    e->acceleration[0] = row.ax;
    e->acceleration[1] = row.ay;
    e->lifeLeft = row.life;
    e->start = e->position = start;
    e->maxScale = maxScale;
    e->shrinkBack = shrinkBack;
    e->sprite = std::make_unique<TextSprite>(font, text, colour, TextSprite::H_CENTRE, TextSprite::V_BOTTOM, start.x,
                                             start.y, false, true, kOutline, false, 0, 0, 0);
    e->sprite->SetAlphaMode(3, 255);
    e->entity = std::make_unique<SpriteEntity>(name, e->sprite.get());
    e->entity->SetVisibilityFlags(kVisibilityFlag);
    e->entity->SetRenderGroup(17);
    e->entity->SetQueryFlags(0);
    if (node_) node_->AttachObject(e->entity.get());
    e->active = 1;
    lists_[static_cast<size_t>(kind)].push_back(std::move(e));
    ++counts_[static_cast<size_t>(kind)];
    ++aliveCount_;
    ++addedThisFrame_;
}

void FlyCharManager::Step(FlyCharEntry& e, uint32_t now) {
    // Unsigned subtraction gives the right interval even when the millisecond counter wraps.
    const uint32_t dtMs = now - e.lastUpdate;
    const float dt = static_cast<float>(dtMs);
    e.lastUpdate = now;
    e.lifeLeft = dtMs <= e.lifeLeft ? e.lifeLeft - dtMs : 0;
    if (e.lifeLeft == 0) {
        e.alpha = 0;
    } else {
        int a = e.alpha;
        // The fade counts updates, not time: from 255, the 43rd step of 6 falls below zero and
        // ends the text. With fewer updates in the last second, the life running out ends it
        // instead.
        if (e.lifeLeft <= 1000) a -= 6;
        if (a < 0) {
            e.alpha = 0;
        } else {
            // Adding 2t to the velocity but t to the average used for the move is exact for a true
            // acceleration of twice the stored value. A speed of 0.15 against 0.00005 therefore
            // reaches zero after about 1500 ms.
            const float t = dt * e.acceleration[0];
            e.position.x += (e.velocity[0] + t) * dt;
            e.position.y += (e.velocity[1] + dt * e.acceleration[1]) * dt;
            e.velocity[0] += 2 * t;
            e.velocity[1] += 2 * dt * e.acceleration[1];
            if (Sign(e.velocity[0]) == Sign(e.acceleration[0]) || Sign(e.velocity[1]) == Sign(e.acceleration[1])) {
                if (e.kind == 1 || e.kind == 2) {
                    // Once the acceleration starts to pull the text back, kinds 1 and 2 freeze
                    // where they are.
                    e.velocity[0] = e.velocity[1] = e.acceleration[0] = e.acceleration[1] = 0;
                } else if (e.kind == 5) {
                    e.position.y = e.start.y + 100;
                    e.velocity[0] = e.velocity[1] = e.acceleration[0] = e.acceleration[1] = 0;
                }
            }
            e.alpha = static_cast<uint8_t>(a);
        }
    }
    // Works on copies, so the shift for scaling below does not build up in the stored position.
    float x = e.position.x, y = e.position.y;
    if (e.maxScale > 1) {
        // Grows by 0.003 per millisecond. With maxScale 2 the peak comes after about 333 ms;
        // shrinkBack then mirrors the growth, so 2.5 becomes 1.5, and the size is back at 1 after
        // about 667 ms.
        float s = static_cast<float>(now - e.created) * 0.003f + 1;
        if (s > e.maxScale) s = e.shrinkBack ? std::max(2 * e.maxScale - s, 1.0f) : e.maxScale;
        e.scale = s;
        e.sprite->SetScale(s, s);
        if (s > 1) {
            x -= (s - 1) * e.sprite->GetWidth() * 0.5f;
            y += (s - 1) * e.sprite->GetHeight() * 0.5f;
        }
    }
    e.sprite->SetPosition(x, y);
    e.sprite->SetAlphaMode(3, e.alpha);
}

void FlyCharManager::Update() {
    // Leaving before the counter reset loses nothing: if texts were added since the last full
    // update, aliveCount_ is above zero.
    if (aliveCount_ <= 0) return;
    const uint32_t now = Now();
    addedThisFrame_ = 0;
    for (int32_t k = 0; k < kKinds; ++k) {
        auto& list = lists_[static_cast<size_t>(k)];
        if (counts_[static_cast<size_t>(k)] < 1) continue;
        for (auto& e : list)
            if (e->active) Step(*e, now);
        // Removal looks at the front alone and stops at the first entry still showing, so a
        // finished text further back waits its turn.
        bool removed = true;
        while (counts_[static_cast<size_t>(k)] >= 1 && removed && !list.empty()) {
            removed = false;
            FlyCharEntry& front = *list.front();
            // At the limit the front is retired early, starting with the lowest kinds: with 33
            // alive, four go and 29 remain.
            if (aliveCount_ >= kAliveLimit) front.alpha = 0;
            if (!front.active || front.alpha == 0) {
                Free(front);
                list.pop_front();
                --counts_[static_cast<size_t>(k)];
                --aliveCount_;
                removed = true;
            }
        }
    }
}

}  // namespace quillon
