// A picture sprite that plays its pieces as a timed animation: play mode 1 plays once and
// then hides the carrying entity; any other mode loops. Its quads sit on the frame's anchor.
#pragma once

#include "engine/core/scene/SimpleSprite.h"

namespace quillon {

class AnimatedSprite : public SimpleSprite {
public:
    AnimatedSprite(const ResourceKey& key, const std::string& groupName, int32_t acquisitionMode, bool noClock,
                   const FrameRecord* frame, int32_t playMode);

    // An animation keeps its picture while it plays.
    void Unload() override {}
    bool BuildQuads(const GroupEntry* picture, std::vector<SpriteQuad>& quads) override;
    void UpdateFrame() override;

    int32_t GetPlayMode() const { return playMode_; }
    void SetQuadOffset(float x, float y) {
        quadOffsetX_ = x;
        quadOffsetY_ = y;
    }

private:
    int32_t playMode_ = 0;
    float quadOffsetX_ = 0.0f, quadOffsetY_ = 0.0f;
};

}  // namespace quillon
