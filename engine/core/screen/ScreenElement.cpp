/*
 * Passes an overlay's visibility changes to the queue by name and withdraws it on destruction;
 * construction alone does not register it.
 */
#include "engine/core/screen/ScreenElement.h"

#include <utility>

#include "engine/core/screen/RenderQueue2D.h"

namespace quillon {

// Out-of-range layers are clamped: -1 becomes 0 and 7 becomes 3.
ScreenElement::ScreenElement(RenderQueue2D& queue, std::string name, int32_t layer)
    : queue_(queue), name_(std::move(name)), layer_(layer < 0 ? 0 : (layer > 3 ? 3 : layer)) {
    device_ = queue.GetDevice();
}

ScreenElement::~ScreenElement() { queue_.RemoveElement(this); }

void ScreenElement::SetShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    queue_.QueueLayerChange(name_, shown);
}

}  // namespace quillon
