// One frame's drawing of 20 000 billboard particles (four groups of 5000, 8 x 8 pixels, alpha
// blended, one texture) at 1024 x 768 on the CPU device through the particle drawing road: the
// vertex fills into the shared dynamic buffers and the indexed draws. Beside it, in the same run,
// pixman composites the same 8 x 8 picture OVER a 1024 x 768 a8r8g8b8 image at the same 20 000
// places (magnified spots through its scaling transform), a frame of each by turns; the counters
// give both medians in ms per frame and their ratio (pixman time / ours) with its goal (>= 1.0). Ours runs on one thread (/1) and on the device's threads
// (/0: the processors the process may run on).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleRenderer.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/gfx/CpuDevice.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/system/Clock.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

using namespace quillon;
namespace gfx = platform::gfx;
namespace win = platform::window;

namespace {

constexpr int kWidth = 1024, kHeight = 768, kGroups = 4, kPerGroup = 5000, kSize = 8;

struct Place {
    int x, y;
};

std::vector<Place> Places() {
    std::vector<Place> p;
    uint32_t s = 12345;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int i = 0; i < kGroups * kPerGroup; ++i)
        p.push_back({static_cast<int>(next() % (kWidth - kSize)), static_cast<int>(next() % (kHeight - kSize))});
    return p;
}

// A soft spot: alpha falling off from the centre (premultiplied for pixman, straight for us).
std::vector<uint32_t> Spot(bool premultiplied) {
    std::vector<uint32_t> px(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = 2 * x - 7, dy = 2 * y - 7;
            const int a = std::max(0, 255 - (dx * dx + dy * dy) * 4);
            const uint32_t c = premultiplied ? static_cast<uint32_t>(a) : 255u;
            px[y * kSize + x] = static_cast<uint32_t>(a) << 24 | c << 16 | (c * 3 / 4) << 8 | (c / 2);
        }
    return px;
}

// `drawSize`: the particles' size on the screen (their texture is 8 x 8).
void DrawBillboards(benchmark::State& state, int drawSize) {
    platform::sys::TestClock clock(1000);
    win::SelectBackend(win::BackendKind::Headless);
    win::CreateParams cp;
    cp.title = u"bench";
    cp.width = kWidth;
    cp.height = kHeight;
    cp.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    win::HWND window = win::CreateWindow(cp);
    auto device = std::make_unique<RenderDevice>(window, 1, float(kWidth), float(kHeight));
    if (!device->HasDevice()) {
        state.SkipWithError("no device");
        return;
    }
    ParticleSystemManager manager;
    gfx::IDevice* d = device->GetDevice();
    static_cast<gfx::CpuDevice*>(d)->SetDrawThreads(uint32_t(state.range(0)));
    gfx::RefPtr<gfx::ITexture> texture;
    d->CreateTexture(kSize, kSize, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture.put());
    {
        gfx::LockedRect r;
        texture->LockRect(0, &r, nullptr, 0);
        const std::vector<uint32_t> spot = Spot(false);
        for (int y = 0; y < kSize; ++y)
            std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, spot.data() + y * kSize, kSize * 4);
        texture->UnlockRect(0);
    }
    const std::vector<Place> places = Places();
    std::vector<std::unique_ptr<ParticleGroup>> groups;
    std::vector<std::unique_ptr<BillboardParticle[]>> particles;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(std::make_unique<ParticleGroup>(nullptr, g + 1));
        ParticleGroup& group = *groups.back();
        group.blendMode = 0;
        group.texture = texture.get();
        particles.push_back(std::make_unique<BillboardParticle[]>(kPerGroup));
        for (int i = 0; i < kPerGroup; ++i) {
            BillboardParticle& p = particles.back()[i];
            const Place& at = places[g * kPerGroup + i];
            p.width = p.height = float(drawSize);
            p.anchorMode = 3;  // top-left at the place
            p.position = Vector3(float(at.x - kWidth / 2), float(kHeight / 2 - at.y), 0);
            p.colour = ParticleColour{1, 1, 1, 1};
            p.life = kEndlessLife;
            p.Update(Quaternion::IDENTITY, 1000, 0, 1.0f);
            group.liveParticles.push_back(&p);
        }
    }
    const gfx::Matrix projection = gfx::MatrixOrthoLH(kWidth, kHeight, 3, 3000);
    const gfx::Matrix view = gfx::MatrixTranslation(0, 0, 100);
    const gfx::Matrix identity = gfx::Matrix::Identity();
    auto frame = [&] {
        device->BeginScene();
        d->SetTransform(gfx::TransformState::Projection, &projection);
        d->SetTransform(gfx::TransformState::View, &view);
        d->SetTransform(gfx::TransformState::World, &identity);
        for (int g = 0; g < kGroups; ++g) ParticleRenderer::DrawParticleSystem(*device, groups[g].get(), nullptr, g > 0);
        device->EndScene();
    };
    // The peer: the same pictures at the same places through pixman (magnified ones scaled by
    // its transform, nearest sampling).
    std::vector<uint32_t> dstBits(kWidth * kHeight, 0xFF203040u), srcBits = Spot(true);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dstBits.data(), kWidth * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, srcBits.data(), kSize * 4);
    if (drawSize != kSize) {
        pixman_transform_t scale;
        const pixman_fixed_t f = pixman_double_to_fixed(double(kSize) / double(drawSize));
        pixman_transform_init_scale(&scale, f, f);
        pixman_image_set_transform(src, &scale);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    const auto peerFrame = [&] {
        for (const Place& p : places)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, p.x, p.y, drawSize, drawSize);
    };
    frame();
    // Our frame and the peer's by turns, one of each an iteration: on a shared machine whose speed
    // drifts from second to second, the ratio of the two medians is steadier than that of two
    // separate runs.
    std::vector<double> ours, peer;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        state.PauseTiming();
        peerFrame();
        const auto t2 = Clock::now();
        state.ResumeTiming();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peer.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    if (!ours.empty()) {
        const double oursMs = median(ours), peerMs = median(peer);
        state.counters["ms_per_frame"] = oursMs;
        state.counters["pixman_ms_per_frame"] = peerMs;
        state.counters["ratio"] = peerMs / oursMs;
        state.SetLabel(peerMs / oursMs >= 1.0 ? "goal ratio >= 1.0: met" : "goal ratio >= 1.0: missed");
    }
    groups.clear();
    device.reset();
    win::DestroyWindow(window);
}
void BM_Draw20000Billboards(benchmark::State& state) { DrawBillboards(state, kSize); }
BENCHMARK(BM_Draw20000Billboards)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ArgName("threads")->Arg(1)->Arg(0);

// The same particles magnified to 12 x 12 pixels (not a texel a pixel): the rectangle road's
// row loop, each texel row gathered once.
void BM_Draw20000MagnifiedBillboards(benchmark::State& state) { DrawBillboards(state, 12); }
BENCHMARK(BM_Draw20000MagnifiedBillboards)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ArgName("threads")->Arg(1);

}  // namespace
