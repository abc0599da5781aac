/*
 * Keeps two queues of texts on a scene node, one floating and one pushed, oldest at the front.
 * Adding a text builds its sprite and entity, attaches the entity to the node and lays out its
 * queue again. Update then moves, scales and fades the texts and removes faded ones from the
 * front. Bind and SetAnchor have to come before the first text, because attachment and position
 * are taken when it is made.
 */
#include "engine/world/PlayerTexts.h"

#include <algorithm>

#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/TextSprite.h"

namespace quillon {

PlayerText::PlayerText() = default;
PlayerText::~PlayerText() {
    // The entity was built with a plain pointer to the sprite, so it goes first.
    entity.reset();
    sprite.reset();
}

PlayerTexts::PlayerTexts() = default;
PlayerTexts::~PlayerTexts() { Clear(); }

PlayerText* PlayerTexts::Make(const char* prefix, int32_t& counter, int32_t style, const std::string& font,
                              const std::string& text, uint32_t flag, uint32_t now) {
    const std::string name = std::string(prefix) + std::to_string(playerId_) + "_" + std::to_string(counter);
    ++counter;
    auto t = std::make_unique<PlayerText>();
    t->font = font;
    t->text = text;
    t->style = style;
    t->sprite = std::make_unique<TextSprite>(font, text, static_cast<uint32_t>(style), TextSprite::H_CENTRE,
                                             TextSprite::V_CENTRE, anchorX_, -anchorY_, false, true, kOutline, false,
                                             0, 0, 0);
    t->sprite->SetAlphaMode(3, 255);
    t->entity = std::make_unique<SpriteEntity>(name, t->sprite.get());
    t->entity->SetVisibilityFlags(flag);
    t->entity->SetRenderGroup(17);
    t->entity->SetQueryFlags(0);
    if (node_) node_->AttachObject(t->entity.get());
    t->active = 1;
    t->alpha = 255;
    t->created = now;
    PlayerText* raw = t.get();
    (flag == kFlyFlag ? fly_ : push_).push_back(std::move(t));
    return raw;
}

bool PlayerTexts::AddFlyText(int32_t style, const std::string& font, const std::string& text, uint32_t now) {
    if (flyThisFrame_ >= kMaxAddedPerFrame) {
        ++flyCounter_;  // the name's number is taken all the same
        return false;
    }
    Make("FlyChar_", flyCounter_, style, font, text, kFlyFlag, now);
    ++flyThisFrame_;
    ++flyAlive_;
    LayoutFly(now);
    return true;
}

bool PlayerTexts::AddPushText(int32_t style, const std::string& font, const std::string& text, uint32_t now) {
    Make("PushChar_", pushCounter_, style, font, text, kPushFlag, now);
    LayoutPush();
    return true;
}

void PlayerTexts::Place(PlayerText& t, float x, float y) {
    if (t.sprite) t.sprite->SetPosition(x, y);
}

// Walks from the oldest text on and pushes down each one that would overlap its predecessor; a
// text already further along keeps its place. With texts 20 high, a first one at 200 puts a new
// one at 218, while an empty queue starts it at 150.
void PlayerTexts::LayoutFly(uint32_t now) {
    float y = 150;
    for (auto& t : fly_) {
        if (!t->active) continue;
        if (t->rise < y) {
            Place(*t, anchorX_, y);
            t->rise = y;
        } else {
            y = t->rise;
        }
        y = y + t->sprite->GetHeight() - 2;
    }
    // The next rise counts from here, so a new text gets none for the time before it was added.
    lastFlyUpdate_ = now;
}

// The three at the front share the column: with a height of 20 they stand at 180, 198 and 216.
// Later ones turn transparent but stay queued until they reach the front.
void PlayerTexts::LayoutPush() {
    float y = 180;
    int index = 0;
    for (auto& t : push_) {
        if (index < 3) {
            if (t->active) {
                Place(*t, anchorX_, y);
                y = y + t->sprite->GetHeight() - 2;
            }
        } else {
            t->alpha = 0;
            t->sprite->SetAlphaMode(3, 0);
        }
        ++index;
    }
}

// Detaches before destroying, since the node was given a plain pointer to the entity; a bound node
// must therefore still exist here.
void PlayerTexts::Free(PlayerText& t) {
    if (t.entity && node_) node_->DetachObject(t.entity.get());
    t.entity.reset();
    t.sprite.reset();
    t.active = 0;
}

void PlayerTexts::UpdateFly(uint32_t now) {
    if (flyAlive_ < 1) return;
    flyThisFrame_ = 0;
    const float dt = static_cast<float>(now - lastFlyUpdate_);
    lastFlyUpdate_ = now;
    for (auto& t : fly_) {
        if (!t->active) continue;
        t->rise += dt * 0.1f;
        if (t->rise > 350) {
            t->alpha = 0;
        } else if (t->rise > 250) {
            t->alpha = static_cast<uint8_t>(std::max(0, t->alpha - 3));
        }
        float x = 0, y = t->rise;
        if (t->alpha > 0) {
            // The scale grows from 1 to 1.5, then mirrors back: age 100 ms gives 1.3, age 200 ms
            // gives 1.6 and so 1.4, and from about 333 ms it stays 1. The offsets below shift by
            // half the growth.
            float s = static_cast<float>(now - t->created) * 0.003f + 1;
            if (s > kPulseMax) s = 3 - s;
            s = std::max(s, 1.0f);
            t->scale = s;
            t->sprite->SetScale(s, s);
            if (s > 1) {
                x = -(s - 1) * t->sprite->GetWidth() * 0.5f;
                y = (s - 1) * t->sprite->GetHeight() * 0.5f + t->rise;
            }
        }
        Place(*t, x, y);
        t->sprite->SetAlphaMode(3, t->alpha);
    }
    // Only the front is removed, so a faded text behind a visible one waits. Above the limit the
    // oldest go at once: 31 alive drops two and leaves 29.
    while (!fly_.empty()) {
        PlayerText& front = *fly_.front();
        if (flyAlive_ > kAliveLimit) front.alpha = 0;
        if (front.active && front.alpha > 0) break;
        if (front.active) --flyAlive_;
        Free(front);
        fly_.pop_front();
    }
}


void PlayerTexts::UpdatePush(uint32_t now) {
    if (push_.empty()) return;
    for (auto& t : push_) {
        if (!t->active || now < t->created + 2000) continue;
        // The fade goes by updates, not by time: 255 in steps of 3 takes 85 calls.
        t->alpha = static_cast<uint8_t>(std::max(0, t->alpha - 3));
        t->sprite->SetAlphaMode(3, t->alpha);
    }
    while (!push_.empty()) {
        PlayerText& front = *push_.front();
        if (front.active && front.alpha > 0) break;
        Free(front);
        push_.pop_front();
    }
}

void PlayerTexts::Update(uint32_t now) {
    UpdateFly(now);
    UpdatePush(now);
}

// The name counters run on, so later texts don't reuse the names of earlier ones.
void PlayerTexts::Clear() {
    for (auto& t : fly_) Free(*t);
    for (auto& t : push_) Free(*t);
    fly_.clear();
    push_.clear();
    flyAlive_ = 0;
    flyThisFrame_ = 0;
}

}  // namespace quillon
