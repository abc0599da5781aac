// The world managers' share of the engine's work: a map change between two large maps (header and
// walk grid read from disk, view placed), the player manager's frame with many players while the
// camera follows the own avatar across the map, and its frame with 1000 players all walking.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "tests/engine/world/MapFileWriter.h"
#include "tests/engine/world/fuzz/MapFileExercise.h"

namespace {

using namespace quillon;

struct World {
    RenderDevice device{1024, 768};
    SceneManager scene{1024, 768, &device};
    MapManager map;
    PlayerManager players;
    uint32_t now = 0;
    World() {
        map.SetClock([this] { return static_cast<int32_t>(now); });
        players.SetClock([this] { return static_cast<int32_t>(now); });
    }
};

std::string MapPath(const std::string& name, int16_t blocks) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("qx_bench_world_" + name);
    test::MapContent content;
    content.width = content.height = blocks;
    content.name = name;
    test::WriteMapFile(path, content);
    return path.string();
}

// Two maps of 1024 x 1024 blocks (1 MB of walk flags each), changed to in turn.
void BM_ChangeMap(benchmark::State& state) {
    World world;
    const std::string a = MapPath("a.map", 1024), b = MapPath("b.map", 1024);
    bool toA = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.map.ChangeMap(toA ? a : b, 500, 500));
        toA = !toA;
    }
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}
BENCHMARK(BM_ChangeMap)->Unit(benchmark::kMicrosecond);

// One frame of the player manager with N players standing on the map and the camera following
// the own avatar, which moves 4 pixels a frame.
void BM_PlayerFrame(benchmark::State& state) {
    World world;
    const std::string path = MapPath("frame.map", 1024);
    world.map.ChangeMap(path, 100, 100);
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (int32_t id = 1; id <= count; ++id) {
        world.players.BeginAddPlayer(id, id == 1);
        const float x = 400.0f + 37.0f * static_cast<float>(id % 97);
        const float y = -400.0f - 41.0f * static_cast<float>(id / 97);
        world.players.GetRecord().operation.from = world.players.GetRecord().operation.to = Vector3(x, y, 0);
        world.players.EndAddPlayer();
    }
    Player* own = world.players.FindPlayer(1);
    for (auto _ : state) {
        world.now += 40;
        own->currentPos.x = 400.0f + static_cast<float>((world.now / 10) % 2000);
        world.players.Update();
        world.scene.UpdateAndRender();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlayerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the engine does with a map file from the update server (read, change, queries, path
// searches on each walk layer, mini-map pictures), for files whose cost must follow what they hold:
//  0  a 282-byte file that fuzzing found claiming a large grid it does not hold
//  1  the largest grid the format allows (4096 x 4096) claimed by a file holding no walk flags
//  2  the same grid held whole, every block closed but two in the corners away from the search
//     targets: the searches for a substitute target cross the whole map ring by ring
void BM_ExerciseMap(benchmark::State& state) {
    std::string path;
    bool remove = true;
    if (state.range(0) == 0) {
        path = QX_SOURCE_DIR "/tests/engine/world/fuzz/seeds/map_file/slow-map.bin";
        remove = false;
    } else {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "qx_bench_world_worst.map";
        test::MapContent content;
        content.width = content.height = 4096;
        content.name = "worst";
        if (state.range(0) == 1) {
            content.fullFlags = false;
        } else {
            content.flags.assign(4096u * 4096u, 0xFF);
            content.flags[4095u * 4096u] = 0;  // (0, 4095)
            content.flags[4095u] = 0;          // (4095, 0)
        }
        test::WriteMapFile(file, content);
        path = file.string();
    }
    for (auto _ : state) test::ExerciseMapFile(path);
    if (remove) std::filesystem::remove(path);
}
BENCHMARK(BM_ExerciseMap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The player manager's frame alone with N remote players all walking: each frame moves every
// player along its keyframes, and a player that came to rest gets its next walk back.
void BM_MovingPlayersFrame(benchmark::State& state) {
    World world;
    const std::string path = MapPath("moving.map", 1024);
    world.map.ChangeMap(path, 100, 100);
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::vector<Player*> walkers;
    for (int32_t id = 1; id <= count; ++id) {
        world.players.BeginAddPlayer(id, false);
        const float x = 400.0f + 37.0f * static_cast<float>(id % 97);
        const float y = -400.0f - 41.0f * static_cast<float>(id / 97);
        world.players.GetRecord().operation.from = world.players.GetRecord().operation.to = Vector3(x, y, 0);
        world.players.EndAddPlayer();
        walkers.push_back(world.players.FindPlayer(id));
    }
    auto walk = [&](Player* p, int32_t i) {
        PlayerOperation op;
        op.actionKind = 5;
        op.direction = (i % 2) ? 3 : 7;
        op.from = p->currentPos;
        op.to = Vector3(p->currentPos.x + ((i % 2) ? 160.0f : -160.0f), p->currentPos.y - 4.0f * (i % 3), 0);
        op.start = world.now;
        op.speed = 0.16f;
        p->AddOperation(op);
    };
    int32_t round = 0;
    for (Player* p : walkers) walk(p, round++);
    for (auto _ : state) {
        world.now += 40;
        world.players.Update();
        state.PauseTiming();
        for (Player* p : walkers)
            if (p->moveState == 0) walk(p, round++);
        state.ResumeTiming();
    }
    state.counters["moving"] = static_cast<double>(world.players.GetMovingCount());
    std::filesystem::remove(path);
}
BENCHMARK(BM_MovingPlayersFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
