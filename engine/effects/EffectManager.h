// The owner of running effects: hands out local ids (1 .. 0x7FFFFFFE, then 1 again), keeps the
// server ids the clients give, steps every effect once per frame and deletes those that end,
// holds floating texts for effects still to come, and clears effects on map changes.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/effects/EffectInstance.h"

namespace quillon {

class SceneNode;

class EffectManager {
public:
    EffectManager();
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;
    static EffectManager* Instance();

    // The new local id, the running effect's id for a known server id, or 0.
    int32_t AddEffect(uint32_t templateId, const EffectAnchor& source, const EffectAnchor& target, uint16_t lifetime,
                      uint32_t serverId, float speed, uint8_t queueControlled);
    void DeleteEffect(uint32_t localId);
    void SkipEffect(uint32_t localId, int32_t stage, int32_t type, int32_t value);
    void SkipEffectBySvrId(uint32_t serverId, int32_t stage, int32_t type, int32_t value);
    void Update();
    void Clear();
    void ClearMapEffects();
    void ClearOnMapChange();
    void DeleteEffectExceptInQueue(int32_t count, const int32_t* serverIds);
    void PreloadEffectParticles(uint32_t templateId);
    void AddFlyCharacter(uint32_t serverId, const PendingFlyChar& request);
    int32_t FindLocalIdBySvrId(uint32_t serverId) const;
    int32_t FindSvrIdByLocalId(uint32_t localId) const;

    EffectInstance* Find(uint32_t localId) const;
    size_t Count() const { return effects_.size(); }
    // Tests: the next id handed out follows this one.
    void SetNextLocalIdForTest(uint32_t id) { nextLocalId_ = id; }
    // The template blob lookup (the data-file loader by default); tests may replace it.
    using ConfigLookup = std::function<bool(uint32_t templateId, const uint8_t** data, uint32_t* length, uint32_t pair[2])>;
    void SetConfigLookup(ConfigLookup lookup) { lookup_ = std::move(lookup); }

private:
    bool FindConfig(uint32_t templateId, const uint8_t** data, uint32_t* length);

    uint32_t nextLocalId_ = 0;
    std::map<uint32_t, std::vector<PendingFlyChar>> pendingFlyChars_;
    std::map<uint32_t, uint32_t> serverIds_;
    std::unordered_map<uint32_t, std::unique_ptr<EffectInstance>> effects_;
    SceneNode* node_ = nullptr;
    std::vector<uint32_t> deleteList_;
    std::map<uint32_t, EffectInstance*> singleInstance_;
    uint32_t optionWords_[2] = {0, 0};
    ConfigLookup lookup_;
};

}  // namespace quillon
