// The installation's definition files (.cfg effect configurations, .sdc sound lists, .mmc
// look-redirect and part tables, .pte particle templates, .ptb preloaded records), the
// lookups into them, and the engine's one background thread, which loads particle templates
// and has the particle manager build systems from them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/resources/DefinitionFiles.h"
#include "engine/core/resources/PackFile.h"
#include "engine/effects/ParticleTemplate.h"
#include "engine/effects/SoundList.h"

namespace platform::gfx {
class IDevice;
}

namespace quillon {

class ParticleSystem;

struct LoaderRequest {
    uint32_t number = 0;
    int32_t kind = 1;  // 1 load, 2 release
    uint32_t templateId = 0;
    uint32_t value1 = 0, value2 = 0;
};

struct LoaderJob {
    LoaderRequest request;
    int32_t state = 1;  // 1 queued, 2 working, 3 built, 4 failed, 0 released
    ParticleSystem* system = nullptr;
    bool collected = false;
};

class DataFileLoader : public DefinitionFiles {
public:
    static constexpr uint32_t kPurgeIntervalMs = 10000;
    static constexpr uint32_t kExpiryMs = 10000;

    // `clock` gives the engine time in ms (the engine clock; the tick count by default).
    explicit DataFileLoader(platform::gfx::IDevice* device = nullptr, std::function<uint32_t()> clock = {});
    ~DataFileLoader();
    static DataFileLoader* Instance();

    // Mode 6: .cfg, .pte, .mmc, .ptb by the path's ending; mode 7: .sdc.
    void AddDefinitionFile(int mode, const std::string& path) override;
    void ReadCfg(const std::string& path);
    void ReadSdc(const std::string& path);
    void ReadMmc(const std::string& path);
    void ReadPte(const std::string& path);
    void ReadPtb(const std::string& path);

    // The map layer that effect configurations are looked up for.
    void SetCurrentMapLayer(int32_t layer) { mapLayer_ = layer; }

    bool FindEffectConfig(uint32_t effectId, const uint8_t** data, uint32_t* length,
                          uint32_t pair[2] = nullptr) const;
    bool FindRecordData(uint32_t id, const uint8_t** data, uint32_t* length) const;
    const SoundList* FindSoundList(uint32_t id) const;
    const std::map<uint32_t, SoundList>& SoundLists() const { return soundLists_; }
    uint64_t FindLookRedirect(uint64_t id) const override;
    uint32_t MapPartId(int32_t kind, uint32_t id, uint32_t selector) const;
    int32_t GetPartValue(int32_t a, uint32_t b, uint32_t c, int32_t d) const;

    uint32_t PostLoadRequest(uint32_t templateId, uint32_t value1, uint32_t value2);
    void PostReleaseRequest(uint32_t number);

    ParticleTemplate* LoadCachedObject(uint32_t templateId);
    void ReleaseCachedObject(uint32_t templateId);
    // The builder takes a template up (its use count grows by 1).
    void TakeUpCachedObject(uint32_t templateId);
    void PurgeCache();

    // Reads the effect configurations and .ptb records into memory (the first part of the start).
    void Preload();
    void StartThread();
    void StopThread();  // joins the thread
    void CollectResults();
    // One pass of the thread's loop: takes the queued requests, works on one job, purges when due.
    void Step(bool pace = false);

    // For tests.
    void SetRequestCounterForTest(uint32_t v) { requestCounter_ = v; }
    bool IsCached(uint32_t templateId) const;
    int32_t UseCount(uint32_t templateId) const;
    size_t JobCount() const { return jobsByNumber_.size(); }
    bool ThreadRunning() const { return thread_.joinable(); }

private:
    struct IndexEntry {
        PackFile* file = nullptr;
        uint32_t priority = 0;
        uint32_t offset = 0;  // 1-based
        uint32_t length = 0;
    };
    struct EffectIndex {
        PackFile* file = nullptr;
        uint32_t priority = 0;
        uint32_t values[2] = {};
        std::vector<uint32_t> entries;  // (layer, offset, length) triples
    };
    struct CachedTemplate {
        std::unique_ptr<ParticleTemplate> tmpl;  // null when loading failed
        int32_t useCount = 0;
        uint32_t expiry = 0;
    };

    static bool ReadDirectory(PackFile& file, uint32_t count, std::vector<uint8_t>& dir);
    std::unique_ptr<PackFile> OpenDefinition(const std::string& path, int16_t version, int16_t kindA,
                                             int16_t kindB, uint32_t& priority, uint32_t& count);
    void ReadIndex12(const std::string& path, int16_t kindA, int16_t kindB, std::map<uint32_t, IndexEntry>& into,
                     std::list<std::unique_ptr<PackFile>>& files);
    ParticleTemplate* LoadTemplate(PackFile* file, uint32_t id, uint32_t offset, uint32_t length);
    void DestroyJobSystem(LoaderJob* job);
    void ThreadLoop();
    // Wakes the loader thread out of its idle wait (a request was queued, or it is to stop).
    void Wake();
    uint32_t Now() const { return clock_(); }

    platform::gfx::IDevice* device_;
    std::function<uint32_t()> clock_;
    int32_t mapLayer_ = 0;

    std::map<uint32_t, SoundList> soundLists_;
    std::map<uint32_t, uint32_t> soundListPriority_;
    std::map<uint32_t, EffectIndex> effectIndexes_;
    std::map<uint64_t, std::vector<uint8_t>> effectConfigs_;
    std::map<uint32_t, IndexEntry> templateIndex_;
    std::map<uint32_t, IndexEntry> recordIndex_;
    std::map<uint32_t, std::vector<uint8_t>> records_;
    std::map<uint64_t, std::pair<uint64_t, uint32_t>> redirects_;
    std::map<uint64_t, int32_t> partTable_;
    std::list<std::unique_ptr<PackFile>> cfgFiles_, pteFiles_, ptbFiles_;

    mutable std::recursive_mutex cacheMutex_;
    std::map<uint32_t, CachedTemplate> cache_;
    int32_t expiryCounter_ = 0;

    std::recursive_timed_mutex mutex_;
    std::deque<LoaderRequest> requests_;
    std::deque<LoaderJob*> jobList_;
    std::list<LoaderJob*> doneList_;
    std::map<uint32_t, std::unique_ptr<LoaderJob>> jobsByNumber_;
    std::vector<std::unique_ptr<LoaderJob>> releasedJobs_;
    uint32_t requestCounter_ = 0;
    uint32_t lastPurge_ = 0;

    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    bool wakePending_ = false;  // under wakeMutex_
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{true};
};

}  // namespace quillon
