/*
 * Connects sprites to the resource groups, the engine clock and the notification queue, each
 * looked up at the time of the call, with a defined result when it is absent. Sprites reach the
 * picture source through Current, so an installed source takes over their later requests and
 * releases.
 */
#include "engine/core/scene/SpritePictureSource.h"

#include <atomic>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/clock/HighResTimer.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "platform/system/Clock.h"

namespace quillon {

namespace {

class GroupPictureSource : public SpritePictureSource {
public:
    bool Request(NotificationHandler* requester, const std::string& group, const ResourceKey& key,
                 uint64_t& ticket) override {
        ResourceGroupManager* manager = ResourceGroupManager::Instance();
        ResourceGroup* g = manager ? manager->FindGroup(group) : nullptr;
        if (!g) return false;
        ticket = g->RequestResource(requester, key, 0, 0, 0);
        return true;
    }
    void Release(const std::string& group, const ResourceKey& key, uint64_t ticket) override {
        ResourceGroupManager* manager = ResourceGroupManager::Instance();
        // A group that is gone by now makes this a no-op.
        if (ResourceGroup* g = manager ? manager->FindGroup(group) : nullptr) g->ReleaseResource(key, ticket);
    }
};

GroupPictureSource g_groupSource;
// Not owned: whoever installs a source must keep it alive until another or null is installed.
SpritePictureSource* g_installed = nullptr;
// Handles for sprites made without a notification queue; the first handed out is 0x40000001.
std::atomic<int32_t> g_localHandles{0x40000000};

}  // namespace

const FrameRecord* SpritePictureSource::FindPicture(ResourceKey& key) {
    SourceFileManager* sources = SourceFileManager::Instance();
    return sources ? sources->GetPicture(SourceFileManager::INFINITE_WAIT, key, false) : nullptr;
}

SpritePictureSource& SpritePictureSource::Current() { return g_installed ? *g_installed : g_groupSource; }

void SpritePictureSource::Install(SpritePictureSource* source) { g_installed = source; }

uint32_t SpriteNowMs() {
    // The cut to 32 bits wraps after about 49.7 days, so measure elapsed time by unsigned
    // subtraction.
    if (HighResTimer* clock = HighResTimer::EngineClock()) return static_cast<uint32_t>(clock->NowMs());
    return platform::sys::timeGetTime();
}

int32_t RegisterSpriteHandle(NotificationHandler* sprite) {
    if (NotificationQueue* queue = NotificationQueue::Instance()) return queue->RegisterHandler(sprite);
    return ++g_localHandles;
}

void UnregisterSpriteHandle(int32_t handle) {
    if (NotificationQueue* queue = NotificationQueue::Instance()) queue->UnregisterHandler(handle);
}

}  // namespace quillon
