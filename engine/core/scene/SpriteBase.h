// The drawable that a sprite entity carries: the seven operations shared by picture, text and
// composite sprites and the 3D figure, and the fields the scene manager files and draws by.
// The concrete sprites fill in loading and drawing; the scene manager only uses this face.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Matrix4.h"

namespace quillon {

class SpriteEntity;

// ARGB from the four tint bytes (alpha, red, green, blue) that the alpha and colour modes set.
inline uint32_t PackTint(const uint8_t (&tint)[4]) {
    return (static_cast<uint32_t>(tint[0]) << 24) | (static_cast<uint32_t>(tint[1]) << 16) |
           (static_cast<uint32_t>(tint[2]) << 8) | tint[3];
}

class SpriteBase : public NotificationHandler {
public:
    enum Kind : int32_t { KIND_PICTURE = 1, KIND_COMPOSITE = 2, KIND_FIGURE = 3 };

    explicit SpriteBase(int32_t kind) : kind_(kind) {}
    // Leaves its render group and lets its entity forget it.
    virtual ~SpriteBase();
    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;

    // The resource group's answer to a request.
    void OnNotify(const NotificationMessage& message, uint32_t extra) override = 0;
    int32_t GetNotifyHandle() const override { return notifyHandle_; }
    // Starts the request when none was made, turns a delivery into quads; true when
    // quads are built.
    virtual bool EnsureLoaded() = 0;
    // Gives the loaded picture back but keeps the key for the next EnsureLoaded.
    virtual void Unload() = 0;
    // Key = ((trunc(-y) << 16) + trunc(x)) << 32, plus handle + the entity's bias,
    // (x, y) the owner node's derived position; y is the entity's fixed render row when it has one.
    virtual void UpdateRenderKey();
    // The draw's alpha mode and tint alpha; colour mode and tint colour.
    virtual void SetAlphaMode(int32_t mode, uint8_t alpha) = 0;
    virtual void SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) = 0;

    // Picture sprites only: the delivery's load state and the request step that the scene
    // manager starts ahead of filing after a map load.
    virtual int32_t GetLoadState() const { return 4; }
    virtual void RequestNow() {}
    // Figures draw themselves in the scene's sprite pass; other sprites draw through the device.
    virtual void Render() {}

    const std::string& GetName() const { return name_; }
    int32_t GetKind() const { return kind_; }
    SpriteEntity* GetOwnerEntity() const { return ownerEntity_; }
    void SetOwnerEntity(SpriteEntity* e) { ownerEntity_ = e; }
    const BoundingBox& GetLocalBox() const { return localBox_; }
    const BoundingBox& GetLocalBox2() const { return localBox2_; }
    uint64_t GetRenderKey() const { return renderKey_; }
    const Matrix4& GetWorldMatrix() const { return worldMatrix_; }
    void SetWorldMatrix(const Matrix4& m) { worldMatrix_ = m; }
    bool IsInRenderGroup() const { return inRenderGroup_ != 0; }
    void SetInRenderGroup(bool in) { inRenderGroup_ = in ? 1 : 0; }

protected:
    // The render key from the owner node's derived position.
    uint64_t ComputeRenderKey() const;

    std::string name_;
    int32_t notifyHandle_ = 0;
    BoundingBox localBox_;
    BoundingBox localBox2_;
    SpriteEntity* ownerEntity_ = nullptr;
    uint64_t renderKey_ = 0;
    Matrix4 worldMatrix_ = Matrix4::IDENTITY;
    int32_t kind_ = KIND_PICTURE;
    uint8_t inRenderGroup_ = 0;
};

}  // namespace quillon
