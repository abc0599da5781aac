// The 2D render queue: screen elements by name in four layers. Layers 0 and 1 are drawn at the
// end of the frame begin, under the client's windows; layers 2 and 3 at the frame end, over
// them. Showing and hiding take effect at the next lower pass. The queue also owns the
// map-change transition effect and the screen dimming quad.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"

namespace quillon {

class RenderDevice;
class ScreenElement;
class MapEffect;
class ScreenQuad;

class RenderQueue2D {
public:
    static constexpr int32_t kLayers = 4;
    static constexpr int32_t kMapEffectDuration = 3000;

    // `clock` answers the engine time in milliseconds. A null device (or one without a gfx
    // device) gives a queue that keeps its elements but draws nothing.
    RenderQueue2D(RenderDevice* device, std::function<int32_t()> clock);
    ~RenderQueue2D();
    RenderQueue2D(const RenderQueue2D&) = delete;
    RenderQueue2D& operator=(const RenderQueue2D&) = delete;
    static RenderQueue2D* Instance();

    RenderDevice* GetRenderDevice() const { return renderDevice_; }
    platform::gfx::IDevice* GetDevice() const { return device_; }
    platform::gfx::ISprite* GetSpriteObject() const { return sprite_.get(); }
    int32_t Now() const { return clock_ ? clock_() : 0; }

    // An existing name keeps its first element.
    void AddElement(ScreenElement* element);
    // Forgets the element everywhere (its owner is destroying it).
    void RemoveElement(ScreenElement* element);
    void QueueLayerChange(const std::string& name, bool shown);
    ScreenElement* FindElement(const std::string& name) const;
    const std::vector<ScreenElement*>& GetLayer(int32_t layer) const { return layers_.at(layer); }

    void RenderLower(bool ownScene);
    void RenderUpper(bool ownScene);
    // Draws the map effect in a scene of its own; true while it is still running.
    bool RenderMapEffect();
    MapEffect* GetMapEffect() const { return mapEffect_.get(); }
    ScreenQuad* GetScreenQuad() const { return screenQuad_.get(); }

    void OnLostDevice();
    void OnResetDevice();

    // Number of times element states were written (a diagnostic of the state cache).
    int32_t GetStateWriteCount() const { return stateWrites_; }

private:
    struct StateCache {
        int32_t colourMode = 0;
        int32_t alphaMode = 0;
        int32_t stateTag = 0;
        uint8_t blend = 0;
        uint8_t kind = 0;
        uint32_t colour = 0;
    };

    void ApplyPendingChanges();
    void DrawLayers(int32_t first, bool ownScene);
    void DrawElement(ScreenElement& element);
    void ApplyElementStates(ScreenElement& element, uint8_t kind, uint32_t colour);
    bool StateDiffers(const ScreenElement& element, uint8_t kind, uint32_t colour) const;
    void SetColourMode(int32_t mode, uint32_t colour);
    void SetAlphaMode(int32_t mode, uint32_t colour);

    RenderDevice* renderDevice_ = nullptr;
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::RefPtr<platform::gfx::ISprite> sprite_;
    std::function<int32_t()> clock_;
    std::map<std::string, ScreenElement*> elements_;
    std::array<std::vector<ScreenElement*>, kLayers> layers_;
    bool statesValid_ = false;
    StateCache cache_;
    std::vector<std::pair<std::string, bool>> pending_;
    std::unique_ptr<ScreenQuad> screenQuad_;
    std::unique_ptr<MapEffect> mapEffect_;
    uint32_t textureFactor_ = 0xFFFFFFFFu;
    int32_t stateWrites_ = 0;
};

}  // namespace quillon
