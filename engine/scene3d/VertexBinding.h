// Which vertex buffer feeds which stream (buffers not owned), in stream order.
#pragma once

#include <cstdint>
#include <map>

namespace quillon {

class HardwareVertexBuffer;

class VertexBinding {
public:
    void SetBinding(uint16_t stream, HardwareVertexBuffer* buffer) { bindings_[stream] = buffer; }
    void UnsetBinding(uint16_t stream) { bindings_.erase(stream); }
    const std::map<uint16_t, HardwareVertexBuffer*>& GetBindings() const { return bindings_; }

private:
    std::map<uint16_t, HardwareVertexBuffer*> bindings_;
};

}  // namespace quillon
