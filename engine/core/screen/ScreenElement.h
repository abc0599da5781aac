// An overlay drawn in screen pixels by the 2D render queue: registered by name, kept in one of
// the queue's four layers while shown, and asked each frame for its draw list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/screen/ScreenDrawEntry.h"
#include "platform/gfx/Device.h"

namespace quillon {

class RenderQueue2D;

class ScreenElement {
public:
    // Takes the queue's device; the derived element registers itself.
    ScreenElement(RenderQueue2D& queue, std::string name, int32_t layer);
    // Leaves the queue, so that the queue never draws an element that is gone.
    virtual ~ScreenElement();
    ScreenElement(const ScreenElement&) = delete;
    ScreenElement& operator=(const ScreenElement&) = delete;

    virtual uint32_t GetVertexFormat() const { return vertexFormat_; }
    virtual void SetVertexFormat(uint32_t fvf) { vertexFormat_ = fvf; }
    virtual platform::gfx::PrimitiveType GetPrimitiveType() const { return primitiveType_; }
    virtual void SetPrimitiveType(platform::gfx::PrimitiveType type) { primitiveType_ = type; }
    virtual int32_t GetColourMode() const { return colourMode_; }
    virtual void SetColourMode(int32_t mode) { colourMode_ = mode; }
    virtual uint8_t GetBlend() const { return blend_; }
    virtual void SetBlend(uint8_t blend) { blend_ = blend; }
    virtual int32_t GetAlphaMode() const { return alphaMode_; }
    virtual void SetAlphaMode(int32_t mode) { alphaMode_ = mode; }
    // Nothing when unchanged; otherwise the queue moves the element in or out of its layer at
    // its next lower pass.
    virtual void SetShown(bool shown);
    virtual bool IsShown() const { return shown_; }
    virtual void SetStateTag(int32_t tag) { stateTag_ = tag; }
    virtual int32_t GetStateTag() const { return stateTag_; }
    // Fills the frame's draw list; true when there is something to draw.
    virtual bool GetDrawList() = 0;

    const std::vector<ScreenDrawEntry>& DrawList() const { return drawList_; }
    std::string GetName() const { return name_; }
    int32_t GetLayer() const { return layer_; }

protected:
    RenderQueue2D& queue_;
    std::string name_;
    std::vector<ScreenDrawEntry> drawList_;
    bool shown_ = false;
    uint8_t blend_ = 1;
    int32_t colourMode_ = 1;
    int32_t alphaMode_ = 1;
    int32_t stateTag_ = 0;
    uint32_t vertexFormat_ = 0;
    platform::gfx::PrimitiveType primitiveType_ = platform::gfx::PrimitiveType::TriangleFan;
    // The queue's device; its sprite object is reached through the queue (it may drop it).
    platform::gfx::IDevice* device_ = nullptr;
    int32_t layer_ = 0;
};

}  // namespace quillon
