// Pack reading speed: picture lookups per second from a pack of 10 000 pictures, the cost of
// loading one resource block on first use, and of reading the pack's index.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/resources/SourceFileManager.h"
#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

using namespace quillon;

namespace {
// Builds a synthetic pack once per process and times four uses of it: repeated lookups, first
// loads, opening, and picture creation. The benchmarks share the folder on disk, but each opens
// its own manager, so pictures loaded by one do not warm another. Keys run from 1 to this count,
// and the key builder must agree with the kind, block number and frame code that the pack writer
// puts in.
constexpr uint32_t kPictures = 10000;

// Writes (once) a kind-16 pack with 10 000 blocks of one clip, one frame and one piece.
// The benchmark's pack folder, removed at exit.
struct PackFolder {
    std::string path;
    ~PackFolder() {
        // The error_code overload reports failure without throwing out of a destructor, and the
        // empty check covers a folder whose path was not set.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The static initialiser runs the lambda on the first call only. Its result is stored in
// folder.path, and dir refers to that same string, so the returned reference lasts as long as the
// folder object.
const std::string& PackDir() {
    static PackFolder folder;
    static const std::string& dir = folder.path = [] {
        auto d = std::filesystem::temp_directory_path() / ("qx_bench_engine_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        qx::packwriter::PackSpec spec;
        spec.name = "bench";
        spec.kind = 16;
        qx::packwriter::ImageSpec img;
        qx::packwriter::ParseImage("png:8x8:FF336699", img);
        for (uint32_t n = 1; n <= kPictures; ++n) {
            qx::packwriter::BlockSpec block;
            block.ref[0] = 16;
            // Stores n in five bytes, highest first: 10000 is 0x2710, giving 0, 0, 0, 0x27, 0x10.
            // The widening to 64 bits is needed because the first shift is by 32.
            for (int i = 0; i < 5; ++i) block.ref[1 + i] = static_cast<uint8_t>(uint64_t(n) >> (8 * (4 - i)));
            qx::packwriter::ClipSpec clip;
            qx::packwriter::FrameSpec frame;
            frame.code = 0x000101;
            qx::packwriter::PieceSpec piece;
            piece.x = piece.y = 300;
            piece.image = img;
            frame.pieces.push_back(piece);
            clip.frames.push_back(frame);
            block.clips.push_back(clip);
            spec.blocks.push_back(block);
        }
        qx::packwriter::Description desc;
        desc.packs.push_back(spec);
        qx::packwriter::WriteDescription(desc, d.string());
        return d.string();
    }();
    return dir;
}

std::unique_ptr<SourceFileManager> OpenPack() {
    auto m = std::make_unique<SourceFileManager>();
    std::string base = PackDir() + "/bench";
    m->AddSource((base + ".pdp").c_str(), 0, 0, 0, 0);
    m->AddSource((base + ".vnp").c_str(), 0, 0, 0, 0);
    return m;
}

ResourceKey KeyOf(uint32_t n) { return ResourceKey::FrameKey({16, n}, 0x000101); }

void BM_PictureLookup(benchmark::State& state) {
    auto m = OpenPack();
    // Loads each picture up front with an unlimited wait, so the timed loop below asks for
    // pictures already requested once.
    for (uint32_t n = 1; n <= kPictures; ++n) {
        ResourceKey k = KeyOf(n);
        m->GetPicture(SourceFileManager::INFINITE_WAIT, k, true);
    }
    uint32_t n = 1;
    for (auto _ : state) {
        ResourceKey k = KeyOf(n);
        benchmark::DoNotOptimize(m->GetPicture(1, k, true));
        // Jumps about instead of walking in order: 1, 7920, 8481. The result stays within 1 to
        // 10000, and the largest product, 79190000, fits in 32 bits.
        n = n * 7919 % kPictures + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PictureLookup);

void BM_LoadOneBlock(benchmark::State& state) {
    auto m = OpenPack();
    uint32_t n = 1;
    for (auto _ : state) {
        // Once each block has been used, a fresh manager makes the next requests first uses again;
        // the pause keeps its opening out of the time.
        if (n > kPictures) {
            state.PauseTiming();
            m = OpenPack();
            n = 1;
            state.ResumeTiming();
        }
        ResourceKey k = KeyOf(n++);
        benchmark::DoNotOptimize(m->GetPicture(SourceFileManager::INFINITE_WAIT, k, true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadOneBlock);

void BM_ReadPackIndex(benchmark::State& state) {
    // Writes the pack before timing, otherwise the first iteration would include it.
    PackDir();
    for (auto _ : state) benchmark::DoNotOptimize(OpenPack());
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_ReadPackIndex)->Unit(benchmark::kMillisecond);

void BM_MakePicture(benchmark::State& state) {
    auto m = OpenPack();
    uint32_t n = 1;
    for (auto _ : state) {
        Picture* p = m->MakePictureById(KeyOf(n));
        benchmark::DoNotOptimize(p);
        // Each made picture is released within the iteration, so the figure covers creation and
        // release together.
        SourceFileManager::FreePicture(p);
        n = n % kPictures + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakePicture);
}  // namespace
