// One particle template record as a .pte file carries it: read by the loader, built into a
// system, made live and stepped on a test clock with a fixed random sequence.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/effects/DataFileLoader.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/system/Clock.h"
#include "tests/FuzzWorkName.h"

namespace {

std::string InputPath() {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                            : std::filesystem::temp_directory_path();
    return (base / (qx::fuzz::ProcessScratchName("qx_fuzz_pte_record_") + ".pte")).string();
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The clock first: the manager made on the first input reads it, and so does every step.
    platform::sys::TestClock clock(1000);
    static quillon::ParticleSystemManager* manager = new quillon::ParticleSystemManager();
    static const std::string path = InputPath();
    std::vector<uint8_t> file(104 + 12, 0);
    file[0] = 19;  // kind
    file[2] = 1;   // version
    Put32(file, 8, 1);
    Put32(file, 12, 1);
    Put32(file, 104, 1);                                    // template id
    Put32(file, 108, static_cast<uint32_t>(file.size() + 1));  // 1-based record offset
    Put32(file, 112, static_cast<uint32_t>(size));
    file.insert(file.end(), data, data + size);
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    quillon::MathUtil::SetRandomStateForTest(1, 2);
    quillon::DataFileLoader loader;
    loader.AddDefinitionFile(6, path);
    uint32_t id = manager->RequestSystem(1, 1 + (size & 1));
    for (int i = 0; i < 4; ++i) loader.Step();
    loader.CollectResults();
    manager->SetSystemPosition(id, quillon::Vector3(1, 2, 3));
    for (int i = 0; i < 12; ++i) {
        clock.Advance(60);
        manager->Update();
        manager->RenderSystemById(id);
        manager->Render(i & 3);
    }
    manager->ReleaseSystem(id);
    for (int i = 0; i < 4; ++i) loader.Step();
    manager->DestroyAllSystems();
    return 0;
}
