// Playback position, weight and enabled flag of one named animation.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Plain playback data: nothing here advances the time, wraps it at the length or limits the
// weight, so whoever sets these values must keep them in range. A default-constructed state is
// disabled, with weight 1 and length 0.
class AnimationState {
public:
    AnimationState() = default;
    AnimationState(const std::string& name, float time, float length, float weight, bool enabled)
        : name_(name), timePosition_(time), length_(length), weight_(weight), enabled_(enabled ? 1 : 0) {
        // A length of 0 gives 0 instead of a division by zero; a length of 4 gives 0.25. The
        // length has no setter, so the two stay in step.
        inverseLength_ = length != 0.0f ? 1.0f / length : 0.0f;
    }
    virtual ~AnimationState() = default;

    const std::string& GetName() const { return name_; }
    float GetTimePosition() const { return timePosition_; }
    void SetTimePosition(float t) { timePosition_ = t; }
    float GetLength() const { return length_; }
    float GetInverseLength() const { return inverseLength_; }
    float GetWeight() const { return weight_; }
    void SetWeight(float w) { weight_ = w; }
    bool GetEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool e) { enabled_ = e ? 1 : 0; }

private:
    std::string name_;
    float timePosition_ = 0.0f;
    float length_ = 0.0f;
    float inverseLength_ = 0.0f;
    float weight_ = 1.0f;
    uint8_t enabled_ = 0;
};

}  // namespace quillon
