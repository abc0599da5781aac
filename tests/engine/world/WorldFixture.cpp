/*
 * Builds the engine objects a world test runs on and removes them afterwards. SetUp creates a
 * randomly named folder, then the device, the scene drawn on it and the managers; TearDown
 * destroys them in reverse order, so the scene goes before the device it points to.
 */
#include "tests/engine/world/WorldFixture.h"

#include <random>

#include "engine/world/Player.h"

namespace quillon::test {

void WorldFixture::SetUp() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("qx_world_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    device = std::make_unique<RenderDevice>(1024.0f, 768.0f);
    scene = std::make_unique<SceneManager>(1024.0f, 768.0f, device.get());
    groups = std::make_unique<ResourceGroupManager>();
    maps = std::make_unique<MapManager>();
    players = std::make_unique<PlayerManager>();
    // Both managers read the platform time, so Advance moves them together.
    maps->SetClock([] { return static_cast<int32_t>(platform::sys::timeGetTime()); });
    players->SetClock([] { return static_cast<int32_t>(platform::sys::timeGetTime()); });
}

void WorldFixture::TearDown() {
    players.reset();
    maps.reset();
    groups.reset();
    scene.reset();
    device.reset();
    // With an error code, a folder that cannot be removed does not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string WorldFixture::WriteMap(const std::string& fileName, const MapContent& content) {
    const std::filesystem::path path = dir / fileName;
    WriteMapFile(path, content);
    return path.string();
}

bool WorldFixture::OpenEmptyMap(const std::string& fileName, int16_t width, int16_t height) {
    MapContent m;
    m.width = width;
    m.height = height;
    return maps->ChangeMap(WriteMap(fileName, m), 0, 0);
}

// Begin opens a shared record, which must be filled before End turns it into the player.
Player* WorldFixture::AddPlayer(int32_t id, float x, float y, bool self) {
    if (!players->BeginAddPlayer(id, self)) return nullptr;
    players->GetRecord().operation.from = Vector3(x, y, 0);
    players->GetRecord().operation.to = Vector3(x, y, 0);
    if (!players->EndAddPlayer()) return nullptr;
    return players->FindPlayer(id);
}

}  // namespace quillon::test
