/*
 * Creates the groups and keeps them in a map by name, beside a list sorted by priority. The list
 * holds bare pointers into the map's groups, so both are filled and emptied together. A "Default"
 * group exists from construction on.
 */
#include "engine/core/resources/ResourceGroupManager.h"

#include <algorithm>

namespace quillon {

namespace {
ResourceGroupManager* g_groups = nullptr;
}

ResourceGroupManager::ResourceGroupManager(platform::gfx::IDevice* device, bool pow2Textures)
    : device_(device), pow2_(pow2Textures) {
    // The manager built last becomes the instance.
    g_groups = this;
    CreateGroup("Default", 500);
}

ResourceGroupManager::~ResourceGroupManager() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Clear locks this same mutex again, which works because it is recursive.
        for (auto& [name, group] : groups_) group->Clear();
        groups_.clear();
        byPriority_.clear();
        destroyRequests_.clear();
    }
    // A manager built later stays registered when this one goes.
    if (g_groups == this) g_groups = nullptr;
}

ResourceGroupManager* ResourceGroupManager::Instance() { return g_groups; }

ResourceGroup* ResourceGroupManager::CreateGroup(const std::string& name, int32_t priority, int32_t limit, int32_t a,
                                                 int32_t b) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = groups_.find(name);
    // An existing name returns its group unchanged; the priority and other arguments are ignored.
    if (it != groups_.end()) return it->second.get();
    auto group = std::make_unique<ResourceGroup>(this, name, limit, a, b, device_, pow2_);
    ResourceGroup* g = group.get();
    groups_.emplace(name, std::move(group));
    byPriority_.emplace_back(priority, g, name);
    // With "Default" at 500, a new group at 600 goes before it and another at 500 after it.
    std::stable_sort(byPriority_.begin(), byPriority_.end(),
                     [](const auto& x, const auto& y) { return std::get<0>(x) > std::get<0>(y); });
    return g;
}

ResourceGroup* ResourceGroupManager::FindGroup(const std::string& name) const {
    auto it = groups_.find(name);
    return it == groups_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ResourceGroupManager::GroupsByPriority() const {
    std::vector<std::string> names;
    for (const auto& t : byPriority_) names.push_back(std::get<2>(t));
    return names;
}

}  // namespace quillon
