// A named keyframe animation: node tracks by 16-bit handle, a length and an interpolation mode.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillon {

class AnimationTrack;

class Animation {
public:
    enum InterpolationMode : int32_t { IM_LINEAR = 0, IM_SPLINE = 1 };

    Animation(const std::string& name, float length);
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    static void SetDefaultInterpolationMode(int32_t mode) { defaultMode_ = mode; }
    static int32_t GetDefaultInterpolationMode() { return defaultMode_; }

    // A track owned by this animation under the handle. A track already under the handle
    // leaves the table but stays owned (and alive) until the animation is deleted.
    AnimationTrack* CreateNodeTrack(uint16_t handle);
    AnimationTrack* GetNodeTrack(uint16_t handle) const;
    void Apply(float timePosition, float weight = 1.0f, bool accumulate = false);

    const std::string& GetName() const { return name_; }
    float GetLength() const { return length_; }
    int32_t GetInterpolationMode() const { return mode_; }
    void SetInterpolationMode(int32_t mode) { mode_ = mode; }

private:
    std::map<uint16_t, AnimationTrack*> tracks_;
    std::vector<AnimationTrack*> replacedTracks_;
    std::string name_;
    float length_ = 0.0f;
    int32_t mode_ = IM_LINEAR;
    static int32_t defaultMode_;
};

}  // namespace quillon
