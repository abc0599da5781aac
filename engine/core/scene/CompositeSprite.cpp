#include "engine/core/scene/CompositeSprite.h"

#include <algorithm>

#include "engine/core/scene/SceneManager.h"

namespace quillon {

namespace {
int32_t g_nextCompositeHandle = 1;
}

CompositeSprite::CompositeSprite(const std::string& groupName, int32_t acquisitionMode, int32_t boundsMode)
    : SpriteBase(KIND_COMPOSITE), acquisitionMode_(acquisitionMode), groupName_(groupName), boundsMode_(boundsMode) {
    notifyHandle_ = g_nextCompositeHandle++;
    name_ = groupName + "_NoNameCSP_" + std::to_string(notifyHandle_);
}

CompositeSprite::~CompositeSprite() {
    if (SceneManager* sm = SceneManager::Instance()) sm->RemoveFromRenderGroup(this);
    // Attached sprites stay as they are, but must not point at a dead owner.
    for (CompositeSprite* s : underList_)
        if (s->owner_ == this) s->owner_ = nullptr;
    for (CompositeSprite* s : overList_)
        if (s->owner_ == this) s->owner_ = nullptr;
    if (owner_) owner_->DetachSprite(listNumber_, this);
}

void CompositeSprite::OnNotify(const NotificationMessage&, uint32_t) {}

void CompositeSprite::SetAlphaMode(int32_t mode, uint8_t alpha) {
    alphaMode_ = mode;
    tint_[0] = alpha;
}

void CompositeSprite::SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) {
    colorMode_ = mode;
    tint_[1] = red;
    tint_[2] = green;
    tint_[3] = blue;
}

void CompositeSprite::AttachSprite(int32_t listNumber, CompositeSprite* sprite, int32_t parameter) {
    std::vector<CompositeSprite*>* list = listNumber == kOverList ? &overList_
                                          : listNumber == kUnderList ? &underList_
                                                                     : nullptr;
    if (!list || !sprite) return;
    if (std::find(list->begin(), list->end(), sprite) != list->end()) return;
    list->push_back(sprite);
    sprite->owner_ = this;
    sprite->listNumber_ = listNumber;
    sprite->attachParameter_ = parameter;
}

void CompositeSprite::DetachSprite(int32_t listNumber, CompositeSprite* sprite) {
    std::vector<CompositeSprite*>* list = listNumber == kOverList ? &overList_
                                          : listNumber == kUnderList ? &underList_
                                                                     : nullptr;
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), sprite);
    if (it == list->end()) return;
    list->erase(it);
    sprite->owner_ = nullptr;
    sprite->attachParameter_ = 0;
}

}  // namespace quillon
