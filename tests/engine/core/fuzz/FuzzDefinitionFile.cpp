#include "tests/engine/core/fuzz/FuzzDefinitionFile.h"

#include "engine/core/resources/ByteReader.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/system/Clock.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

namespace quillon::fuzz {

void RunDefinitionFile(const std::string& ending, const uint8_t* data, size_t size) {
    if (!data) return;
    // Every time the loader and the particle systems read is the test clock's, from the same
    // reading each input: a run takes the same path whatever the machine's speed.
    platform::sys::TestClock clock(1000);
    std::string path = WriteTemp("def." + ending, data, size);
    DataFileLoader loader;
    // One manager for the process, as in the engine: making its particle pools costs more than
    // a whole input. Every input ends with no system left in it.
    static ParticleSystemManager& particles = *new ParticleSystemManager();
    loader.AddDefinitionFile(ending == "sdc" ? 7 : 6, path);
    // Ids from the directory (the first u32 of each 12-byte entry, or record ids for .cfg).
    ByteReader r(data, size);
    uint32_t ids[8] = {0, 1, 2, 3, r.U32(104), r.U32(116), r.U32(128), r.U32(140)};
    for (uint32_t id : ids) {
        loader.LoadCachedObject(id);
        loader.FindSoundList(id);
        loader.MapPartId(16, id, 0);
        loader.MapPartId(8, id, r.U32(112));
        loader.GetPartValue(8, id & 0xFFFF, r.U32(120), 1);
        loader.FindLookRedirect(id);
        uint32_t instance = particles.RequestSystem(id, 1);
        if (id & 1) particles.ReleaseSystem(instance);
    }
    loader.Preload();
    for (uint32_t id : ids) {
        for (int32_t layer : {0, 1, 100}) {
            loader.SetCurrentMapLayer(layer);
            loader.FindEffectConfig(id, nullptr, nullptr);
        }
        loader.FindRecordData(id, nullptr, nullptr);
    }
    for (int i = 0; i < 40; ++i) loader.Step();
    loader.CollectResults();
    particles.DestroyAllSystems();
}

}  // namespace quillon::fuzz
