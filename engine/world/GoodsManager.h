// The goods manager: goods lying on the map, each a picture, a name label and an optional star
// on a node "goods_<id>" below the "goods" node, picked with the mouse by its query flag 4. It
// owns the resource group "goods" (which also holds the engine's marker pictures), keeps the
// goods by id and by unit position and answers the goods family of exports.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/resources/ResourceKey.h"

namespace quillon {

class AnimatedSprite;
class SceneNode;
class SimpleSprite;
class SpriteEntity;
class TextSprite;

struct GoodsRecord {
    int32_t id = 0;
    ResourceKey key;
    std::string name;
    uint32_t colour = 0;
    float x = 0, y = 0;  // unit position, y downwards
    std::unique_ptr<SimpleSprite> pictureSprite;
    std::unique_ptr<TextSprite> labelSprite;
    std::unique_ptr<AnimatedSprite> starSprite;
    std::unique_ptr<SpriteEntity> picture;
    std::unique_ptr<SpriteEntity> label;
    std::unique_ptr<SpriteEntity> star;
    SceneNode* node = nullptr;
    int32_t pickInfo[4] = {};
    ~GoodsRecord();
};

class GoodsManager {
public:
    static constexpr int32_t kGroupPriority = 800;
    static constexpr int32_t kGroupLimit = 5000;
    static constexpr uint32_t kPictureBit = 0x2000;
    static constexpr uint32_t kNameBit = 0x4000;
    static constexpr uint32_t kStarBit = 0x8000;

    GoodsManager();
    ~GoodsManager();
    GoodsManager(const GoodsManager&) = delete;
    GoodsManager& operator=(const GoodsManager&) = delete;
    static GoodsManager* Instance();

    // The goods with that id when it exists already (unchanged), else a new one; null when it
    // cannot be filed.
    GoodsRecord* CreateGoods(int32_t group, int32_t number, int32_t id, const std::string& name, float x, float y,
                             const int32_t* pickInfo, uint32_t colour, int32_t part);
    bool DeleteGoods(int32_t id);
    // Removes every goods object (on a map change and when the map scene is cleared).
    void RemoveAllGoods();
    void DeleteAll() { RemoveAllGoods(); }
    GoodsRecord* FindGoods(int32_t id) const;
    // The goods at a unit position (the first filed there), 0 when none.
    int32_t GetGoodsId(float x, float y) const;
    static int32_t PositionKey(float x, float y);

    void CreateStarSprite();
    void SetStarSource(uint32_t number) { starSource_ = number; }
    bool HasStar() const { return starTemplate_ != nullptr; }

    // The pick values of a goods object for the engine's pick record; false when none.
    bool GetGoodsPickInfo(int32_t id, int32_t out[4]) const;
    void SetHoverGoods(int32_t id);
    int32_t GetHoverId() const { return hoverId_; }
    void SetGoodsHighlight(int32_t id, bool on);

    void SetDisplayName(bool on);
    void SetDisplayStar(bool on);
    void SetDisplayGoods(bool on);
    bool GetDisplayName() const { return displayName_ != 0; }
    bool GetDisplayStar() const { return displayStar_ != 0; }
    bool GetDisplayGoods() const { return displayGoods_ != 0; }
    void SetNameFont(const std::string& font) { nameFont_ = font; }

    // The number of goods objects on the map.
    int32_t GetGoodsCount() const { return static_cast<int32_t>(byId_.size()); }
    SceneNode* GetNode() const { return node_; }

private:
    void DestroyGoods(GoodsRecord& record);
    void SetMaskBit(uint32_t bit, bool on);

    std::map<int32_t, std::unique_ptr<GoodsRecord>> byId_;
    std::map<int32_t, int32_t> byPosition_;
    std::string nameFont_;
    uint8_t displayName_ = 1;
    uint8_t displayStar_ = 1;
    uint8_t displayGoods_ = 1;
    int32_t hoverId_ = 0;
    ResourceKey starKey_;
    std::unique_ptr<AnimatedSprite> starTemplate_;
    SceneNode* node_ = nullptr;
    float depth_ = 0.0f;
    uint32_t starSource_ = 0;
};

}  // namespace quillon
