// Fill rate of blended sprite drawing, the hot path of every client frame: 1024 x 768 frames of
// four full-screen alpha-blended layers plus 200 small sprites, drawn through the sprite on the
// CPU device, beside the same composition done by pixman (OVER, a8r8g8b8) in the same run.
// Also the time of a frame of the four layers alone. At the end a summary prints both rates,
// their ratio and whether the goals are met (>= 0.8x pixman; four layers < 4 ms). Filtered
// drawing: the four layers magnified 1.25x with linear filtering, beside pixman's bilinear OVER of
// the same (ratio printed, goal >= 1.0), and 200 rotated sprites. The magnified layers once more
// as perspective, depth-tested, Gouraud-modulated 3D triangles, with their ratio to pixman (and
// again with the 3D span routine held to 256-bit vectors), and as screen-aligned quads with constant
// rhw and no depth test: pixman's own work through the 3D road. The closing figures (four layers,
// four layers magnified, perspective 3D) come from our frame and pixman's drawn by turns.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/PixelPipeline.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/TextureLoader.h"

using namespace platform::gfx;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kLayers = 4;
constexpr int kSprites = 200;
constexpr int kSpriteSize = 48;
constexpr int kAtlasSize = 256;  // 5 x 5 sprite cells of 48 pixels, with a margin

struct Placement {
    int srcX, srcY;  // in the atlas
    int x, y;        // on the screen
};

// Deterministic pseudo-random numbers (the same frame every run).
uint32_t Next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Straight-alpha A8R8G8B8 pixels of a layer: every alpha value occurs, colours vary.
std::vector<uint32_t> MakeLayerPixels(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(size_t(w) * h);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t a = uint32_t((x ^ y) + seed) & 0xFF;
            const uint32_t rgb = Next(s) & 0xFFFFFF;
            px[size_t(y) * w + x] = a << 24 | rgb;
        }
    }
    return px;
}

std::vector<Placement> MakePlacements() {
    std::vector<Placement> out;
    uint32_t s = 12345;
    for (int i = 0; i < kSprites; ++i) {
        const int cell = int(Next(s) % 25);
        out.push_back({(cell % 5) * kSpriteSize, (cell / 5) * kSpriteSize, int(Next(s) % (kWidth - kSpriteSize)),
                       int(Next(s) % (kHeight - kSpriteSize))});
    }
    return out;
}

constexpr double kFramePixels = double(kLayers) * kWidth * kHeight + double(kSprites) * kSpriteSize * kSpriteSize;
constexpr double kLayerFramePixels = double(kLayers) * kWidth * kHeight;

// ---------------------------------------------------------------------------------------------
// The device side

struct DeviceScene {
    RefPtr<IDevice> device;
    RefPtr<ISprite> sprite;
    RefPtr<ITexture> layers[kLayers];
    RefPtr<ITexture> atlas;
    std::vector<Placement> placements = MakePlacements();

    static RefPtr<ITexture> MakeTexture(IDevice* device, int w, int h, const std::vector<uint32_t>& px) {
        RefPtr<ITexture> tex;
        if (Failed(CreateTexture(device, uint32_t(w), uint32_t(h), 1, 0, Format::A8R8G8B8, Pool::Managed,
                                 tex.put())))
            return nullptr;
        Image img(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        img.pixels = px;
        if (Failed(WriteImageToTextureLevel(tex.get(), 0, img))) return nullptr;
        return tex;
    }

    bool Init() {
        PresentParameters pp;
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        pp.backBufferFormat = Format::X8R8G8B8;
        if (Failed(CreateDevice(0, CreateFlags::SoftwareVertexProcessing, &pp, device.put()))) return false;
        if (Failed(CreateSprite(device.get(), sprite.put()))) return false;
        for (int i = 0; i < kLayers; ++i) {
            layers[i] = MakeTexture(device.get(), kWidth, kHeight, MakeLayerPixels(kWidth, kHeight, 17u * (i + 1)));
            if (!layers[i]) return false;
        }
        atlas = MakeTexture(device.get(), kAtlasSize, kAtlasSize, MakeLayerPixels(kAtlasSize, kAtlasSize, 99));
        return bool(atlas);
    }

    // `layerScale` other than 1 magnifies the top-left part of each layer to fill the screen
    // (the filtered path instead of texel-for-pixel copies).
    void DrawFrame(bool withSprites, float layerScale = 1.0f) {
        device->Clear(0, nullptr, ClearFlags::Target, 0xFF203040u, 1.0f, 0);
        device->BeginScene();
        sprite->Begin();
        const Vector2 origin{0.0f, 0.0f}, scale{layerScale, layerScale};
        const Rect part{0, 0, int32_t(kWidth / layerScale), int32_t(kHeight / layerScale)};
        for (auto& layer : layers) sprite->Draw(layer.get(), &part, &scale, nullptr, 0.0f, &origin, 0xFFFFFFFFu);
        if (withSprites) {
            for (const Placement& p : placements) {
                const Rect src{p.srcX, p.srcY, p.srcX + kSpriteSize, p.srcY + kSpriteSize};
                const Vector2 at{float(p.x), float(p.y)};
                sprite->Draw(atlas.get(), &src, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFFu);
            }
        }
        sprite->End();
        device->EndScene();
    }
};

DeviceScene& TheDeviceScene() {
    static DeviceScene scene;
    static bool ok = scene.Init();
    if (!ok) std::fprintf(stderr, "device scene could not be made\n");
    return scene;
}

void BM_DeviceFrame(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene.DrawFrame(true);
    state.counters["pixels"] = benchmark::Counter(kFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DeviceFourLayers(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene.DrawFrame(false);
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DeviceFourLayersMagnified(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene.DrawFrame(false, 1.25f);
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

// 200 sprites each turned about its centre by its own angle (bilinear filtering at every pixel,
// triangles that are no rectangles), over a cleared screen.
void BM_DeviceRotatedSprites(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        scene.device->Clear(0, nullptr, ClearFlags::Target, 0xFF203040u, 1.0f, 0);
        scene.device->BeginScene();
        scene.sprite->Begin();
        int i = 0;
        for (const Placement& p : scene.placements) {
            const Rect src{p.srcX, p.srcY, p.srcX + kSpriteSize, p.srcY + kSpriteSize};
            const Vector2 at{float(p.x), float(p.y)};
            const Vector2 centre{kSpriteSize / 2.0f, kSpriteSize / 2.0f};
            const float angle = 0.1f + 0.37f * float(i++);
            scene.sprite->Draw(scene.atlas.get(), &src, nullptr, &centre, angle, &at, 0xFFFFFFFFu);
        }
        scene.sprite->End();
        scene.device->EndScene();
    }
    state.counters["pixels"] =
        benchmark::Counter(double(kSprites) * kSpriteSize * kSpriteSize, benchmark::Counter::kIsIterationInvariantRate);
}

// The toolkit's way: every sprite draw stands alone (its own Begin and End of the sprite states).
void BM_DeviceStandaloneSprites(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        scene.device->BeginScene();
        for (const Placement& p : scene.placements) {
            const Rect src{p.srcX, p.srcY, p.srcX + kSpriteSize, p.srcY + kSpriteSize};
            const Vector2 at{float(p.x), float(p.y)};
            scene.sprite->Draw(scene.atlas.get(), &src, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFFu);
        }
        scene.device->EndScene();
    }
    state.counters["pixels"] =
        benchmark::Counter(double(kSprites) * kSpriteSize * kSpriteSize, benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------------------------------------
// The pixman side (premultiplied pixels, as pixman keeps them)

// The magnified four layers again, drawn as 3D work: each layer a grid of pre-transformed
// triangles with perspective (rhw varies over the screen), the depth test on (no depth write, so
// every layer lands), Gouraud diffuse modulating the linearly filtered texture and source-over
// blending: the 3D textured-triangle road on the same pixels as pixman's bilinear OVER.
//
// Flat (perspective false): pixman's own work through the same road. Each layer is one
// screen-aligned quad (two pre-transformed triangles with the same rhw, as screen layers and
// 2D-on-3D pictures are drawn), no depth test, white diffuse modulating the texture, linear
// filter, source-over. The frame clears the target only, as pixman's frame fills it. The device
// takes such quads to its 2D row road; with `depth` the same quads are depth-tested (less-equal
// against a depth buffer cleared once, no depth write), which keeps them on the 3D span routine.
struct TriangleScene {
    static constexpr int kCellsX = 16, kCellsY = 12;
    RefPtr<IDevice> device;
    RefPtr<ITexture> layers[kLayers];
    std::vector<VertexRhwDiffuseTex1> grid;
    bool perspective = true;
    bool depth = true;

    bool Init(bool withPerspective, bool withDepth) {
        perspective = withPerspective;
        depth = withDepth;
        PresentParameters pp;
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        pp.backBufferFormat = Format::X8R8G8B8;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = Format::D24S8;
        if (Failed(CreateDevice(0, CreateFlags::SoftwareVertexProcessing, &pp, device.put()))) return false;
        for (int i = 0; i < kLayers; ++i) {
            layers[i] = DeviceScene::MakeTexture(device.get(), kWidth, kHeight,
                                                 MakeLayerPixels(kWidth, kHeight, 17u * (i + 1)));
            if (!layers[i]) return false;
        }
        const int cellsX = perspective ? kCellsX : 1, cellsY = perspective ? kCellsY : 1;
        const auto at = [&](int gx, int gy) {
            const float fx = float(gx) / cellsX, fy = float(gy) / cellsY;
            const float rhw = perspective ? 1.0f - 0.1f * fx : 1.0f;
            return VertexRhwDiffuseTex1{fx * kWidth - 0.5f, fy * kHeight - 0.5f, 0.5f, rhw, 0xFFFFFFFFu,
                                        fx / 1.25f, fy / 1.25f};
        };
        for (int gy = 0; gy < cellsY; ++gy)
            for (int gx = 0; gx < cellsX; ++gx)
                for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}})
                    grid.push_back(at(gx + dx, gy + dy));
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::CullMode, CullMode::None);
        device->SetRenderState(RenderState::ZEnable, depth ? 1 : 0);
        device->SetRenderState(RenderState::ZWriteEnable, 0);
        device->SetRenderState(RenderState::ZFunc, CmpFunc::LessEqual);
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
        device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
        device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
        device->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
        device->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
        device->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
        device->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
        device->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Clamp);
        device->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Clamp);
        device->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
        if (depth && !perspective) device->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 1.0f, 0);
        return true;
    }

    void DrawFrame() {
        device->Clear(0, nullptr, perspective ? ClearFlags::Target | ClearFlags::ZBuffer : ClearFlags::Target,
                      0xFF203040u, 1.0f, 0);
        device->BeginScene();
        for (auto& layer : layers) {
            device->SetTexture(0, layer.get());
            device->DrawPrimitiveUP(PrimitiveType::TriangleList, uint32_t(grid.size() / 3), grid.data(),
                                    sizeof(grid[0]));
        }
        device->SetTexture(0, nullptr);
        device->EndScene();
    }
};

TriangleScene* TheTriangleScene() {
    static TriangleScene scene;
    static const bool ok = scene.Init(true, true);
    return ok ? &scene : nullptr;
}

TriangleScene* TheFlatTriangleScene() {
    static TriangleScene scene;
    static const bool ok = scene.Init(false, false);
    return ok ? &scene : nullptr;
}

TriangleScene* TheFlatDepthTriangleScene() {
    static TriangleScene scene;
    static const bool ok = scene.Init(false, true);
    return ok ? &scene : nullptr;
}

void BM_DeviceFourLayersMagnifiedAs3DTriangles(benchmark::State& state) {
    TriangleScene* scene = TheTriangleScene();
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene->DrawFrame();
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The same with the 3D span routine's vectors held to 256 bits (the AVX2 form on processors that
// also have AVX-512).
void BM_DeviceFourLayersMagnifiedAs3DTriangles256(benchmark::State& state) {
    TriangleScene* scene = TheTriangleScene();
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    const uint32_t limit = SpanVectorLimit();
    SetSpanVectorLimit(256);
    for (auto _ : state) scene->DrawFrame();
    SetSpanVectorLimit(limit);
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Pixman's work through the 3D road: screen-aligned quads, constant rhw, no depth test.
void BM_DeviceFourLayersMagnifiedAsFlat3DTriangles(benchmark::State& state) {
    TriangleScene* scene = TheFlatTriangleScene();
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene->DrawFrame();
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The same screen quads depth-tested: pixman's work on the 3D span routine.
void BM_DeviceFourLayersMagnifiedAsFlat3DTrianglesDepthTested(benchmark::State& state) {
    TriangleScene* scene = TheFlatDepthTriangleScene();
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) scene->DrawFrame();
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

struct PixmanScene {
    std::vector<uint32_t> dstBits = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    std::vector<std::vector<uint32_t>> layerBits;
    std::vector<uint32_t> atlasBits;
    pixman_image_t* dst = nullptr;
    pixman_image_t* layers[kLayers] = {};
    pixman_image_t* atlas = nullptr;
    std::vector<Placement> placements = MakePlacements();

    static std::vector<uint32_t> Premultiply(std::vector<uint32_t> px) {
        for (uint32_t& p : px) {
            const uint32_t a = p >> 24;
            const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            p = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
        }
        return px;
    }

    PixmanScene() {
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dstBits.data(), kWidth * 4);
        layerBits.reserve(kLayers);
        for (int i = 0; i < kLayers; ++i) {
            layerBits.push_back(Premultiply(MakeLayerPixels(kWidth, kHeight, 17u * (i + 1))));
            layers[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, layerBits.back().data(), kWidth * 4);
        }
        atlasBits = Premultiply(MakeLayerPixels(kAtlasSize, kAtlasSize, 99));
        atlas = pixman_image_create_bits(PIXMAN_a8r8g8b8, kAtlasSize, kAtlasSize, atlasBits.data(), kAtlasSize * 4);
    }
    ~PixmanScene() {
        for (auto* l : layers) pixman_image_unref(l);
        pixman_image_unref(atlas);
        pixman_image_unref(dst);
    }

    // Each layer magnified 1.25x with bilinear filtering (the top-left part fills the screen).
    void DrawMagnifiedFrame() {
        pixman_color_t clear = {0x2020, 0x3030, 0x4040, 0xFFFF};
        pixman_box32_t box = {0, 0, kWidth, kHeight};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &clear, 1, &box);
        for (auto* layer : layers)
            pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
    void SetMagnified(bool on) {
        pixman_transform_t t;
        if (on) {
            pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / 1.25), pixman_double_to_fixed(1.0 / 1.25));
        } else {
            pixman_transform_init_identity(&t);
        }
        for (auto* layer : layers) {
            pixman_image_set_transform(layer, &t);
            pixman_image_set_filter(layer, on ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(layer, on ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
        }
    }

    void DrawFrame(bool withSprites) {
        pixman_color_t clear = {0x2020, 0x3030, 0x4040, 0xFFFF};
        pixman_box32_t box = {0, 0, kWidth, kHeight};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &clear, 1, &box);
        for (auto* layer : layers)
            pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        if (withSprites) {
            for (const Placement& p : placements)
                pixman_image_composite32(PIXMAN_OP_OVER, atlas, nullptr, dst, p.srcX, p.srcY, 0, 0, p.x, p.y,
                                         kSpriteSize, kSpriteSize);
        }
    }
};

PixmanScene& ThePixmanScene() {
    static PixmanScene scene;
    return scene;
}

void BM_PixmanFrame(benchmark::State& state) {
    PixmanScene& scene = ThePixmanScene();
    for (auto _ : state) scene.DrawFrame(true);
    state.counters["pixels"] = benchmark::Counter(kFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PixmanFourLayers(benchmark::State& state) {
    PixmanScene& scene = ThePixmanScene();
    for (auto _ : state) scene.DrawFrame(false);
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PixmanFourLayersMagnified(benchmark::State& state) {
    PixmanScene& scene = ThePixmanScene();
    scene.SetMagnified(true);
    for (auto _ : state) scene.DrawMagnifiedFrame();
    scene.SetMagnified(false);
    state.counters["pixels"] = benchmark::Counter(kLayerFramePixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Our frame and pixman's frame of the same work drawn by turns, one of each an iteration: on a
// shared machine whose speed drifts from second to second, the ratio of the two medians is
// steadier than that of two separate runs.
template <typename Ours, typename Peer>
void ByTurns(benchmark::State& state, Ours ours, Peer peer) {
    std::vector<double> device, reference;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        device.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        reference.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    if (device.empty()) return;
    const double d = median(device), r = median(reference);
    state.counters["device_ms"] = d;
    state.counters["pixman_ms"] = r;
    state.counters["ratio"] = r / d;
}

// The perspective 3D frame and pixman's magnified frame.
void BM_PerspectiveAndPixmanByTurns(benchmark::State& state) {
    TriangleScene* scene = TheTriangleScene();
    if (!scene) {
        state.SkipWithError("no device");
        return;
    }
    PixmanScene& pixman = ThePixmanScene();
    pixman.SetMagnified(true);
    ByTurns(state, [&] { scene->DrawFrame(); }, [&] { pixman.DrawMagnifiedFrame(); });
    pixman.SetMagnified(false);
}

// The four layers at their size, then magnified 1.25x with linear filtering, each beside
// pixman's frame of the same.
void BM_FourLayersAndPixmanByTurns(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    PixmanScene& pixman = ThePixmanScene();
    ByTurns(state, [&] { scene.DrawFrame(false); }, [&] { pixman.DrawFrame(false); });
}

void BM_FourLayersMagnifiedAndPixmanByTurns(benchmark::State& state) {
    DeviceScene& scene = TheDeviceScene();
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    PixmanScene& pixman = ThePixmanScene();
    pixman.SetMagnified(true);
    ByTurns(state, [&] { scene.DrawFrame(false, 1.25f); }, [&] { pixman.DrawMagnifiedFrame(); });
    pixman.SetMagnified(false);
}

BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFourLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceStandaloneSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayersMagnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFourLayersMagnified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayersMagnifiedAsFlat3DTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayersMagnifiedAsFlat3DTrianglesDepthTested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayersMagnifiedAs3DTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFourLayersMagnifiedAs3DTriangles256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerspectiveAndPixmanByTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourLayersAndPixmanByTurns)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FourLayersMagnifiedAndPixmanByTurns)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DeviceRotatedSprites)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's pixel rate and time per frame for the summary (with
// --benchmark_repetitions, the median).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double pixelsPerSecond = 0;
        double msPerFrame = 0;
        double ratio = 0;  // of runs that measure one
    };
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Result r;
            auto it = run.counters.find("pixels");
            if (it != run.counters.end()) r.pixelsPerSecond = it->second.value;
            it = run.counters.find("ratio");
            if (it != run.counters.end()) r.ratio = it->second.value;
            r.msPerFrame = run.GetAdjustedRealTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            results[run.run_name.function_name] = r;  // a median comes after its runs and wins
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto get = [&](const char* name) {
        auto it = reporter.results.find(name);
        return it == reporter.results.end() ? SummaryReporter::Result{} : it->second;
    };
    const auto dev = get("BM_DeviceFrame"), pix = get("BM_PixmanFrame");
    const auto devLayers = get("BM_DeviceFourLayers"), pixLayers = get("BM_PixmanFourLayers");
    if (dev.pixelsPerSecond > 0 && pix.pixelsPerSecond > 0) {
        const double ratio = dev.pixelsPerSecond / pix.pixelsPerSecond;
        std::printf("\nframe of 4 layers + %d sprites, 1024x768:\n", kSprites);
        std::printf("  device: %8.1f Mpixel/s (%.2f ms per frame)\n", dev.pixelsPerSecond / 1e6, dev.msPerFrame);
        std::printf("  pixman: %8.1f Mpixel/s (%.2f ms per frame)\n", pix.pixelsPerSecond / 1e6, pix.msPerFrame);
        std::printf("  ratio device / pixman: %.2f (goal >= 0.80: %s)\n", ratio, ratio >= 0.8 ? "met" : "missed");
    }
    if (devLayers.msPerFrame > 0) {
        std::printf("four blended full-screen layers: device %.2f ms per frame, pixman %.2f ms (goal < 4 ms: %s)\n",
                    devLayers.msPerFrame, pixLayers.msPerFrame, devLayers.msPerFrame < 4.0 ? "met" : "missed");
    }
    const auto magnified = get("BM_DeviceFourLayersMagnified"), rotated = get("BM_DeviceRotatedSprites");
    const auto pixMagnified = get("BM_PixmanFourLayersMagnified");
    if (magnified.msPerFrame > 0 || rotated.msPerFrame > 0) {
        std::printf("filtered drawing: four layers magnified 1.25x %.2f ms per frame, %d rotated sprites %.2f ms\n",
                    magnified.msPerFrame, kSprites, rotated.msPerFrame);
    }
    if (magnified.pixelsPerSecond > 0 && pixMagnified.pixelsPerSecond > 0) {
        const double ratio = magnified.pixelsPerSecond / pixMagnified.pixelsPerSecond;
        std::printf("four layers magnified 1.25x, linear filter: device %.2f ms, pixman bilinear %.2f ms\n",
                    magnified.msPerFrame, pixMagnified.msPerFrame);
        std::printf("  ratio device / pixman: %.2f (goal >= 1.00: %s)\n", ratio, ratio >= 1.0 ? "met" : "missed");
    }
    const auto flat = get("BM_DeviceFourLayersMagnifiedAsFlat3DTriangles");
    if (flat.pixelsPerSecond > 0 && pixMagnified.pixelsPerSecond > 0) {
        const double ratio = flat.pixelsPerSecond / pixMagnified.pixelsPerSecond;
        std::printf("the same as 3D triangles, pixman's work (screen quads, constant rhw, no depth test, white diffuse,\n"
                    "linear texture, source-over; both frames clear the target only):\n");
        std::printf("  device %.2f ms (%.2f ns/pixel), pixman bilinear %.2f ms (%.2f ns/pixel)\n", flat.msPerFrame,
                    1e9 / flat.pixelsPerSecond, pixMagnified.msPerFrame, 1e9 / pixMagnified.pixelsPerSecond);
        std::printf("  ratio device / pixman: %.2f (goal >= 1.00: %s)\n", ratio, ratio >= 1.0 ? "met" : "missed");
    }
    const auto flatDepth = get("BM_DeviceFourLayersMagnifiedAsFlat3DTrianglesDepthTested");
    if (flatDepth.pixelsPerSecond > 0 && pixMagnified.pixelsPerSecond > 0) {
        const double ratio = flatDepth.pixelsPerSecond / pixMagnified.pixelsPerSecond;
        std::printf("the same screen quads depth-tested (the 3D span routine; less-equal, no depth write):\n");
        std::printf("  device %.2f ms (%.2f ns/pixel), ratio device / pixman: %.2f (goal >= 1.00: %s)\n",
                    flatDepth.msPerFrame, 1e9 / flatDepth.pixelsPerSecond, ratio, ratio >= 1.0 ? "met" : "missed");
    }
    const auto triangles = get("BM_DeviceFourLayersMagnifiedAs3DTriangles");
    if (triangles.pixelsPerSecond > 0 && pixMagnified.pixelsPerSecond > 0) {
        const double ratio = triangles.pixelsPerSecond / pixMagnified.pixelsPerSecond;
        std::printf("the same as 3D triangles with more work than pixman's (perspective, depth test, diffuse x\n"
                    "linear texture, source-over; the frame also clears the depth buffer):\n");
        std::printf("  device %.2f ms (%.2f ns/pixel), pixman bilinear %.2f ms (%.2f ns/pixel)\n",
                    triangles.msPerFrame, 1e9 / triangles.pixelsPerSecond, pixMagnified.msPerFrame,
                    1e9 / pixMagnified.pixelsPerSecond);
        std::printf("  ratio device / pixman: %.2f (goal >= 0.80: %s)\n", ratio, ratio >= 0.8 ? "met" : "missed");
    }
    const auto byTurns = get("BM_PerspectiveAndPixmanByTurns");
    if (byTurns.ratio > 0) {
        std::printf("  drawn by turns with pixman's frame (medians): ratio %.2f (goal >= 0.80: %s)\n", byTurns.ratio,
                    byTurns.ratio >= 0.8 ? "met" : "missed");
    }
    // The figures of the frame goals, each from our frame and pixman's drawn by turns.
    const auto layersByTurns = get("BM_FourLayersAndPixmanByTurns");
    const auto magnifiedByTurns = get("BM_FourLayersMagnifiedAndPixmanByTurns");
    if (layersByTurns.ratio > 0 || magnifiedByTurns.ratio > 0 || byTurns.ratio > 0) {
        std::printf("\nfigures drawn by turns with pixman (medians; pixman time / ours):\n");
        const auto figure = [](const char* name, double ratio, double goal) {
            if (ratio > 0)
                std::printf("  %-42s %.2fx (goal >= %.1fx: %s)\n", name, ratio, goal, ratio >= goal ? "met" : "missed");
        };
        figure("four layers", layersByTurns.ratio, 1.5);
        figure("four layers x1.25 bilinear", magnifiedByTurns.ratio, 1.2);
        figure("perspective 3D (four layers as triangles)", byTurns.ratio, 1.0);
    }
    const auto triangles256 = get("BM_DeviceFourLayersMagnifiedAs3DTriangles256");
    if (triangles256.pixelsPerSecond > 0 && pixMagnified.pixelsPerSecond > 0) {
        std::printf("  with 256-bit vectors: device %.2f ms, ratio %.2f\n", triangles256.msPerFrame,
                    triangles256.pixelsPerSecond / pixMagnified.pixelsPerSecond);
    }
    return 0;
}
