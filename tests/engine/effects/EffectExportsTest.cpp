// The effect and screen particle exports inside the loaded libQuillonEx.so: an unknown effect
// template makes nothing, the clicker plays its effect (a particle burst) where the map was
// clicked, and a screen particle effect shows where its owner draws it, in pixels. The game
// client's sample effect 11 (a server notice's) bursts at its map cell over the table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Clock.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/world/MapFileWriter.h"
#include "tools/mapwriter/TableMap.h"

namespace {

namespace gfx = platform::gfx;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// An effect definition file (.cfg) with one effect: its blob under effect set 100.
void WriteEffectFile(const std::string& path, uint32_t effectId, const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> f(104 + 16 + 12, 0);
    const int16_t kind = 4, version = 2;
    std::memcpy(f.data(), &kind, 2);
    std::memcpy(f.data() + 2, &version, 2);
    Put32(f, 8, 1);   // priority
    Put32(f, 12, 1);  // one effect
    Put32(f, 104, effectId);
    Put32(f, 108, 1);  // one layer
    Put32(f, 120, 100);
    Put32(f, 124, static_cast<uint32_t>(f.size() + 1));  // 1-based offset of the blob
    Put32(f, 128, static_cast<uint32_t>(blob.size()));
    f.insert(f.end(), blob.begin(), blob.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()),
                                                static_cast<std::streamsize>(f.size()));
}

// One stage: the particle system `system` at the target, for `ms` milliseconds.
std::vector<uint8_t> ParticleStage(uint32_t system, uint32_t ms) {
    std::vector<uint8_t> b(4 + 52, 0);
    Put32(b, 0, 1);
    Put32(b, 4, system);
    b[4 + 8] = 10;  // particle system
    b[4 + 9] = 3;   // timed by the duration
    b[4 + 11] = 2;  // at the target
    Put32(b, 4 + 12, ms);
    const int16_t noAction = 128;
    std::memcpy(b.data() + 4 + 20, &noAction, 2);
    return b;
}

// Stages of no visual of their own, each timed by its duration (ms), anchored at the source (1)
// or the target (2).
std::vector<uint8_t> QuietStages(const std::vector<std::pair<uint8_t, uint32_t>>& stages) {
    std::vector<uint8_t> b(4 + 52 * stages.size(), 0);
    Put32(b, 0, static_cast<uint32_t>(stages.size()));
    for (size_t i = 0; i < stages.size(); ++i) {
        const size_t o = 4 + 52 * i;
        b[o + 9] = 3;
        b[o + 11] = stages[i].first;
        Put32(b, o + 12, stages[i].second);
        const int16_t noAction = 128;
        std::memcpy(b.data() + o + 20, &noAction, 2);
    }
    return b;
}

class EffectExports : public qxtest::EngineClientTest {
protected:
    EffectExports() : EngineClientTest(1024, 768) {}
    void SetUp() override {
        EngineClientTest::SetUp();
        if (HasFatalFailure()) return;
        device_ = StartEngine();
        ASSERT_NE(device_, nullptr);
        QX_FN(QL_AddSource2FilePath)((std::string(QX_INSTALL_DIR) + "/data/effects.pte").c_str(), 0, 0, 0, 0);
        const std::string cfg = folder_ + "effects.cfg";
        WriteEffectFile(cfg, 77, ParticleStage(1001, 600000));
        QX_FN(QL_AddSource2FilePath)(cfg.c_str(), 0, 0, 0, 0);
        const std::string quiet = folder_ + "quiet.cfg";
        WriteEffectFile(quiet, 78, QuietStages({{1, 100}, {2, 1000}}));
        QX_FN(QL_AddSource2FilePath)(quiet.c_str(), 0, 0, 0, 0);
        QX_FN(QL_SetClickerTag)("spark", 77, 1);
        QX_FN(QL_EndInitialize)();
        quillon::test::MapContent map;
        map.width = 64;
        map.height = 64;
        const std::string path = folder_ + "open.map";
        quillon::test::WriteMapFile(path, map);
        QX_FN(QL_changeMap)(path.c_str(), 10, 10);
    }
    // One frame; `draw` runs inside it (the client's own drawing); the back buffer is read
    // before the present.
    template <class Draw>
    void Frame(Draw draw) {
        clock_.Advance(20);
        QX_FN(QL_BeginRender)();
        draw();
        back_.assign(1024 * 768, 0);
        gfx::RefPtr<gfx::ISurface> bb;
        gfx::LockedRect r;
        if (gfx::Succeeded(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) &&
            gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = 0; y < 768; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < 1024; ++x) back_[static_cast<size_t>(y) * 1024 + x] = row[x] & 0xFFFFFFu;
            }
            bb->UnlockRect();
        }
        QX_FN(QL_EndRender)();
    }
    // Warm (yellow to orange) spark pixels within `r` of (cx, cy).
    int Sparks(int cx, int cy, int r) const {
        int n = 0;
        for (int y = std::max(0, cy - r); y < std::min(768, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(1024, cx + r); ++x) {
                const uint32_t p = back_[static_cast<size_t>(y) * 1024 + x];
                n += ((p >> 16) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) > (p & 0xFF);
            }
        return n;
    }
    // Frames until `done` (the loader thread builds the particle systems meanwhile; bounded).
    template <class Draw, class Done>
    bool FramesUntil(Draw draw, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < 1500 && std::chrono::steady_clock::now() < deadline; ++i) {
            Frame(draw);
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }

    platform::sys::TestClock clock_{50000};
    gfx::IDevice* device_ = nullptr;
    std::vector<uint32_t> back_;
};

TEST_F(EffectExports, AnUnknownTemplateMakesNothing) {
    const int32_t cell[2] = {3, (20 << 16) | 20};
    EXPECT_EQ(QX_FN(QL_AddNewEffect)(4321, reinterpret_cast<const QlEffectAnchor*>(cell),
                                     reinterpret_cast<const QlEffectAnchor*>(cell), 0, 0, 0, 555, 0.0f, 0),
              0);
    EXPECT_EQ(QX_FN(QL_TestEffectBySvrId)(555), -1);
    EXPECT_EQ(QX_FN(QL_TestEffectByLocalId)(1), -1);
    // A known one between two cells runs under its server id until deleted.
    const int32_t id = QX_FN(QL_AddNewEffect)(77, reinterpret_cast<const QlEffectAnchor*>(cell),
                                              reinterpret_cast<const QlEffectAnchor*>(cell), 0, 0, 0, 556, 0.0f, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(QX_FN(QL_TestEffectBySvrId)(556), id);
    EXPECT_EQ(QX_FN(QL_TestEffectByLocalId)(id), 556);
    QX_FN(QL_DeleteEffect)(id);
    EXPECT_EQ(QX_FN(QL_TestEffectByLocalId)(id), -1);
}

TEST_F(EffectExports, TheClickerPlaysItsEffectWhereTheMapWasClicked) {
    Frame([] {});
    float camera[3] = {0, 0, 0};
    QX_FN(QL_GetCameraPosition)(camera);
    EXPECT_EQ(Sparks(512, 384, 80), 0);
    // A click 100 pixels right of the view centre (the camera answers in 4-pixel units, y down).
    QX_FN(QL_ShowClicker)(1, static_cast<int32_t>(camera[0] * 4) + 100, -static_cast<int32_t>(camera[1] * 4), "spark");
    EXPECT_EQ(QX_FN(QL_TestEffectByLocalId)(1), 0);  // the click effect runs, without a server id
    ASSERT_TRUE(FramesUntil([] {}, [&] { return Sparks(612, 384, 60) > 20; }));
    EXPECT_EQ(Sparks(300, 384, 50), 0);  // nothing on the other side, beyond the sparks' reach
}

TEST_F(EffectExports, AScreenEffectShowsWhereItsOwnerDrawsIt) {
    const int32_t id = QX_FN(QL_AddScreenParticleEffect)(1001);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(FramesUntil([&] { QX_FN(QL_RenderScreenParticleEffect)(id, 200, 150); },
                            [&] { return Sparks(200, 150, 60) > 20; }));
    EXPECT_EQ(Sparks(800, 600, 60), 0);
    // Not drawn by its owner: not drawn at all (the world passes leave it alone).
    Frame([] {});
    EXPECT_EQ(Sparks(200, 150, 60), 0);
    QX_FN(QL_SetScreenParticleEffectPos)(id, 70000, 150);  // the low 16 bits: 4464, off the screen
    QX_FN(QL_DeleteScreenParticleEffect)(id);
    Frame([&] { QX_FN(QL_RenderScreenParticleEffect)(id, 200, 150); });  // an old id draws nothing
    EXPECT_EQ(Sparks(200, 150, 60), 0);
    const int32_t again = QX_FN(QL_AddScreenParticleEffect)(1001);
    EXPECT_GT(again, id);
    QX_FN(QL_DeleteAllScreenParticleEffect)();
}

// A floating text given with an effect's id (negative ones included, as servers number some
// effects) waits for that effect and appears when the effect reaches its target. It is stepped
// in the frame it is handed over, after the effects: a text that leaps on its first step (kind 5
// parks 100 units up) is drawn at its place from its first frame on.
TEST_F(EffectExports, ATextGivenWithAnEffectAppearsWithItsTargetStageAlreadyStepped) {
    const std::string font = std::string(QX_INSTALL_DIR) + "/fonts/simsun.ttc";
    ASSERT_EQ(QX_FN(QL_CreateMyFontEx)(font.c_str(), "song16", 0, 16), 1);
    ASSERT_EQ(QX_FN(QL_BeginAddPlayer)(1, 0), 1);
    const float at[2] = {12, 12};
    QX_FN(QL_SetNewPlayerType)(513);
    QX_FN(QL_SetNewPlayerMoveOper)(0, at, at, 1, 0.0, 4000.0f, 0);
    ASSERT_EQ(QX_FN(QL_EndAddPlayer)(), 1);
    constexpr uint32_t kGreen = 0x40FF40u;
    // The top row of the text's pixels in the last frame, -1 when it does not show.
    auto textTop = [&] {
        int n = 0, top = -1;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t p = back_[static_cast<size_t>(y) * 1024 + x];
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                            static_cast<int>((kGreen >> shift) & 0xFF)) <= 12;
                if (near) {
                    ++n;
                    if (top < 0) top = y;
                }
            }
        return n >= 4 ? top : -1;
    };
    for (int32_t serverId : {-5, 31}) {
        SCOPED_TRACE(serverId);
        QX_FN(QL_AddFlyCharacter)(1, "song16", "+25", static_cast<int32_t>(0xFF000000u | kGreen), serverId, 5, 0.0f, 0);
        Frame([] {});
        EXPECT_EQ(textTop(), -1) << "waits for its effect";
        const QlEffectAnchor player{1, 1};
        ASSERT_GT(QX_FN(QL_AddNewEffect)(78, &player, &player, 0, 0, 0, serverId, 0.0f, 0), 0);
        int first = -1, frames = 0;
        while (first < 0 && frames < 20) {
            Frame([] {});
            ++frames;
            first = textTop();
        }
        ASSERT_GE(first, 0) << "the text came with the effect's target stage";
        EXPECT_GE(frames * 20, 100) << "not before it";
        Frame([] {});
        Frame([] {});
        EXPECT_NEAR(textTop(), first, 2) << "drawn at its place from its first frame";
        clock_.Advance(2500);  // the text and the effect end
        Frame([] {});
        Frame([] {});
        EXPECT_EQ(textTop(), -1);
    }
}

// The game client's table as it stands in the engine: its window's size, the effect files of its
// data folder, its table map and the camera fixed on unit (127, 84), pixel (510, 338) at the
// window's middle. A notice's effect 11 at map cell (185, 145) then lies 232 right of and 244
// below the middle.
class TableNoticeEffect : public qxtest::EngineClientTest {
protected:
    TableNoticeEffect() : EngineClientTest(1024, 728) {}
    void SetUp() override {
        EngineClientTest::SetUp();
        if (HasFatalFailure()) return;
        device_ = StartEngine();
        ASSERT_NE(device_, nullptr);
        const std::string cfg = std::string(QX_INSTALL_DIR) + "/games/tolmar/data/cfg/";
        QX_FN(QL_AddSource2FilePath)((cfg + "tolmar.pte").c_str(), 0, 0, 0, 0);
        QX_FN(QL_AddSource2FilePath)((cfg + "tolmar.cfg").c_str(), 0, 0, 0, 0);
        QX_FN(QL_EndInitialize)();
    }
    void LoadTableMap() {
        const std::string path = folder_ + "tolmar.map";
        qx::mapwriter::WriteMapFile(path, qx::mapwriter::TableMap());
        ASSERT_EQ(QX_FN(QL_changeMap)(path.c_str(), 192, 112), 1);
        QX_FN(QL_SetCameraTrack)(8323156, 3);
    }
    // Light spark pixels (red over blue) within 80 of (cx, cy) after a frame.
    int SparksAfterFrame(int cx, int cy) {
        clock_.Advance(20);
        QX_FN(QL_BeginRender)();
        // Layer 3, over the interface, is drawn as the frame ends: read after it.
        QX_FN(QL_EndRender)();
        int n = 0;
        gfx::RefPtr<gfx::ISurface> bb;
        gfx::LockedRect r;
        if (gfx::Succeeded(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) &&
            gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = std::max(0, cy - 80); y < std::min(728, cy + 80); ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = std::max(0, cx - 80); x < std::min(1024, cx + 80); ++x) {
                    const uint32_t p = row[x];
                    n += ((p >> 16) & 0xFF) > 160 && ((p >> 16) & 0xFF) > (p & 0xFF) + 60;
                }
            }
            bb->UnlockRect();
        }
        return n;
    }

    static constexpr int kCellX = 512 + 232, kCellY = 364 + 244;
    const QlEffectAnchor cell_{3, (185 << 16) | 145};
    platform::sys::TestClock clock_{50000};
    gfx::IDevice* device_ = nullptr;
};

TEST_F(TableNoticeEffect, BurstsAtItsMapCellOverTheTableAndEnds) {
    ASSERT_NO_FATAL_FAILURE(LoadTableMap());
    const int32_t id = QX_FN(QL_AddNewEffect)(11, &cell_, &cell_, 0, 0, 0, 0, 0.0f, -1);
    ASSERT_GT(id, 0) << "no effect 11 in the game client's effect files";
    int most = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < 100 && most <= 200 && std::chrono::steady_clock::now() < deadline; ++i) {
        most = std::max(most, SparksAfterFrame(kCellX, kCellY));
        std::this_thread::yield();
    }
    EXPECT_GT(most, 200) << "no sparks round the cell";
    EXPECT_EQ(SparksAfterFrame(kCellX - 400, kCellY - 300), 0) << "sparks far from the cell";
    // Its one stage lasts 3000 ms: then the effect and its sparks are gone.
    clock_.Advance(3000);
    SparksAfterFrame(kCellX, kCellY);
    EXPECT_EQ(QX_FN(QL_TestEffectByLocalId)(id), -1);
    EXPECT_EQ(SparksAfterFrame(kCellX, kCellY), 0);
}

// Without a map no map cell is a place: the effect is not made.
TEST_F(TableNoticeEffect, WithoutAMapItsCellIsNoPlace) {
    EXPECT_EQ(QX_FN(QL_AddNewEffect)(11, &cell_, &cell_, 0, 0, 0, 0, 0.0f, -1), 0);
}

}  // namespace
