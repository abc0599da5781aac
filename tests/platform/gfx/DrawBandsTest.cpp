// Big draws shared out on threads in bands of rows give the pixels of the same draws on one
// thread: particles blended over each other (a long list of them started on one thread and
// finished in bands), 2D quads and a full-screen layer, perspective
// triangles that write depth and cross the near plane, strips, fans, lines, points, flat and
// wireframe fill, a texture in a 16-bit format (converted on first use), and a draw whose
// indices point outside the vertices (nothing drawn, an error), with two, three and five threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/D3dxMath.h"

namespace gfxtest {
namespace {

// 123 rows are exactly 41 of the three-row background strips that Render clears, and they do not
// divide evenly by two or five threads.
constexpr uint32_t kBandsW = 160, kBandsH = 123;

// Linear congruential step on unsigned arithmetic, which wraps modulo 2^32 by definition. The low
// bits of such a generator repeat after short cycles, so the bottom eight are dropped and the
// result lies below 2^24. The state is the caller's: adding, removing or reordering a call changes
// all later values drawn from the same seed.
uint32_t Rand(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Steps of 1/10000 from 0 up to 0.9999, so 1.0 itself is not returned.
float Frac(uint32_t& s) { return float(Rand(s) % 10000) / 10000.0f; }

// Each value picks one case of the switch in Render. A new scene also needs a row in the table of
// the first test, or it is not compared.
enum class Scene {
    Particles,          // transformed quads, source over, depth read
    ScreenQuads,        // pre-transformed quads of every size, and a full-screen layer
    Perspective,        // perspective triangles writing depth, some through the near plane
    StripsAndFans,
    LinesAndPoints,
    FlatAndWireframe,
    SixteenBitTexture,  // a texture converted on first use, sampled by every band
    LongParticleList,   // long indexed lists: small particles a texel a pixel, then magnified or larger ones
    BadIndices,
};

// What one render leaves to compare: the back buffer row by row, kBandsW pixels to a row, and the
// result of each draw call in call order. Results of clears and state calls are not kept.
struct Drawn {
    std::vector<uint32_t> pixels;
    std::vector<Result> results;
};

// Fills a 16 by 8 texture with noise rather than squares. The seed is fixed, so each render gets
// the same texels.
RefPtr<ITexture> Checker(IDevice* dev, Format format) {
    std::vector<uint32_t> texels(16 * 8);
    uint32_t s = 99;
    // Rand leaves the top byte empty, so the product with a large odd number is what spreads bits
    // into alpha. The OR keeps alpha at 0x20 or more in the 32-bit format. The 16-bit format takes
    // the low half of the same value, so there alpha comes from bits 12 to 15 and has no such
    // floor.
    for (uint32_t& t : texels) t = Rand(s) * 2654435761u | 0x20000000u;
    if (format == Format::A8R8G8B8) return MakeTexture(dev, 16, 8, texels);
    RefPtr<ITexture> tex;
    EXPECT_EQ(dev->CreateTexture(16, 8, 1, 0, format, Pool::Managed, tex.put()), kOk);
    LockedRect lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), kOk);
    // Rows are found by the pitch the lock returned, since a locked row may be longer than its 16
    // texels of two bytes.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = uint16_t(texels[y * 16 + x]);
    EXPECT_EQ(tex->UnlockRect(0), kOk);
    return tex;
}

// The base that the scenes change: texture times diffuse for colour and alpha, blended over the
// target.
void SetCommonStates(IDevice* dev) {
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->SetRenderState(RenderState::CullMode, CullMode::None);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    dev->SetRenderState(RenderState::ZEnable, 1);
    dev->SetRenderState(RenderState::ZFunc, CmpFunc::LessEqual);
    // With depth tested but not written, overlapping quads are tested against the cleared
    // background alone, so what shows depends on the order of blending. A band that drew its
    // triangles out of order would change pixels.
    dev->SetRenderState(RenderState::ZWriteEnable, 0);
    dev->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    dev->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    dev->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Wrap);
    dev->SetTextureStageState(0, TextureStageState::AddressV, TextureAddress::Wrap);
}

// Quads as a particle group writes them (corners TL, TR, BR, BL; triangles 0 1 3 and 2 3 1).
template <typename V, typename Make>
std::vector<V> QuadList(uint32_t seed, int count, float maxSize, Make make) {
    // Six separate vertices per quad, not indexed: 300 quads give 1800 vertices and 600 triangles.
    // The result depends on the seed alone, so each thread count gets the same list.
    std::vector<V> v;
    uint32_t s = seed;
    for (int i = 0; i < count; ++i) {
        // Corners start from 10 pixels left of or above the target to just under 10 past its far
        // edges, so some quads are clipped and some miss it altogether.
        const float x0 = float(int(Rand(s) % (kBandsW + 20)) - 10) + Frac(s), y0 = float(int(Rand(s) % (kBandsH + 20)) - 10) + Frac(s);
        // The 0.7 keeps a quad from having no area when Frac returns 0, yet allows quads so thin
        // that they may cover no pixel centre in a row or column.
        const float x1 = x0 + 0.7f + Frac(s) * maxSize, y1 = y0 + 0.7f + Frac(s) * maxSize;
        // Depth runs from 0.2 to just under 0.8, while Render clears strips to between 0.25 and
        // 0.82. Quads therefore pass the test in some strips and fail in others.
        const float z = 0.2f + 0.6f * Frac(s);
        // Alpha lies between 0x30 and 0xEF, neither clear nor opaque, so each layer leaves a trace
        // of what was under it.
        const Color c = (Rand(s) & 0xFFFFFFu) | (0x30u + Rand(s) % 0xC0u) << 24;
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        // The two triangles share the diagonal from corner 1 to corner 3. Scaling u by 1.5 takes
        // the right third of the quad past the texture's edge, where the address mode decides the
        // colour.
        for (int k : {0, 1, 3, 2, 3, 1}) v.push_back(make(xs[k], ys[k], z, c, us[k] * 1.5f, vs[k]));
    }
    return v;
}

// Builds a new device, paints a background, draws one scene and reads the picture back. Seeds and
// states are the same from call to call, so two renders of a scene differ in the thread count
// alone.
Drawn Render(Scene scene, uint32_t threads) {
    auto dev = MakeDevice(kBandsW, kBandsH, true);
    // The cast needs MakeDevice to return a CpuDevice. The count is set before the first clear, so
    // the whole render runs with it.
    static_cast<CpuDevice*>(dev.get())->SetDrawThreads(threads);
    Drawn out;
    uint32_t s = 4711;
    // Each strip takes one Rand for its colour; ScenesCoverTheTarget repeats this sequence and
    // must stay in step with it. Depth climbs by 0.03 a strip and starts again at row 60: row 57
    // gets 0.82, row 60 gets 0.25.
    for (uint32_t y = 0; y < kBandsH; y += 3) {  // a busy background and depth
        const Rect r{0, int32_t(y), int32_t(kBandsW), int32_t(y + 3)};
        dev->Clear(1, &r, ClearFlags::Target | ClearFlags::ZBuffer, Rand(s) * 97u, 0.25f + 0.01f * float(y % 60), 0);
    }
    SetCommonStates(dev.get());
    // A new texture for each render, so the conversion of the 16-bit format happens again under
    // each thread count instead of being left over from an earlier one.
    auto tex = Checker(dev.get(), scene == Scene::SixteenBitTexture ? Format::A4R4G4B4 : Format::A8R8G8B8);
    dev->SetTexture(0, tex.get());
    const auto rhw = [](float x, float y, float z, Color c, float u, float v) {
        return VertexRhwDiffuseTex1{x, y, z, 1.0f, c, u, v};
    };
    const auto xyz = [](float x, float y, float z, Color c, float u, float v) {
        return VertexXyzDiffuseTex1{x, y, z, c, u, v};
    };
    // Takes the vertex format from the element type, with const and reference stripped, so format
    // and stride cannot disagree with the data. `n` counts primitives, not vertices.
    const auto drawUp = [&](PrimitiveType type, uint32_t n, const auto& v) {
        dev->SetVertexShader(std::decay_t<decltype(v[0])>::kFvf);
        out.results.push_back(dev->DrawPrimitiveUP(type, n, v.data(), sizeof(v[0])));
    };
    const Matrix identity = Matrix::Identity();
    // Bottom is the target's height and top is 0, so y grows downwards and x and y can be given in
    // pixels. With near 0 and far 1, z passes through unchanged and compares directly with the
    // cleared depths.
    const Matrix ortho = MatrixOrthoOffCenterLH(0, float(kBandsW), float(kBandsH), 0, 0, 1);
    dev->SetTransform(TransformState::View, &identity);
    dev->SetTransform(TransformState::World, &identity);
    dev->SetTransform(TransformState::Projection, &ortho);
    switch (scene) {
        case Scene::Particles:
        case Scene::SixteenBitTexture: {
            // Border on u makes the part of each quad beyond u = 1 take the border colour instead
            // of repeating the texture.
            dev->SetTextureStageState(0, TextureStageState::AddressU, TextureAddress::Border);
            const auto v = QuadList<VertexXyzDiffuseTex1>(1, 300, 14.0f, xyz);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
            // Quads up to about 70 pixels wide, where 24 texels of u are stretched, so the linear
            // filter set above has texels to mix. One quad can also span many rows and so more
            // than one band.
            const auto big = QuadList<VertexXyzDiffuseTex1>(2, 40, 70.0f, xyz);
            drawUp(PrimitiveType::TriangleList, uint32_t(big.size() / 3), big);
            break;
        }
        case Scene::LongParticleList: {
            // Lists that start with particles at their texture's size, small (one thread's quick
            // fill, eight at a time), then go on with magnified ones at sub-pixel places (the quick
            // fill gives up on them) or with larger ones (it takes them one at a time): part way
            // through, the rest of the list goes to the bands.
            dev->SetRenderState(RenderState::ZEnable, 0);
            dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
            // 1400 quads make 5600 vertices, which 16-bit indices can still reach; more than 16384
            // quads would overflow them.
            constexpr int kQuads = 1400, kSmall = 400;
            for (bool magnified : {true, false}) {
                std::vector<VertexXyzDiffuseTex1> v;
                std::vector<uint16_t> idx;
                for (int i = 0; i < kQuads; ++i) {
                    const bool small = i < kSmall;
                    // The first 400 are 1 to 8 texels wide and 1 to 5 high. Later ones keep those
                    // widths if magnified or take 9 to 15, and reach 7 in height. Staying within
                    // 15 by 7 matters to the modulo by 17 - w and 9 - h below.
                    const int w = small || magnified ? 1 + i % 8 : 9 + i % 7, h = 1 + i % 5 + (small ? 0 : i % 3);
                    // At 1.75 a quad 4 texels wide covers 7 pixels; at 1.0 a texel stays a pixel.
                    const float scale = small || !magnified ? 1.0f : 1.75f;
                    // The quarter-pixel offsets in x change with each quad and those in y after
                    // four quads, so 16 quads run through the 16 combinations.
                    const float x0 = float(int(Rand(s) % (kBandsW + 10)) - 6) + 0.25f * float(i % 4);
                    const float y0 = float(int(Rand(s) % (kBandsH + 10)) - 6) + 0.25f * float(i / 4 % 4);
                    const float x1 = x0 + float(w) * scale, y1 = y0 + float(h) * scale;
                    // Starts on a whole texel and leaves room for the quad's size: with w = 8 the
                    // start is 0 to 8 sixteenths, so u1 is at most 1 and no address mode comes
                    // into play.
                    const float u0 = float(Rand(s) % (17 - w)) / 16.0f, v0 = float(Rand(s) % (9 - h)) / 8.0f;
                    const float u1 = u0 + float(w) / 16.0f, v1 = v0 + float(h) / 8.0f;
                    // One quad in nine is tinted and less opaque; white leaves the texel as it is
                    // under Modulate.
                    const Color c = i % 9 == 4 ? 0xC080FF40u : 0xFFFFFFFFu;
                    // Taken before the four corners are added, so it is the index of this quad's
                    // first one.
                    const uint16_t b = uint16_t(v.size());
                    v.push_back(xyz(x0, y0, 0.5f, c, u0, v0));
                    v.push_back(xyz(x1, y0, 0.5f, c, u1, v0));
                    v.push_back(xyz(x1, y1, 0.5f, c, u1, v1));
                    v.push_back(xyz(x0, y1, 0.5f, c, u0, v1));
                    for (int k : {0, 1, 3, 2, 3, 1}) idx.push_back(uint16_t(b + k));
                }
                out.results.push_back(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(v.size()),
                                                                  uint32_t(idx.size() / 3), idx.data(),
                                                                  Format::Index16, v.data(), sizeof(v[0])));
            }
            break;
        }
        case Scene::ScreenQuads: {
            dev->SetRenderState(RenderState::ZEnable, 0);
            // Pixel centres lie at whole coordinates, so edges at -0.5 and 159.5 take in columns 0
            // to 159 exactly. The texture repeats three times across and twice down. It is drawn
            // first, and the quads then blend over it.
            const VertexRhwDiffuseTex1 layer[4] = {{-0.5f, -0.5f, 0, 1, 0x80FFFFFFu, 0, 0},
                                                   {kBandsW - 0.5f, -0.5f, 0, 1, 0x80FFFFFFu, 3, 0},
                                                   {-0.5f, kBandsH - 0.5f, 0, 1, 0x80FFFFFFu, 0, 2},
                                                   {kBandsW - 0.5f, kBandsH - 0.5f, 0, 1, 0x80FFFFFFu, 3, 2}};
            dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
            dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
            out.results.push_back(dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, layer, sizeof(layer[0])));
            const auto v = QuadList<VertexRhwDiffuseTex1>(3, 200, 30.0f, rhw);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            break;
        }
        case Scene::Perspective: {
            // The near plane is at 1, so the vertices placed at z = 0.2 below lie before it.
            const Matrix proj = MatrixPerspectiveFovLH(1.0f, float(kBandsW) / float(kBandsH), 1.0f, 50.0f);
            dev->SetTransform(TransformState::Projection, &proj);
            dev->SetRenderState(RenderState::ZWriteEnable, 1);
            dev->SetRenderState(RenderState::ZFunc, CmpFunc::Less);
            dev->SetTextureStageState(0, TextureStageState::MinFilter, TextureFilter::Linear);
            dev->SetTextureStageState(0, TextureStageState::MagFilter, TextureFilter::Linear);
            std::vector<VertexXyzDiffuseTex1> v;
            for (int i = 0; i < 3 * 150; ++i) {
                // 45 is a multiple of 3, so the near vertex is the first corner of its triangle:
                // ten triangles of the 150 have one corner at 0.2 and two at 1.5 or beyond, and
                // must be cut at the near plane.
                const float z = i % 45 == 0 ? 0.2f : 1.5f + 20.0f * Frac(s);  // some before the near plane
                // Scaling x and y by z cancels the perspective divide, so near and far vertices
                // spread alike over the target and a little past its edges.
                v.push_back({(Frac(s) - 0.5f) * z * 1.6f, (Frac(s) - 0.5f) * z * 1.2f, z,
                             Rand(s) | 0x80000000u, Frac(s) * 4, Frac(s) * 4});
            }
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            // The same triangles again, opaque. Under Less a pixel at the depth already stored
            // fails, so this draw tests the depth the first one left: a wrong value there would
            // let an opaque pixel through.
            dev->SetRenderState(RenderState::AlphaBlendEnable, 0);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);  // the depth of the first
            break;
        }
        case Scene::StripsAndFans: {
            std::vector<VertexRhwDiffuseTex1> strip;
            // Vertices alternate between a top edge near row 8 and a bottom edge near row 110
            // while x moves 1.3 a step, from -5 to 162.7. Each of the 128 triangles is thus a tall
            // sliver that crosses nearly the whole height. Depth 0.1 is in front of each
            // background strip.
            for (int i = 0; i < 130; ++i)
                strip.push_back(rhw(float(i) * 1.3f - 5, i % 2 ? 110.0f - float(i % 7) : 8.0f + float(i % 5), 0.1f,
                                    Rand(s) | 0x60000000u, float(i) * 0.1f, float(i % 2)));
            drawUp(PrimitiveType::TriangleStrip, uint32_t(strip.size() - 2), strip);
            // The centre all the fan's triangles share; the rim is added after it.
            std::vector<VertexXyzDiffuseTex1> fan{xyz(80, 60, 0.5f, 0xC0FFFFFFu, 0.5f, 0.5f)};
            // 81 rim points 0.0785 apart end at 6.28, just short of a full turn. The radii of 90
            // and 70 reach past the target's edges, and depth rises from 0.3 to 0.7 round the rim,
            // so the background hides some parts.
            for (int i = 0; i <= 80; ++i) {
                const float a = float(i) * 0.0785f;
                fan.push_back(xyz(80 + 90 * std::cos(a), 60 + 70 * std::sin(a), 0.3f + 0.005f * float(i),
                                  Rand(s) | 0x90000000u, std::cos(a), std::sin(a)));
            }
            drawUp(PrimitiveType::TriangleFan, uint32_t(fan.size() - 2), fan);
            break;
        }
        case Scene::LinesAndPoints: {
            std::vector<VertexRhwDiffuseTex1> v;
            // Positions run up to 5 pixels outside the target on each side, so some lines are cut
            // at an edge and some points fall outside.
            for (int i = 0; i < 400; ++i)
                v.push_back(rhw(Frac(s) * (kBandsW + 10) - 5, Frac(s) * (kBandsH + 10) - 5, 0.1f, Rand(s) | 0xFF000000u, Frac(s), Frac(s)));
            // The 200 separate lines use up the 400 vertices; the strip of 150 uses the first 151,
            // and the points take each vertex once.
            drawUp(PrimitiveType::LineList, 200, v);
            drawUp(PrimitiveType::LineStrip, 150, v);
            drawUp(PrimitiveType::PointList, 400, v);
            break;
        }
        case Scene::FlatAndWireframe: {
            const auto v = QuadList<VertexXyzDiffuseTex1>(5, 120, 25.0f, xyz);
            dev->SetRenderState(RenderState::ShadeMode, ShadeMode::Flat);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            // Set back so that the next two draws differ from the common states in fill mode
            // alone.
            dev->SetRenderState(RenderState::ShadeMode, ShadeMode::Gouraud);
            dev->SetRenderState(RenderState::FillMode, FillMode::Wireframe);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            dev->SetRenderState(RenderState::FillMode, FillMode::Point);
            drawUp(PrimitiveType::TriangleList, uint32_t(v.size() / 3), v);
            break;
        }
        case Scene::BadIndices: {
            const auto v = QuadList<VertexXyzDiffuseTex1>(6, 100, 20.0f, xyz);
            std::vector<uint16_t> indices(v.size());
            for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint16_t(i);
            // The list has 600 indices; number 593, the last corner of triangle 197 out of 200,
            // becomes 603. So many good triangles come before the bad one, and a thread count that
            // drew some of them would differ from one that drew none.
            indices[indices.size() - 7] = uint16_t(v.size() + 3);  // past the vertices
            dev->SetVertexShader(VertexXyzDiffuseTex1::kFvf);
            out.results.push_back(dev->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, uint32_t(v.size()),
                                                              uint32_t(v.size() / 3), indices.data(), Format::Index16,
                                                              v.data(), sizeof(v[0])));
            break;
        }
    }
    // Unbound while `tex` still holds its reference; being declared after `dev`, it is released
    // first on return.
    dev->SetTexture(0, nullptr);
    out.pixels = ReadBackBuffer(dev.get());
    return out;
}

TEST(DrawBandsTest, ThreadsGiveThePixelsOfOneThread) {
    const struct {
        const char* name;
        Scene scene;
    } cases[] = {
        {"particles", Scene::Particles},
        {"screen quads and a layer", Scene::ScreenQuads},
        {"perspective, depth written, clipped", Scene::Perspective},
        {"strips and fans", Scene::StripsAndFans},
        {"lines and points", Scene::LinesAndPoints},
        {"flat, wireframe and point fill", Scene::FlatAndWireframe},
        {"16-bit texture", Scene::SixteenBitTexture},
        {"long particle lists, then magnified or larger particles", Scene::LongParticleList},
        {"indices outside the vertices", Scene::BadIndices},
    };
    for (const auto& c : cases) {
        // The one-thread picture is rendered once per scene and serves as the reference for the
        // three thread counts.
        const Drawn one = Render(c.scene, 1);
        for (uint32_t threads : {2u, 3u, 5u}) {
            const Drawn many = Render(c.scene, threads);
            EXPECT_EQ(many.results, one.results) << c.name << ", " << threads << " threads";
            // `first` starts at 0 so that it is a valid index even if no pixel differs. The
            // increment is reached for differing pixels alone, so the first of them sets it.
            size_t diffs = 0, first = 0;
            for (size_t i = 0; i < one.pixels.size(); ++i)
                if (one.pixels[i] != many.pixels[i] && diffs++ == 0) first = i;
            // An index turns into a place by the row length: 1000 is column 40, row 6.
            EXPECT_EQ(diffs, 0u) << c.name << ", " << threads << " threads: first at " << first % kBandsW << ","
                                 << first / kBandsW << " one thread " << std::hex << one.pixels[first] << " threads "
                                 << many.pixels[first];
        }
    }
}

// The scenes draw something: the comparison above is not between two empty pictures.
TEST(DrawBandsTest, ScenesCoverTheTarget) {
    // One thread is enough here, as the test above ties the other counts to it.
    for (Scene scene : {Scene::Particles, Scene::Perspective, Scene::StripsAndFans, Scene::LongParticleList}) {
        const Drawn d = Render(scene, 1);
        std::vector<uint32_t> background;
        {
            auto plain = MakeDevice(kBandsW, kBandsH, true);
            // Must be the seed Render starts from, with one Rand per strip, so that the colours
            // match its background. The depth may differ, as only colours are read back.
            uint32_t s = 4711;
            for (uint32_t y = 0; y < kBandsH; y += 3) {
                const Rect r{0, int32_t(y), int32_t(kBandsW), int32_t(y + 3)};
                plain->Clear(1, &r, ClearFlags::Target | ClearFlags::ZBuffer, Rand(s) * 97u, 0.5f, 0);
            }
            background = ReadBackBuffer(plain.get());
        }
        size_t changed = 0;
        // Each comparison adds 0 or 1. The target has 19680 pixels, so more than 2460 must differ
        // from the bare background.
        for (size_t i = 0; i < d.pixels.size(); ++i) changed += d.pixels[i] != background[i];
        EXPECT_GT(changed, d.pixels.size() / 8) << int(scene);
        for (Result r : d.results) EXPECT_EQ(r, kOk) << int(scene);
    }
}

// Large clears share their rows out on the threads: every row of the target and of the depth
// buffer is cleared, a rectangle's rows and columns only. A quad at depth 0.5 over the whole
// target then lands exactly where the rectangle's depth (0.75) lets it.
TEST(DrawBandsTest, LargeClearsOnThreadsCoverTheirRows) {
    constexpr uint32_t kW = 320, kH = 240;  // above the size whose clears wake the threads
    // Left and top belong to the rectangle, right and bottom do not: columns 7 to 306 and rows 5
    // to 235, with a margin of a different width on each side.
    const Rect inner{7, 5, 307, 236};
    for (uint32_t threads : {1u, 4u}) {
        auto dev = MakeDevice(kW, kH, true);
        static_cast<CpuDevice*>(dev.get())->SetDrawThreads(threads);
        // Stops the test on failure, because the pixel checks below mean nothing without both
        // clears. The second must follow the first, which covers the whole target.
        ASSERT_EQ(dev->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF112233u, 0.25f, 0), kOk);
        ASSERT_EQ(dev->Clear(1, &inner, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF445566u, 0.75f, 0), kOk);
        // Read before the quad is drawn, so the colours of the clears are checked apart from the
        // depth they left.
        const auto cleared = ReadBackBuffer(dev.get());
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::CullMode, CullMode::None);
        dev->SetRenderState(RenderState::ZEnable, 1);
        dev->SetRenderState(RenderState::ZWriteEnable, 0);
        // The quad's 0.5 passes against 0.75 inside the rectangle and fails against 0.25 around
        // it.
        dev->SetRenderState(RenderState::ZFunc, CmpFunc::LessEqual);
        dev->SetVertexShader(VertexRhwDiffuseTex1::kFvf);
        const float w = float(kW) - 0.5f, h = float(kH) - 0.5f;
        // The half-pixel shift makes the quad cover columns 0 to 319 and rows 0 to 239. No texture
        // is set, and the expected colour below is the plain diffuse one.
        const VertexRhwDiffuseTex1 quad[6] = {
            {-0.5f, -0.5f, 0.5f, 1, 0xFF8899AAu, 0, 0}, {w, -0.5f, 0.5f, 1, 0xFF8899AAu, 1, 0},
            {-0.5f, h, 0.5f, 1, 0xFF8899AAu, 0, 1},     {w, -0.5f, 0.5f, 1, 0xFF8899AAu, 1, 0},
            {w, h, 0.5f, 1, 0xFF8899AAu, 1, 1},         {-0.5f, h, 0.5f, 1, 0xFF8899AAu, 0, 1}};
        dev->BeginScene();
        EXPECT_EQ(dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, quad, sizeof(quad[0])), kOk);
        dev->EndScene();
        const auto drawn = ReadBackBuffer(dev.get());
        size_t wrong = 0, first = 0;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                // The same half-open bounds as the clear; x and y are cast because the rectangle's
                // sides are signed.
                const bool in = int32_t(x) >= inner.left && int32_t(x) < inner.right && int32_t(y) >= inner.top &&
                                int32_t(y) < inner.bottom;
                const size_t i = size_t(y) * kW + x;
                // A pixel must be right in both pictures: outside the rectangle it keeps the first
                // clear's colour in each, inside it goes from the second clear's colour to the
                // quad's.
                const bool ok = cleared[i] == (in ? 0xFF445566u : 0xFF112233u) &&
                                drawn[i] == (in ? 0xFF8899AAu : 0xFF112233u);
                if (!ok && wrong++ == 0) first = i;
            }
        EXPECT_EQ(wrong, 0u) << threads << " threads: first at " << first % kW << "," << first / kW << std::hex
                             << " cleared " << cleared[first] << " drawn " << drawn[first];
    }
}

}  // namespace
}  // namespace gfxtest
