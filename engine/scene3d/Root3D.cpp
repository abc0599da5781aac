/*
 * Owns the 3D managers and the scene's lights, and fixes the order in which they come and go.
 * CreateLight only stores a light; ApplyLight sends one to the device through the render system.
 * Shutdown releases part of this early, and the destructor can repeat those steps.
 */
#include "engine/scene3d/Root3D.h"

#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderSystem.h"

namespace quillon {

namespace {
Root3D* g_root = nullptr;
}  // namespace

Root3D* Root3D::Instance() { return g_root; }

Root3D::Root3D(platform::gfx::IDevice* device, platform::gfx::Format depthFormat) {
    g_root = this;
    SetCurrent(this);
    renderSystem_ = std::make_unique<RenderSystem>(device);
    materials_ = std::make_unique<MaterialManager>();
    linkTable_ = std::make_unique<LinkTable>();
    attachments_ = std::make_unique<AttachmentManager>();
    buffers_ = std::make_unique<HardwareBufferManager>(device, depthFormat);
}

Root3D::~Root3D() {
    lights_.clear();
    if (renderSystem_) renderSystem_->ReleasePictureObjects();
    // Attachments go while the render system and buffer manager still exist; the buffer manager
    // goes last.
    attachments_.reset();
    linkTable_.reset();
    materials_.reset();
    renderSystem_.reset();
    buffers_.reset();
    if (g_root == this) g_root = nullptr;
    if (Current() == this) SetCurrent(nullptr);
}

Light* Root3D::CreateLight() {
    // A counter of -1 jumps to 1, skipping id 0.
    lightCounter_ = lightCounter_ == -1 ? 1 : lightCounter_ + 1;
    auto light = std::make_unique<Light>();
    light->id = lightCounter_;
    Light* raw = light.get();
    // Reusing an id destroys the light stored under it, which invalidates pointers to that light.
    lights_[lightCounter_] = std::move(light);
    return raw;
}

bool Root3D::ApplyLight(const Light& light, uint32_t index, float ambientR, float ambientG, float ambientB) {
    RenderSystem* system = renderSystem_.get();
    if (!system || !system->GetDevice()) return false;
    system->SetAmbientLight(ambientR, ambientG, ambientB);
    system->SetLight(&light, index);
    return true;
}

void Root3D::Shutdown() {
    lights_.clear();
    if (renderSystem_) renderSystem_->ReleasePictureObjects();
    attachments_.reset();
}

}  // namespace quillon
