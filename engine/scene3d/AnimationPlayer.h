// Animation playback: a clock per figure turns engine time (the injectable engine clock) into
// animation time, and a player binds one animation to one skeleton with its play mode
// (0 loop, 1 and 2 once, 3 hold the last keyframe).
#pragma once

#include <cstdint>
#include <memory>

namespace quillon {

class Skeleton;
class SkeletalAnimation;
class AnimationClock;

class AnimationPlayback {
public:
    explicit AnimationPlayback(AnimationClock* clock) : clock_(clock) {}
    // speed := a / b when both are non-zero, else 1.0.
    void SetSpeedRatio(float a, float b);
    // speed := length / duration when both are non-zero, else 1.0.
    void SetSpeedForDuration(uint32_t duration, uint32_t length);
    AnimationClock* GetClock() const { return clock_; }

    uint8_t flag1 = 0, flag2 = 1;
    float weight = 1.0f;
    uint32_t time = 0;
    float speed = 1.0f;

private:
    AnimationClock* clock_;
};

class AnimationClock {
public:
    AnimationClock();
    // The engine's millisecond clock (the platform clock before the engine exists).
    static uint32_t Now();
    // The existing playback unchanged, or a new one with these values.
    AnimationPlayback* CreatePlayback(float time, float speed, float weight, uint8_t flag);
    AnimationPlayback* GetPlayback() const { return playback_.get(); }
    // Last time := now; the playback starts again from 0 at speed 1.
    void Restart();

    uint32_t lastTime = 0;

private:
    std::unique_ptr<AnimationPlayback> playback_;
};

class AnimationPlayer {
public:
    AnimationPlayer() = default;
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Binds `player` to `skeleton` (when not null) under its key (an entry already under the
    // key stays) and prepares its animation once.
    static void Attach(Skeleton* skeleton, AnimationPlayer* player);
    void SetProgress(float progress);
    // Poses the skeleton at `time` (or at the frame index or progress when by progress is set);
    // the outcome (the end reached) is kept in `finished`.
    void Apply(Skeleton* skeleton, uint32_t time, float weight);
    // Forgets the skeleton without leaving its player map (the skeleton is going).
    void SetSkeleton(Skeleton* skeleton) { skeleton_ = skeleton; }
    Skeleton* GetSkeleton() const { return skeleton_; }
    // Detached and back to the defaults: no skeleton, not prepared, loop, frame index -1.
    void ResetPlay();

    uint32_t key = 0;
    bool prepared = false;
    int32_t frameIndex = -1;
    SkeletalAnimation* animation = nullptr;
    uint32_t mode = 0;
    bool finished = false;
    bool byProgress = false;
    float progress = 0.0f;

private:
    Skeleton* skeleton_ = nullptr;
};

}  // namespace quillon
