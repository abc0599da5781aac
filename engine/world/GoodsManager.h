// The goods manager: owns the goods objects lying on the map, their resource group "goods"
// (which also holds the engine's marker pictures) and their scene node "goods".
// This form keeps the group and the node; the goods objects themselves join it later.
#pragma once

#include <cstdint>

namespace quillon {

class SceneNode;

class GoodsManager {
public:
    static constexpr int32_t kGroupPriority = 800;
    static constexpr int32_t kGroupLimit = 5000;

    GoodsManager();
    ~GoodsManager();
    GoodsManager(const GoodsManager&) = delete;
    GoodsManager& operator=(const GoodsManager&) = delete;
    static GoodsManager* Instance();

    // Removes every goods object (on a map change and when the map scene is cleared).
    void RemoveAllGoods();
    // The number of goods objects on the map.
    int32_t GetGoodsCount() const { return 0; }
    SceneNode* GetNode() const { return node_; }

private:
    SceneNode* node_ = nullptr;
};

}  // namespace quillon
