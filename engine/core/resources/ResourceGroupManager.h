// Owns the resource groups, finds them by name and serialises all entry work under one mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/resources/ResourceGroup.h"

namespace quillon {

class ResourceGroupManager {
public:
    explicit ResourceGroupManager(platform::gfx::IDevice* device = nullptr, bool pow2Textures = false);
    ~ResourceGroupManager();
    static ResourceGroupManager* Instance();

    ResourceGroup* CreateGroup(const std::string& name, int32_t priority, int32_t limit = 0, int32_t a = 0,
                               int32_t b = 0);
    ResourceGroup* FindGroup(const std::string& name) const;
    // Recorded only; groups are destroyed with the manager.
    void DestroyGroup(const std::string& name) { destroyRequests_.push_back(name); }
    // Group names by descending priority (equal priorities in creation order).
    std::vector<std::string> GroupsByPriority() const;

    std::recursive_mutex& Mutex() { return mutex_; }

private:
    platform::gfx::IDevice* device_;
    bool pow2_;
    std::map<std::string, std::unique_ptr<ResourceGroup>> groups_;
    std::vector<std::tuple<int32_t, ResourceGroup*, std::string>> byPriority_;
    std::vector<std::string> destroyRequests_;
    std::recursive_mutex mutex_;
};

}  // namespace quillon
