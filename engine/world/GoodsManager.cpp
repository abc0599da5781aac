#include "engine/world/GoodsManager.h"

#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"

namespace quillon {

namespace {
GoodsManager* g_goods = nullptr;
}  // namespace

GoodsManager* GoodsManager::Instance() { return g_goods; }

GoodsManager::GoodsManager() {
    g_goods = this;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance())
        groups->CreateGroup("goods", kGroupPriority, kGroupLimit);
    if (SceneManager* scene = SceneManager::Instance())
        if (SceneNode* root = scene->GetRootSceneNode()) node_ = root->CreateChildSceneNode("goods");
}

GoodsManager::~GoodsManager() {
    RemoveAllGoods();
    if (node_) {
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode(node_->GetName());
        node_ = nullptr;
    }
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->DestroyGroup("goods");
    if (g_goods == this) g_goods = nullptr;
}

void GoodsManager::RemoveAllGoods() {}

}  // namespace quillon
