// What RenderToPicture asks of the character it draws frame by frame (the picture character
// sprite, or a player's figure).
#pragma once

#include <cstdint>

namespace quillon {

class PictureCharacter {
public:
    virtual ~PictureCharacter() = default;
    virtual void GetPosition(float& x, float& y) = 0;
    // The z at which the character draws itself (the picture's view is placed to see it there).
    virtual float GetDepth() { return 0.0f; }
    virtual bool BeginPicture() = 0;
    virtual uint32_t GetAnimationLength() = 0;
    // Draws itself at the given fraction (0..1) of its animation.
    virtual void DrawAtFraction(float fraction) = 0;
    virtual void EndPicture() = 0;
};

}  // namespace quillon
