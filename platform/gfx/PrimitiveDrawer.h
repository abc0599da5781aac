// Turns the vertices and indices of one draw call into primitives: processes the vertices,
// assembles lists, strips and fans, applies flat shading and fill mode, clips transformed
// primitives, maps them to the viewport, culls, and hands them to the rasterizer (pairs of
// triangles that tile an axis-aligned rectangle on the screen take the rectangle road when
// transformed, the 2D road of one set of planes when pre-transformed). Big draws are shared out
// on the device's worker threads: the vertices are processed once, then each thread fills bands
// of rows with every primitive in the draw's order, so the pixels are those of one thread. Long
// lists of small particle quads stay on one thread (the bands would each work out every quad).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/Interpolants.h"
#include "platform/gfx/PixelPipeline.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectBatch.h"
#include "platform/gfx/RectRoad.h"
#include "platform/gfx/VertexPipeline.h"

namespace platform::gfx {

struct DrawInput {
    PrimitiveType type = PrimitiveType::TriangleList;
    uint32_t primitiveCount = 0;
    const uint8_t* vertices = nullptr;  // vertex number `firstVertex`
    uint32_t stride = 0;
    uint32_t firstVertex = 0;           // lowest vertex number referenced
    uint32_t vertexCount = 0;           // vertices available from firstVertex
    const void* indices = nullptr;      // null: vertices in order from firstVertex
    bool indices32 = false;
    int64_t indexBias = 0;              // added to every index (base vertex index)
};

// Number of vertices (or indices) a primitive run needs.
uint32_t VerticesForPrimitives(PrimitiveType type, uint32_t count);

// Working memory of draws, kept by the device so that a draw allocates nothing once it has grown.
struct DrawScratch {
    std::vector<uint32_t> indices;
    std::vector<ProcessedVertex> vertices;
    std::vector<uint8_t> codes;
    std::vector<RasterVertex> screen;  // the vertices mapped to the screen (banded triangle lists)
    struct Item {                      // a triangle, or two that tile a rectangle, and its rows
        uint32_t first;                // first triangle
        bool pair;
        float top, bottom;             // screen y range of its vertices (infinite when clipped)
    };
    std::vector<Item> items;
    std::vector<uint8_t> pairs;        // per triangle: it and the next tile a rectangle
    std::vector<float> bounds;         // per triangle: top and bottom
    std::vector<uint32_t> tags;        // the vertex in each ring slot (streamed triangle lists)
    PreparedTriangle rectangle[2];     // the rectangle road's planes (one-thread draws)
};

class DrawWorkers;

class PrimitiveDrawer {
public:
    // With `workers`, big draws are shared out on them.
    PrimitiveDrawer(const DeviceState& state, const PixelConfig& pixels, bool rectangleFastPath, DrawScratch& scratch,
                    DrawWorkers* workers = nullptr);
    // A drawer of one band of rows: its rectangle planes in `rectangle` (two), not in the scratch.
    PrimitiveDrawer(const DeviceState& state, const PixelConfig& pixels, bool rectangleFastPath, DrawScratch& scratch,
                    PreparedTriangle* rectangle);

    // Draws; false when an index points outside the given vertices.
    bool Draw(const DrawInput& in);

    // Draws fewer than this many primitives on one thread, unless they cover many pixels.
    static constexpr uint32_t kBandMinPrimitives = 64;
    static constexpr int32_t kBandMinRows = 16;

private:
    void Primitives(PrimitiveType type, uint32_t n, const uint32_t* idx);
    bool WorthBands(PrimitiveType type, uint32_t n, size_t count) const;
    void DrawBands(PrimitiveType type, uint32_t n, const uint32_t* idx, size_t count);
    void BandItems(const uint32_t* idx, const DrawScratch::Item* items, size_t itemCount);
    bool Pairs(const uint32_t* q, const RasterVertex* screen) const;
    void Triangle(uint32_t i0, uint32_t i1, uint32_t i2);
    bool TrianglePair(const uint32_t* q);
    // `tryQuick` false: the pair already missed the rectangle road's quick fill.
    bool TryRectangle(const uint32_t* idx, bool tryQuick = true);
    void FetchAhead(const uint32_t* tri) const;
    static constexpr uint32_t kFetchAhead = 6;  // triangles
    void Line(uint32_t i0, uint32_t i1);
    void Point(uint32_t i0);
    void ToScreen(const ProcessedVertex& v, struct RasterVertex& out) const;
    void ScreenOf(const float* clip, struct RasterVertex& out) const;  // a transformed position
    bool QuickQuad(const uint32_t* q);
    bool QuickQuadCorners(const uint32_t* q);
    // Pairs a draw lets miss the quick fill before it stops trying it (unless more have hit it).
    static constexpr uint32_t kQuickMisses = 64;
    void Flatten(uint32_t lead, ProcessedVertex* v, uint32_t n) const;

    const DeviceState& st_;
    DrawScratch& scratch_;
    DrawWorkers* workers_;
    PixelPipeline pixels_;
    RectRoad rects_;
    RectBatch batch_;  // particle quads eight at a time (triangle lists round the ring)
    uint32_t cull_;
    uint32_t fill_;
    bool flat_;
    bool lastPixel_;
    bool rectangles_;
    bool quick_;  // the rectangle road's quick fill suits the draw's states (and has not missed too often)
    uint32_t quickHits_ = 0, quickMisses_ = 0;
    bool pretransformed_ = false;
    uint32_t attrs_ = 0;
    ProcessedVertex* verts_ = nullptr;  // in scratch_
    uint8_t* codes_ = nullptr;
    RasterVertex* screen_ = nullptr;  // verts_ mapped to the screen (triangle lists), else null
    // Triangle lists on one thread take their vertices a chunk at a time as the triangles reach
    // them, so that a chunk is drawn while it is still in the cache.
    struct Stream {
        const VertexPipeline* pipeline = nullptr;
        const uint8_t* first = nullptr;  // vertex 0 of verts_
        uint32_t stride = 0;
        size_t count = 0;                // vertices of the draw
        size_t done = 0;                 // vertices processed and mapped
        uint32_t reached = 0;            // triangles whose vertices are done
        uint32_t highest = 0;            // highest index of those triangles
        // Many cheap vertices (particles) go round a ring of slots that stays in the cache:
        // vertex i in slot i & mask, tags[slot] the vertex it holds. mask ~0: no ring.
        uint32_t mask = ~0u;
        uint32_t* tags = nullptr;
    };
    static constexpr uint32_t kRing = 1024;       // slots, and kSpare more past them
    static constexpr uint32_t kSpare = 6;
    static constexpr size_t kRingMinVertices = 2 * kRing;
    Stream stream_;
    void ProcessVertices(size_t from, size_t to);
    void ProcessInto(uint32_t vertex, uint32_t slot);
    void Reach(const uint32_t* idx, uint32_t triangles);
    void Resident(const uint32_t* q, int n, uint32_t* slots);
    uint32_t RingTriangles(uint32_t n, const uint32_t* idx, bool handOver);
};

}  // namespace platform::gfx
