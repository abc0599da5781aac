// Where sprites ask for their pictures and give them back: the resource group of the sprite's
// name. Tests install their own source to answer requests without packs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/resources/ResourceKey.h"

namespace quillon {

class NotificationHandler;
struct FrameRecord;

class SpritePictureSource {
public:
    virtual ~SpritePictureSource() = default;
    // Asks the group for the picture; false when the group does not exist.
    virtual bool Request(NotificationHandler* requester, const std::string& group, const ResourceKey& key,
                         uint64_t& ticket) = 0;
    virtual void Release(const std::string& group, const ResourceKey& key, uint64_t ticket) = 0;
    // The frame record a picture key names (the key may be redirected), or null.
    virtual const FrameRecord* FindPicture(ResourceKey& key);

    // The installed source, else the one over ResourceGroupManager.
    static SpritePictureSource& Current();
    // Null goes back to the resource groups.
    static void Install(SpritePictureSource* source);
};

// The engine's millisecond clock as sprites read it (the test clock when no engine runs).
uint32_t SpriteNowMs();

// A notification handle for a sprite: from the notification queue when there is one.
int32_t RegisterSpriteHandle(NotificationHandler* sprite);
void UnregisterSpriteHandle(int32_t handle);

}  // namespace quillon
