// A 1024 x 768 scene on a render device without a drawing device, a resource group manager,
// the map and player managers on a test clock, and a writer of small map files in a temporary
// folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/PlayerManager.h"
#include "platform/system/Clock.h"
#include "tests/engine/world/MapFileWriter.h"

namespace quillon::test {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the map under the temporary folder and answers its path.
    std::string WriteMap(const std::string& fileName, const MapContent& content);
    // Writes an empty map of width x height blocks and changes to it at block (0, 0).
    bool OpenEmptyMap(const std::string& fileName, int16_t width, int16_t height);
    void Advance(uint32_t ms) { clock.Advance(ms); }
    uint32_t Now() const { return platform::sys::timeGetTime(); }
    Vector3 CameraPos() const { return scene->GetCamera()->GetPosition(); }
    // Adds a player (or the own avatar) standing at world point (x, y).
    Player* AddPlayer(int32_t id, float x = 100, float y = -100, bool self = false);

    platform::sys::TestClock clock{10000};
    std::filesystem::path dir;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<SceneManager> scene;
    std::unique_ptr<ResourceGroupManager> groups;
    std::unique_ptr<MapManager> maps;
    std::unique_ptr<PlayerManager> players;
};

}  // namespace quillon::test
