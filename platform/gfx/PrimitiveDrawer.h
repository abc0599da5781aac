// Turns the vertices and indices of one draw call into primitives: processes the vertices,
// assembles lists, strips and fans, applies flat shading and fill mode, clips transformed
// primitives, maps them to the viewport, culls, and hands them to the rasterizer (pairs of
// triangles that tile an axis-aligned rectangle on the screen take the rectangle road when
// transformed, the 2D road of one set of planes when pre-transformed).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/PixelPipeline.h"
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
};

class PrimitiveDrawer {
public:
    PrimitiveDrawer(const DeviceState& state, const PixelConfig& pixels, bool rectangleFastPath, DrawScratch& scratch);

    // Draws; false when an index points outside the given vertices.
    bool Draw(const DrawInput& in);

private:
    void Triangle(uint32_t i0, uint32_t i1, uint32_t i2);
    bool TryRectangle(const uint32_t* idx);
    void FetchAhead(const uint32_t* tri) const;
    static constexpr uint32_t kFetchAhead = 6;  // triangles
    void Line(uint32_t i0, uint32_t i1);
    void Point(uint32_t i0);
    void ToScreen(const ProcessedVertex& v, struct RasterVertex& out) const;
    void Flatten(uint32_t lead, ProcessedVertex* v, uint32_t n) const;

    const DeviceState& st_;
    DrawScratch& scratch_;
    PixelPipeline pixels_;
    RectRoad rects_;
    uint32_t cull_;
    uint32_t fill_;
    bool flat_;
    bool lastPixel_;
    bool rectangles_;
    bool pretransformed_ = false;
    uint32_t attrs_ = 0;
    ProcessedVertex* verts_ = nullptr;  // in scratch_
    uint8_t* codes_ = nullptr;
};

}  // namespace platform::gfx
