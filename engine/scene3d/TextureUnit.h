// One texture stage of a pass: frames (textures owned by the model), coordinate set, addressing,
// filters, colour and alpha blend modes and an animated texture matrix (scale, scroll and rotate
// about the centre (0.5, 0.5)).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scene/Matrix4.h"
#include "engine/scene3d/LayerBlendMode.h"

namespace quillon {

class Pass;
class Texture;

// The animated-texture record of a unit, as a model file sets it: the UV animation kind (0 none,
// 1 to 4), two values, the speed range (floats) and a last value; `set` when the file gave one.
struct TextureEffect {
    bool set = false;
    uint32_t uvKind = 0;
    uint32_t values[3] = {};
    float speedMin = 0.0f, speedMax = 0.0f;
    uint32_t last = 0;
};

class TextureUnit {
public:
    TextureUnit(Pass* parent, const std::string& name);

    // Shortcut for the usual colour operations: 0 replace, 1 add, 2 modulate, 3 alpha blend;
    // other codes change nothing.
    void SetColourOperation(int32_t code);
    // Texture matrix from the scale, scroll and rotation; clears the rebuild flag.
    void RebuildTextureMatrix();
    // The texture of the current frame, or null when the index is past the frames.
    Texture* GetCurrentFrameTexture() const {
        return currentFrame < frames.size() ? frames[currentFrame] : nullptr;
    }
    const std::string& GetName() const { return name_; }
    Pass* GetParent() const { return parent_; }

    uint16_t currentFrame = 0;
    uint32_t frameTime = 0;
    int32_t texCoordSet = 0;
    int32_t addressU = 1, addressV = 1, addressW = 1;
    Colour4 borderColour;
    LayerBlendMode colourBlend;
    int32_t sceneBlendSource = 8, sceneBlendDest = 10;
    LayerBlendMode alphaBlend;
    int32_t minFilter = 2, magFilter = 2, mipFilter = 2;
    std::vector<Texture*> frames;
    int32_t frameMode = 1;
    float scrollU = 0.0f, scrollV = 0.0f;
    float scaleU = 1.0f, scaleV = 1.0f;
    float rotation = 0.0f;
    bool rebuildTextureMatrix = false;
    Matrix4 textureMatrix = Matrix4::IDENTITY;
    TextureEffect textureEffect;

private:
    std::string name_;
    Pass* parent_ = nullptr;
};

}  // namespace quillon
