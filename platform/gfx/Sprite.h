// Screen-space sprite drawing on the device: a rectangle of a texture, scaled, then rotated
// about a centre, then translated, modulated by a colour, drawn as one pre-transformed quad.
//
// Pixel rule: unscaled and unrotated, texel (i, j) of the source rectangle lands exactly on
// pixel (x + i, y + j) of an integer translation (x, y), whatever the filter.
//
// States: Begin saves and then sets the sprite states below; End puts the saved values back.
// States that a caller sets between Begin and Draw apply to the draws (for example other
// texture-stage operations or a texture factor). A Draw outside Begin/End does Begin, Draw and
// End by itself. Sprite states: alpha blending on with source alpha / inverse source alpha and
// blend op add, alpha test, depth test, depth write, fog, lighting, culling and clip planes off,
// solid fill, all colour channels written; stage 0: colour and alpha = texture x diffuse, no
// texture transform, coordinate set 0, clamp addressing, linear min/mag filter, no mip filter;
// stage 1 disabled; fixed function (no pixel shader); vertex format XYZRHW | DIFFUSE | TEX1.
#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

class ISprite : public IRefCounted {
public:
    virtual Result GetDevice(IDevice** device) = 0;  // adds a reference

    virtual Result Begin() = 0;  // kErrInvalidCall when already begun or after OnLostDevice
    virtual Result End() = 0;    // kErrInvalidCall when not begun

    // Draws `sourceRect` of texture level 0 (null: the whole level). Null scaling means (1, 1),
    // null rotation centre and translation mean (0, 0). The rotation centre is a point of the
    // scaled picture; rotation is in radians (clockwise on the screen for positive angles).
    // An empty source rectangle draws nothing and succeeds. kErrInvalidCall for a null texture
    // or between OnLostDevice and OnResetDevice.
    virtual Result Draw(ITexture* texture, const Rect* sourceRect, const Vector2* scaling,
                        const Vector2* rotationCenter, float rotation, const Vector2* translation,
                        Color color) = 0;
    // The same with a whole transform of the picture rectangle (0, 0)-(w, h) to the screen.
    virtual Result DrawTransform(ITexture* texture, const Rect* sourceRect, const Matrix* transform,
                                 Color color) = 0;

    // Device loss: OnLostDevice ends an open Begin (restoring the states) and refuses drawing
    // until OnResetDevice.
    virtual Result OnLostDevice() = 0;
    virtual Result OnResetDevice() = 0;
};

Result CreateSprite(IDevice* device, ISprite** sprite);

}  // namespace platform::gfx
