// A node track: keyframes sorted by time, sampled linearly or along splines, applied to the
// target scene node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene/KeyFrame.h"
#include "engine/core/scene/RotationSpline.h"
#include "engine/core/scene/Spline.h"

namespace quillon {

class Animation;
class SceneNode;

class AnimationTrack {
public:
    explicit AnimationTrack(Animation* parent);
    virtual ~AnimationTrack();
    AnimationTrack(const AnimationTrack&) = delete;
    AnimationTrack& operator=(const AnimationTrack&) = delete;

    // The new key, in time order, for the caller to fill.
    KeyFrame* CreateKeyFrame(float time);
    void RemoveAllKeyFrames();
    std::size_t GetNumKeyFrames() const { return keys_.size(); }
    KeyFrame* GetKeyFrame(std::size_t index) const { return keys_[index].get(); }

    struct KeyPair {
        KeyFrame* k1 = nullptr;
        KeyFrame* k2 = nullptr;
        std::size_t index = 0;
        float parameter = 0.0f;
    };
    // The key at or before t, the key after it (the first again after the last, at the
    // animation's length), the first one's index and the parameter between them. Needs a key.
    KeyPair GetKeyFramesAtTime(float t) const;
    // A key at t with interpolated values; a track without keys gives the default key.
    KeyFrame GetInterpolatedKeyFrame(float t);
    void ApplyToNode(SceneNode* node, float t, float weight, bool accumulate);
    void BuildSplines();

    void SetTargetNode(SceneNode* node) { target_ = node; }
    SceneNode* GetTargetNode() const { return target_; }
    Animation* GetParent() const { return parent_; }

private:
    std::vector<std::unique_ptr<KeyFrame>> keys_;
    float lastKeyTime_ = -1.0f;
    Animation* parent_ = nullptr;
    SceneNode* target_ = nullptr;
    bool splinesOutOfDate_ = true;
    Spline positionSpline_;
    Spline scaleSpline_;
    RotationSpline rotationSpline_;
};

}  // namespace quillon
