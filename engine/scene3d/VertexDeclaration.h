// A vertex layout: the flexible vertex format code and the vertex size it gives.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace quillon {

class VertexDeclaration {
public:
    explicit VertexDeclaration(uint32_t fvf = 0) { SetFormat(fvf); }
    virtual ~VertexDeclaration() = default;
    void SetFormat(uint32_t fvf) {
        fvf_ = fvf;
        size_ = platform::gfx::FvfVertexSize(fvf);
    }
    uint32_t GetFormat() const { return fvf_; }
    uint32_t GetVertexSize() const { return size_; }

private:
    uint32_t fvf_ = 0;
    uint32_t size_ = 0;
};

}  // namespace quillon
