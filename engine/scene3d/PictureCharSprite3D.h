// The one character the render system draws into pictures: composed like any 3D character but
// built at once on the calling thread, shown either as a single model (the picture slot) or as
// a composed figure (the portrait slot), and drawn at a fraction of its animation.
#pragma once

#include "engine/core/scene/BoundingBox.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/PictureCharacter.h"

namespace quillon {

struct PictureRef;
struct Picture;
class RenderSystem;

class PictureCharSprite3D : public CharSprite3D, public PictureCharacter {
public:
    PictureCharSprite3D();
    ~PictureCharSprite3D() override;

    // The reduced assembly: entries are found, nothing is requested until BuildNow.
    void Assemble(int32_t action, int32_t direction) override;
    // Builds the pending composition synchronously; true when everything was built.
    bool BuildNow();
    void ReleaseNow();
    // Draws the picture slot (or else the portrait slot) at `time` (0..1 of the clip).
    void RenderAt(float time);
    void SetScreenPosition(float x, float y) override;
    uint32_t GetPortraitAnimationLength() override;
    BoundingBox GetPortraitBox();
    bool BuildPortrait() override { return BuildNow(); }
    void ReleasePortrait() override { ReleaseNow(); }

    // PictureCharacter: what RenderToPicture drives.
    void GetPosition(float& x, float& y) override;
    float GetDepth() override;
    bool BeginPicture() override { return BuildNow(); }
    uint32_t GetAnimationLength() override { return GetPortraitAnimationLength(); }
    void DrawAtFraction(float fraction) override { RenderAt(fraction); }
    void EndPicture() override { ReleaseNow(); }

    // The frames of a 3D picture reference, rendered through `system`; null when it cannot be built.
    static Picture* RenderReference(RenderSystem& system, const PictureRef& ref);

    int32_t isPicture = 1;

private:
    bool LoadEntry(PartEntry& entry);
    std::vector<PartEntry> built_;
};

}  // namespace quillon
