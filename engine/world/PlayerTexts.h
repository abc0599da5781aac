// The short texts that ride on a player's node: floating texts (rise 0.1 px/ms, pulse, fade
// above 250 px, gone above 350 px; at most 10 added between two updates and 29 alive) and
// pushed texts (a column of three that fade two seconds after they came).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace quillon {

class SceneNode;
class SpriteEntity;
class TextSprite;

struct PlayerText {
    std::string font;
    std::string text;
    int32_t style = 0;
    std::unique_ptr<TextSprite> sprite;
    std::unique_ptr<SpriteEntity> entity;
    uint8_t active = 0;
    uint8_t alpha = 255;
    float rise = 0.0f;
    uint32_t created = 0;
    float scale = 1.0f;
    PlayerText();
    ~PlayerText();
};

class PlayerTexts {
public:
    static constexpr int32_t kMaxAddedPerFrame = 10;
    static constexpr int32_t kAliveLimit = 29;
    static constexpr uint32_t kFlyFlag = 0x40000;
    static constexpr uint32_t kPushFlag = 0x80;
    static constexpr uint32_t kOutline = 0xFF514831u;
    static constexpr float kPulseMax = 1.5f;

    PlayerTexts();
    ~PlayerTexts();
    PlayerTexts(const PlayerTexts&) = delete;
    PlayerTexts& operator=(const PlayerTexts&) = delete;

    // The node the texts hang on, the player's id (for names) and its anchor 1.
    void Bind(SceneNode* node, int32_t playerId) {
        node_ = node;
        playerId_ = playerId;
    }
    void SetAnchor(float x, float y) {
        anchorX_ = x;
        anchorY_ = y;
    }
    bool AddFlyText(int32_t style, const std::string& font, const std::string& text, uint32_t now);
    bool AddPushText(int32_t style, const std::string& font, const std::string& text, uint32_t now);
    void Update(uint32_t now);
    // Every text goes (the player leaves the scene).
    void Clear();

    const std::deque<std::unique_ptr<PlayerText>>& FlyTexts() const { return fly_; }
    const std::deque<std::unique_ptr<PlayerText>>& PushTexts() const { return push_; }
    int32_t GetFlyAlive() const { return flyAlive_; }

private:
    PlayerText* Make(const char* prefix, int32_t& counter, int32_t style, const std::string& font,
                     const std::string& text, uint32_t flag, uint32_t now);
    void LayoutFly(uint32_t now);
    void LayoutPush();
    void UpdateFly(uint32_t now);
    void UpdatePush(uint32_t now);
    void Free(PlayerText& t);
    void Place(PlayerText& t, float x, float y);

    SceneNode* node_ = nullptr;
    int32_t playerId_ = 0;
    float anchorX_ = 0, anchorY_ = 0;
    std::deque<std::unique_ptr<PlayerText>> fly_;
    std::deque<std::unique_ptr<PlayerText>> push_;
    int32_t flyCounter_ = 0;
    int32_t pushCounter_ = 0;
    int32_t flyAlive_ = 0;
    int32_t flyThisFrame_ = 0;
    uint32_t lastFlyUpdate_ = 0;
};

}  // namespace quillon
