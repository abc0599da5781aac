// The 3D device state: lights and ambient light, the world transform, the manual stage colours,
// the world-matrix scratch for vertex blending, the off-screen picture target, and the pass
// application and drawing of render operations and renderables. No state is cached: applying a
// pass sets every state it covers each time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/scene/Matrix4.h"
#include "engine/scene3d/LayerBlendMode.h"
#include "engine/core/scene/Light.h"
#include "platform/gfx/Device.h"

namespace quillon {

class Pass;
class Material;
class Texture;
class TextureUnit;
class Renderable;
class DrawableEntity;
class PictureCharacter;
class Surface;
class ShadowSprite;
class PictureCharSprite3D;
struct RenderOperation;
struct Picture;

class RenderSystem {
public:
    static constexpr uint32_t kStages = 8;
    static constexpr uint32_t kWorldMatrices = 256;

    explicit RenderSystem(platform::gfx::IDevice* device);
    virtual ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    static RenderSystem* Instance();

    // A null light disables device light `index`; otherwise the light is set and enabled.
    void SetLight(const Light* light, uint32_t index);
    // Each component x 255, truncated: 0.35 gives 89 (0xFF595959).
    void SetAmbientLight(float r, float g, float b);
    void SetWorldTransform(const Matrix4& m);
    // The same on a device without a render system.
    static void SetLightOn(platform::gfx::IDevice* device, const Light* light, uint32_t index);
    static void SetAmbientLightOn(platform::gfx::IDevice* device, float r, float g, float b);

    // Pass application and drawing.
    void ApplyLayerBlend(const LayerBlendMode& mode, uint32_t stage);
    void ApplyTextureUnit(TextureUnit& unit, uint32_t stage, Texture* overlay, const LayerBlendMode* colourBlend,
                          const LayerBlendMode* alphaBlend);
    void ApplyPass(Pass& pass, const LayerBlendMode* colourBlend, const LayerBlendMode* alphaBlend,
                   Texture* overlay);
    // Textures, addressing and texture matrices of the first technique only.
    void ApplyPassTextures(Material& material);
    void SetSceneBlending(int32_t source, int32_t dest);
    void DrawRenderOperation(const RenderOperation& op);
    void DrawRenderable(Renderable& renderable);
    void DrawEntity(bool updateAnimation, DrawableEntity& entity, const LayerBlendMode* colourBlend,
                    const LayerBlendMode* alphaBlend, Texture* overlay);

    // The off-screen picture target: a lockable render target of the given size and engine
    // format code, and a depth surface of the same size. False (and no target) on failure.
    bool CreatePictureTarget(uint32_t width, uint32_t height, int32_t formatCode);
    void DeletePictureTarget();
    bool HasPictureTarget() const { return pictureTarget_ != nullptr; }
    Surface* GetPictureTargetSurface() const;
    Surface* GetPictureDepthSurface() const;
    // Renders `character` (the picture character when null) into a new picture of `frameCount`
    // frames of the target's size; null when anything fails. The caller frees it like any
    // picture of the sources.
    Picture* RenderToPicture(PictureCharacter* character, int32_t frameCount);
    void SetPictureCharacter(PictureCharacter* character) { pictureCharacter_ = character; }
    PictureCharacter* GetPictureCharacter() const { return pictureCharacter_; }
    // The picture character made with the picture target (null before).
    PictureCharSprite3D* GetOwnPictureCharacter() const { return ownPictureCharacter_.get(); }
    // Lets the picture character, the picture target and the shadow sprites go.
    void ReleasePictureObjects();
    // The two shadow sprites (icon pictures 11 and 13 of the "goods" group), made and asked for
    // their pictures with the picture target; null before.
    ShadowSprite* GetShadowSprite(int index) const;
    void CreateShadowSprites();

    platform::gfx::IDevice* GetDevice() const { return device_; }
    const platform::gfx::Caps& GetCaps() const { return caps_; }
    const Colour4& GetManualColour(uint32_t stage, int which) const { return manual_[stage][which]; }
    uint32_t GetBoundStreamCount() const { return boundStreams_; }
    Matrix4* GetWorldMatrixScratch() { return worldMatrices_.get(); }

private:
    void ApplyTextureMatrix(TextureUnit& unit, uint32_t stage);
    void ApplyAddressing(const TextureUnit& unit, uint32_t stage);

    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::Caps caps_{};
    std::array<std::array<Colour4, 2>, kStages> manual_{};
    uint32_t boundStreams_ = 0;
    std::unique_ptr<Matrix4[]> worldMatrices_;
    struct PictureTarget {
        Surface* target = nullptr;
        Surface* depth = nullptr;
    };
    std::unique_ptr<PictureTarget> pictureTarget_;
    PictureCharacter* pictureCharacter_ = nullptr;
    std::unique_ptr<ShadowSprite> shadows_[2];
    std::unique_ptr<PictureCharSprite3D> ownPictureCharacter_;
};

}  // namespace quillon
