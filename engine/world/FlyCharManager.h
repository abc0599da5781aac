// The floating-text manager: short texts born at a player's position that drift, pulse and fade
// on their own in six kinds of motion, hung from the fixed scene node "FlyChars". At most 10 are
// added between two updates and an update leaves at most 29 alive.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/scene/Vector3.h"

namespace quillon {

class SceneNode;
class SpriteEntity;
class TextSprite;

struct FlyCharEntry {
    int32_t kind = 0;
    std::string text;
    uint32_t colour = 0;
    std::string font;
    std::unique_ptr<TextSprite> sprite;
    std::unique_ptr<SpriteEntity> entity;
    uint8_t active = 0;
    float velocity[2] = {0, 0};
    float acceleration[2] = {0, 0};
    Vector3 start = Vector3::ZERO;
    Vector3 position = Vector3::ZERO;
    uint8_t alpha = 255;
    uint32_t lastUpdate = 0;
    uint32_t created = 0;
    uint32_t lifeLeft = 2000;
    float maxScale = 0.0f;
    uint8_t shrinkBack = 0;
    float scale = 1.0f;
    FlyCharEntry();
    ~FlyCharEntry();
};

class FlyCharManager {
public:
    static constexpr int32_t kKinds = 6;
    static constexpr int32_t kMaxAddedPerFrame = 10;
    static constexpr int32_t kAliveLimit = 30;
    static constexpr uint32_t kVisibilityFlag = 0x40000;
    static constexpr uint32_t kOutline = 0xFF514831u;

    FlyCharManager();
    ~FlyCharManager();
    FlyCharManager(const FlyCharManager&) = delete;
    FlyCharManager& operator=(const FlyCharManager&) = delete;
    static FlyCharManager* Instance();

    void AddFlyCharacter(int32_t targetId, const std::string& font, const std::string& text, uint32_t colour,
                         int32_t kind, float maxScale, uint8_t shrinkBack);
    void Update();

    int32_t GetAliveCount() const { return aliveCount_; }
    int32_t GetCount(int32_t kind) const { return counts_[static_cast<size_t>(kind)]; }
    const std::deque<std::unique_ptr<FlyCharEntry>>& GetList(int32_t kind) const {
        return lists_[static_cast<size_t>(kind)];
    }
    SceneNode* GetNode() const { return node_; }
    // Engine milliseconds; by default the engine object's clock.
    void SetClock(std::function<int32_t()> clock) { clock_ = std::move(clock); }

private:
    uint32_t Now() const;
    void Step(FlyCharEntry& e, uint32_t now);
    void Free(FlyCharEntry& e);

    std::array<std::deque<std::unique_ptr<FlyCharEntry>>, kKinds> lists_;
    std::array<int32_t, kKinds> counts_{};
    SceneNode* node_ = nullptr;
    uint32_t nameCounter_ = 0;
    int32_t aliveCount_ = 0;
    int32_t addedThisFrame_ = 0;
    std::function<int32_t()> clock_;
};

}  // namespace quillon
