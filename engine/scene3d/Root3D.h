// The root of the 3D side: the lights, the render system, the material manager, the link-point
// table, the attachment manager and the hardware buffer manager. It lives from the engine's
// first start stage to the very end of its stop; Shutdown empties it before the render device
// goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/scene/Light.h"
#include "engine/core/scene/SceneLighting.h"
#include "engine/scene3d/Model.h"
#include "platform/gfx/Device.h"

namespace quillon {

class RenderSystem;
class MaterialManager;
class AttachmentManager;
class HardwareBufferManager;

class Root3D : public SceneLighting {
public:
    // `depthFormat` is the render device's depth format (for depth-stencil surfaces).
    Root3D(platform::gfx::IDevice* device, platform::gfx::Format depthFormat);
    ~Root3D() override;
    Root3D(const Root3D&) = delete;
    Root3D& operator=(const Root3D&) = delete;
    static Root3D* Instance();

    // A new light with the defaults and the next id (1, 2, ...), kept by the root.
    Light* CreateLight() override;
    bool ApplyLight(const Light& light, uint32_t index, float ambientR, float ambientG, float ambientB) override;
    void Shutdown();

    RenderSystem* GetRenderSystem() const { return renderSystem_.get(); }
    MaterialManager* GetMaterialManager() const { return materials_.get(); }
    AttachmentManager* GetAttachmentManager() const { return attachments_.get(); }
    HardwareBufferManager* GetHardwareBufferManager() const { return buffers_.get(); }
    size_t LightCount() const { return lights_.size(); }
    void SetLightCounter(int32_t value) { lightCounter_ = value; }

private:
    int32_t lightCounter_ = 0;
    std::map<int32_t, std::unique_ptr<Light>> lights_;
    std::unique_ptr<RenderSystem> renderSystem_;
    std::unique_ptr<MaterialManager> materials_;
    std::unique_ptr<LinkTable> linkTable_;  // the model files' link table; this instance stays empty
    std::unique_ptr<AttachmentManager> attachments_;
    std::unique_ptr<HardwareBufferManager> buffers_;
};

}  // namespace quillon
