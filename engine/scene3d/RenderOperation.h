// What one draw call of the 3D side needs: streams, layout, indexes and ranges.
#pragma once

#include <cstdint>

namespace quillon {

class VertexBinding;
class VertexDeclaration;
class HardwareIndexBuffer;

struct RenderOperation {
    enum Type : int32_t {
        POINT_LIST = 1,
        LINE_LIST = 2,
        LINE_STRIP = 3,
        TRIANGLE_LIST = 4,
        TRIANGLE_STRIP = 5,
        TRIANGLE_FAN = 6
    };
    VertexBinding* vertexBinding = nullptr;
    VertexDeclaration* vertexDeclaration = nullptr;
    HardwareIndexBuffer* indexBuffer = nullptr;
    uint32_t indexStart = 0, indexCount = 0, vertexStart = 0, vertexCount = 0;
    int32_t operationType = TRIANGLE_LIST;
    bool useIndexes = false;
};

}  // namespace quillon
