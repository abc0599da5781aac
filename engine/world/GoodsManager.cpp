/*
 * Keeps the goods lying on the map and their display in the scene. Records are owned by byId_,
 * while byPosition_ finds an id from a place. CreateGoods hangs a picture, a name label and a star
 * on a scene node per goods; a star appears only if CreateStarSprite has run before. What is shown
 * depends on bits in the scene's layer mask, which the display switches change, and hovering lifts
 * a single label out of that rule.
 */
#include "engine/world/GoodsManager.h"

#include <cmath>

#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/AnimatedSprite.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/TextSprite.h"

namespace quillon {

namespace {
GoodsManager* g_goods = nullptr;
constexpr uint32_t kOutline = 0xFF514831u;
}  // namespace

// The scene node must have let go of the entities by now; DestroyGoods does that before a record
// is erased.
GoodsRecord::~GoodsRecord() {
    // Entities go before their sprites.
    picture.reset();
    label.reset();
    star.reset();
}

GoodsManager* GoodsManager::Instance() { return g_goods; }

GoodsManager::GoodsManager() {
    g_goods = this;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance())
        groups->CreateGroup("goods", kGroupPriority, kGroupLimit);
    if (SceneManager* scene = SceneManager::Instance()) {
        if (SceneNode* root = scene->GetRootSceneNode()) node_ = root->CreateChildSceneNode("goods");
        // Goods are placed at the negated camera distance, read once here; a later change of the
        // camera does not move them.
        if (Camera* camera = scene->GetCamera()) depth_ = -camera->GetCameraDistance();
    }
}

GoodsManager::~GoodsManager() {
    // Goods and the star template use the "goods" resource group and the goods hang below node_,
    // so they are released before the node and the group are destroyed.
    RemoveAllGoods();
    nameFont_.clear();
    starTemplate_.reset();
    if (node_) {
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode(node_->GetName());
        node_ = nullptr;
    }
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->DestroyGroup("goods");
    if (g_goods == this) g_goods = nullptr;
}

// Packs the truncated x into the upper 16 bits and adds y: (3, 5) gives 3 * 65536 + 5 = 196613.
// Fractions are dropped, so 3.2 and 3.9 share a key. The unsigned arithmetic keeps negative input
// well defined.
int32_t GoodsManager::PositionKey(float x, float y) {
    const auto tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
    return static_cast<int32_t>((static_cast<uint32_t>(tx) << 16) + static_cast<uint32_t>(ty));
}

GoodsRecord* GoodsManager::FindGoods(int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

// Returns 0 when nothing is registered at the place.
int32_t GoodsManager::GetGoodsId(float x, float y) const {
    auto it = byPosition_.find(PositionKey(x, y));
    return it == byPosition_.end() ? 0 : it->second;
}

GoodsRecord* GoodsManager::CreateGoods(int32_t group, int32_t number, int32_t id, const std::string& name, float x,
                                       float y, const int32_t* pickInfo, uint32_t colour, int32_t part) {
    // An id already present returns its record unchanged; the other arguments are ignored.
    if (GoodsRecord* existing = FindGoods(id)) return existing;
    auto record = std::make_unique<GoodsRecord>();
    record->id = id;
    record->name = name;
    record->colour = colour;
    record->x = x;
    record->y = y;
    if (pickInfo)
        for (int i = 0; i < 4; ++i) record->pickInfo[i] = pickInfo[i];
    record->key = ResourceKey::MakeKind8Part(number, group, part, 0, 0);
    GoodsRecord* r = record.get();
    // The record is registered before any scene work, so the early returns below still hand out a
    // findable record, merely without a display.
    byId_[id] = std::move(record);
    // emplace does not replace an existing entry: when two goods share a place, the first one
    // stays in the position index.
    byPosition_.emplace(PositionKey(x, y), id);

    SceneManager* scene = SceneManager::Instance();
    if (!node_ || !scene) return r;
    const std::string nodeName = "goods_" + std::to_string(id);
    if (scene->GetSceneNode(nodeName)) return r;
    Camera* camera = scene->GetCamera();
    const float ux = camera ? camera->GetUnitsPerPixelX() : 1.0f;
    const float uy = camera ? camera->GetUnitsPerPixelY() : 1.0f;
    // One step in x or y is four pixels' worth of units, rounded to whole units, and y is negated
    // because the world's y grows upwards. With one unit per pixel, (10, 5) lands at (40, -20).
    const Vector3 at(std::nearbyint(ux * x * 4), std::nearbyint(y * -4 * uy), depth_);
    r->node = node_->CreateChildSceneNode(nodeName, at);
    if (!r->node) return r;

    SourceFileManager* sources = SourceFileManager::Instance();
    ResourceKey key = r->key;
    // If the picture cannot be had, the goods still gets its label and star.
    if (sources && sources->GetPicture(0, key, true)) {
        r->pictureSprite = std::make_unique<SimpleSprite>(r->key, "goods", 1, false, nullptr);
        r->picture = std::make_unique<SpriteEntity>(nodeName + "_A", r->pictureSprite.get());
        r->picture->SetVisibilityFlags(kPictureBit);
        r->picture->SetRenderGroup(10);
        r->picture->SetQueryFlags(4);
        r->picture->SetPickId({static_cast<uint32_t>(id), 4});
        r->node->AttachObject(r->picture.get());
    }
    r->labelSprite = std::make_unique<TextSprite>(nameFont_, name, colour, TextSprite::H_CENTRE,
                                                  TextSprite::V_BOTTOM, 2.0f, 0.0f, true, true, kOutline, false, 0,
                                                  0, 1);
    r->label = std::make_unique<SpriteEntity>(nodeName + "_B", r->labelSprite.get());
    r->label->SetVisibilityFlags(kNameBit);
    r->label->SetRenderGroup(14);
    r->label->SetQueryFlags(4);
    // Picture and label carry the goods id for picking; the star is given no pick id and query
    // flags of 0.
    r->label->SetPickId({static_cast<uint32_t>(id), 4});
    r->node->AttachObject(r->label.get());
    if (starTemplate_) {
        r->starSprite = std::make_unique<AnimatedSprite>(starKey_, "goods", 1, false, nullptr, 0);
        r->starSprite->SetQuadOffset(2.0f, 2.0f);
        // Tints the star with the name colour, split into red, green and blue: 0xFF8040 becomes
        // 255, 128, 64. The top byte is ignored.
        r->starSprite->SetColorMode(4, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
        r->star = std::make_unique<SpriteEntity>(nodeName + "_C", r->starSprite.get());
        r->star->SetVisibilityFlags(kStarBit);
        r->star->SetRenderGroup(11);
        r->star->SetQueryFlags(0);
        r->node->AttachObject(r->star.get());
    }
    return r;
}

// Detaches the entities before destroying the node, because the record still owns them and frees
// them later. Erasing the record is left to the caller.
void GoodsManager::DestroyGoods(GoodsRecord& r) {
    if (r.node) {
        r.node->DetachAllObjects();
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode(r.node->GetName());
        r.node = nullptr;
    }
}

bool GoodsManager::DeleteGoods(int32_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return false;
    auto pos = byPosition_.find(PositionKey(it->second->x, it->second->y));
    // The place may be indexed under another goods, whose entry must stay.
    if (pos != byPosition_.end() && pos->second == id) byPosition_.erase(pos);
    // Forgetting the hover matters if the id is created again: SetHoverGoods would otherwise see
    // no change and skip the highlight.
    if (hoverId_ == id) hoverId_ = 0;
    DestroyGoods(*it->second);
    byId_.erase(it);
    return true;
}

void GoodsManager::RemoveAllGoods() {
    for (auto& [id, record] : byId_) DestroyGoods(*record);
    byId_.clear();
    byPosition_.clear();
    hoverId_ = 0;
}

void GoodsManager::CreateStarSprite() {
    // A source of 0 leaves the template empty, and CreateGoods then adds no star.
    if (starSource_ == 0) return;
    PictureRef ref;
    ref.bytes[0] = 64;
    ref.bytes[1] = 6;
    // Stores the number with its highest byte first: 0x01020304 fills bytes 2 to 5 with 1, 2, 3,
    // 4.
    ref.bytes[2] = static_cast<uint8_t>(starSource_ >> 24);
    ref.bytes[3] = static_cast<uint8_t>(starSource_ >> 16);
    ref.bytes[4] = static_cast<uint8_t>(starSource_ >> 8);
    ref.bytes[5] = static_cast<uint8_t>(starSource_);
    starKey_ = ResourceKey::FromPictureRef(&ref);
    // CreateGoods tests whether the template exists but builds each star anew from starKey_; the
    // template itself is not copied.
    starTemplate_ = std::make_unique<AnimatedSprite>(starKey_, "goods", 0, false, nullptr, 0);
    starTemplate_->SetQuadOffset(2.0f, 2.0f);
}

// On an unknown id it returns false and leaves out untouched.
bool GoodsManager::GetGoodsPickInfo(int32_t id, int32_t out[4]) const {
    GoodsRecord* r = FindGoods(id);
    if (!r) return false;
    for (int i = 0; i < 4; ++i) out[i] = r->pickInfo[i];
    return true;
}

// Switches the old label back before lighting the new one. An id of 0 or less just ends the hover,
// and an unknown id is remembered without any visible effect.
void GoodsManager::SetHoverGoods(int32_t id) {
    if (id == hoverId_) return;
    if (hoverId_ > 0) SetGoodsHighlight(hoverId_, false);
    if (id > 0) SetGoodsHighlight(id, true);
    hoverId_ = id;
}

// The hovered goods shows its name even while names are switched off.
void GoodsManager::SetGoodsHighlight(int32_t id, bool on) {
    GoodsRecord* r = FindGoods(id);
    if (!r || !r->label) return;
    const uint32_t flags = r->label->GetVisibilityFlags();
    // With every bit set, the label matches whatever bits remain in the layer mask once kNameBit
    // is cleared; switching off returns it to kNameBit alone.
    const uint32_t wanted = on ? 0xFFFFFFFFu : kNameBit;
    // Comparing first avoids a node update when the flags already fit.
    if (flags != wanted) {
        r->label->SetVisibilityFlags(wanted);
        if (r->node) r->node->NeedUpdate();
    }
    if (on) {
        r->labelSprite->SetAlphaMode(4, 180);
    } else {
        r->labelSprite->SetAlphaMode(0, 0);
    }
}

// Changes the mask of the whole scene by reading and writing it back, so unrelated layers keep
// their state. bit may combine several bits.
void GoodsManager::SetMaskBit(uint32_t bit, bool on) {
    SceneManager* scene = SceneManager::Instance();
    if (!scene) return;
    const uint32_t mask = scene->GetLayerMask();
    scene->SetLayerMask(on ? (mask | bit) : (mask & ~bit));
    if (node_) node_->NeedUpdate();
}

void GoodsManager::SetDisplayName(bool on) {
    // The choice is also remembered, so that SetDisplayGoods can restore it later.
    displayName_ = on ? 1 : 0;
    SetMaskBit(kNameBit, on);
}

void GoodsManager::SetDisplayStar(bool on) {
    displayStar_ = on ? 1 : 0;
    SetMaskBit(kStarBit, on);
}

// Hiding clears the three bits but leaves displayName_ and displayStar_ alone. With names on and
// stars off, showing the goods again brings back pictures and names, while the star bit is left as
// it was.
void GoodsManager::SetDisplayGoods(bool on) {
    displayGoods_ = on ? 1 : 0;
    if (on) {
        SetMaskBit(kPictureBit, true);
        if (displayName_) SetMaskBit(kNameBit, true);
        if (displayStar_) SetMaskBit(kStarBit, true);
    } else {
        SetMaskBit(kPictureBit | kNameBit | kStarBit, false);
    }
}

}  // namespace quillon
