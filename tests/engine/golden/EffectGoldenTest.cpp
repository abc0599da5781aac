// The sample showcase effect (sparks as billboards, a ribbon trail and a distortion lens over a
// striped background) drawn by the particle layer pass on the render device at three fixed
// times of the test clock, each compared with a committed image; QX_UPDATE_GOLDEN=1 in the
// environment rewrites the images instead.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/DataFileLoader.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/DistortionShader.h"
#include "tests/engine/sprites/DeviceTestSupport.h"
#include "tools/ptewriter/PteWriter.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;
// Centred crop: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
constexpr int kLeft = 312, kTop = 234, kWidth = 400, kHeight = 300;  // the middle of the 1024 x 768 frame

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Takes y from the top, while FreeImage stores the bottom row first, hence the flip. The flip uses
// kHeight, so the bitmap must be exactly that high. Alpha is masked off and only colour is
// compared.
uint32_t At(FIBITMAP* b, int x, int y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, kHeight - 1 - y))[x] & 0x00FFFFFFu;
}

class EffectGolden : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        // Fixed seeds make the random particle values repeat from run to run; without them no
        // committed image could match.
        MathUtil::SetRandomStateForTest(0x2468ACE0u, 0x13579BDFu);
        d = device->GetDevice();
        std::vector<uint32_t> tokens;
        // The shader source is assembled to tokens, the device turns these into a handle, and the
        // manager receives the handle at the end of SetUp.
        ASSERT_EQ(gfx::AssembleShader(gfx::kDistortionShaderSource, 0, &tokens, nullptr), gfx::kOk);
        ASSERT_EQ(d->CreatePixelShader(tokens.data(), &shader), gfx::kOk);
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = std::filesystem::path(::testing::TempDir()) / ("qx_effect_golden_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "effects.pte").string();
        ASSERT_TRUE(qx::ptewriter::SaveFile(file, qx::ptewriter::WriteFile(qx::ptewriter::SampleEffects())));
        loader = std::make_unique<DataFileLoader>(d);
        loader->AddDefinitionFile(6, file);
        manager = std::make_unique<ParticleSystemManager>();
        manager->distortionShader = shader;
    }
    void TearDown() override {
        // The manager holds the shader handle and the loader was built on the device, so both go
        // before the shader is deleted and the base class tears down. GoogleTest runs TearDown
        // even after a failed assertion in SetUp, hence the check of d and shader.
        manager.reset();
        loader.reset();
        if (d && shader) d->DeletePixelShader(shader);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        DeviceFixture::TearDown();
    }
    // Stripes to bend: 16-pixel columns alternating dark blue and grey, with a dark band every 40 rows.
    void Background() {
        gfx::RefPtr<gfx::ISurface> bb;
        d->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        ASSERT_TRUE(gfx::Succeeded(bb->LockRect(&r, nullptr, 0)));
        // Bands are 20 rows high and the odd ones are dark: rows 20 to 39, 60 to 79 and so on.
        // Elsewhere (0, 0) is grey and (16, 0) blue. The showcase test recomputes this pattern, so
        // both must change together.
        for (int y = 0; y < 768; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
            for (int x = 0; x < 1024; ++x)
                row[x] = (y / 20) % 2 ? 0xFF101820u : ((x / 16) % 2 ? 0xFF203060u : 0xFF606060u);
        }
        bb->UnlockRect();
    }
    void DrawFrame() {
        ASSERT_TRUE(device->BeginScene());
        // This overwrites every pixel of the frame, so it has to come before the particles are
        // rendered.
        Background();
        const gfx::Matrix view = gfx::MatrixTranslation(0, 0, 100);
        d->SetTransform(gfx::TransformState::View, &view);
        manager->Render(1);
        device->EndScene();
    }
    Bitmap Capture() {
        Bitmap out(FreeImage_Allocate(kWidth, kHeight, 32, 0x00FF0000, 0x0000FF00, 0x000000FF));
        gfx::RefPtr<gfx::ISurface> bb;
        d->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        if (!out || !bb || !gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) return nullptr;
        for (int y = 0; y < kHeight; ++y) {
            const auto* src =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + (kTop + y) * r.pitch) + kLeft;
            auto* dst = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(out.get(), kHeight - 1 - y));
            for (int x = 0; x < kWidth; ++x) dst[x] = src[x] | 0xFF000000u;
        }
        bb->UnlockRect();
        return out;
    }
    void Compare(FIBITMAP* shot, const std::string& name) {
        const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
        const char* update = std::getenv("QX_UPDATE_GOLDEN");
        // Rewriting returns before any comparison, so such a run says nothing about a match.
        if (update && *update == '1') {
            ASSERT_TRUE(FreeImage_Save(FIF_PNG, shot, path.c_str(), 0)) << path;
            return;
        }
        Bitmap golden(FreeImage_Load(FIF_PNG, path.c_str(), 0));
        ASSERT_TRUE(golden) << path;
        // At reads four bytes per pixel, so an image loaded at another depth must be converted
        // first. The conversion finishes before reset frees the old bitmap.
        if (FreeImage_GetBPP(golden.get()) != 32) golden.reset(FreeImage_ConvertTo32Bits(golden.get()));
        ASSERT_EQ(static_cast<unsigned>(kWidth), FreeImage_GetWidth(golden.get()));
        ASSERT_EQ(static_cast<unsigned>(kHeight), FreeImage_GetHeight(golden.get()));
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(shot, x, y) != At(golden.get(), x, y) && differing++ == 0) {
                    // Reached for the first mismatch only: differing++ yields the old count, which
                    // is 0 just once. The scan runs from the top row down.
                    firstX = x;
                    firstY = y;
                }
        const std::string actual = "actual_" + name;
        if (differing) FreeImage_Save(FIF_PNG, shot, actual.c_str(), 0);  // beside the test, to look at
        EXPECT_EQ(differing, 0) << name << ": first at (" << firstX << ", " << firstY << "); see " << actual;
    }

    gfx::IDevice* d = nullptr;
    uint32_t shader = 0;
    std::filesystem::path dir;
    std::unique_ptr<DataFileLoader> loader;
    std::unique_ptr<ParticleSystemManager> manager;
};

TEST_F(EffectGolden, ShowcaseAtThreeTimesMatchesTheCommittedImages) {
    // The system is requested before its definition has been loaded. The loader steps and
    // CollectResults come next, and only then is the live system looked up.
    const uint32_t id = manager->RequestSystem(1004, 1);
    for (int i = 0; i < 8; ++i) loader->Step();
    loader->CollectResults();
    ASSERT_NE(manager->FindLiveSystem(id), nullptr);
    // Without an engine the groups keep this camera copy: 1000 units in front of the picture.
    for (auto& [gid, g] : manager->FindLiveSystem(id)->groups) g->cameraPosition = Vector3(0, 0, 1000);
    int frame = 0;
    uint32_t elapsed = 0;
    for (uint32_t at : {400u, 1000u, 1800u}) {
        // 20 ms frames up to the time.
        while (elapsed < at) {
            // The clock moves before Update, so each update sees 20 ms more. elapsed carries over
            // between pictures: 20 updates reach 400 ms, 30 more reach 1000 and 40 more reach
            // 1800. The times are multiples of 20, so none is overshot.
            clock.Advance(20);
            elapsed += 20;
            manager->Update();
        }
        DrawFrame();
        Bitmap shot = Capture();
        ASSERT_TRUE(shot);
        // Sparks, the ribbon and the lens all leave the plain stripes somewhere.
        int changed = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Crop coordinates go back to frame coordinates, since the stripes were laid out
                // there. Crop pixel (0, 0) is frame pixel (312, 234); 234 / 20 = 11 is odd, so the
                // dark band is expected.
                const int sx = kLeft + x, sy = kTop + y;
                const uint32_t plain = (sy / 20) % 2 ? 0x101820u : ((sx / 16) % 2 ? 0x203060u : 0x606060u);
                changed += At(shot.get(), x, y) != plain;
            }
        // Of 120000 pixels more than 200 must differ from the bare stripes. As this comes before
        // Compare, it also reports an empty picture when the images are being rewritten.
        EXPECT_GT(changed, 200) << at;
        Compare(shot.get(), "effect_" + std::to_string(at) + ".png");
        ++frame;
    }
    EXPECT_EQ(frame, 3);
}

}  // namespace
}  // namespace quillon::test
