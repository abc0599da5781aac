/*
 * Keeps a figure's playback time, speed and weight, and poses its skeleton from one animation. A
 * clock makes its playback on the first request and hands out that same one afterwards. A player
 * enters its skeleton's player map through Attach and gives its entry up when reset or destroyed.
 * Apply chooses the pose by time, or by frame index or progress.
 */
#include "engine/scene3d/AnimationPlayer.h"

#include "engine/core/EngineServices.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"
#include "platform/system/Clock.h"

namespace quillon {

void AnimationPlayback::SetSpeedRatio(float a, float b) { speed = (a != 0.0f && b != 0.0f) ? a / b : 1.0f; }

void AnimationPlayback::SetSpeedForDuration(uint32_t duration, uint32_t length) {
    // An animation of length 1000 played over a duration of 500 gets speed 2. The zero test also
    // avoids a division by zero.
    speed = (duration != 0 && length != 0) ? static_cast<float>(length) / static_cast<float>(duration) : 1.0f;
}

AnimationClock::AnimationClock() : lastTime(Now()) {}

uint32_t AnimationClock::Now() {
    if (EngineServices* core = EngineServices::Current()) return static_cast<uint32_t>(core->GetTimeMs());
    return platform::sys::timeGetTime();
}

AnimationPlayback* AnimationClock::CreatePlayback(float time, float speed, float weight, uint8_t flag) {
    if (playback_) return playback_.get();
    playback_ = std::make_unique<AnimationPlayback>(this);
    // Negative, NaN and too large times start at 0, because converting a float outside the range
    // of uint32_t is undefined; 4294967040 is the largest float below 2^32.
    playback_->time = time > 0.0f && time < 4294967040.0f ? static_cast<uint32_t>(time) : 0u;
    playback_->speed = speed;
    playback_->weight = weight;
    playback_->flag1 = flag;
    playback_->flag2 = 1;
    return playback_.get();
}

void AnimationClock::Restart() {
    lastTime = Now();
    if (!playback_) return;
    playback_->time = 0;
    playback_->speed = 1.0f;
    playback_->weight = 1.0f;
    playback_->flag2 = 1;
}

AnimationPlayer::~AnimationPlayer() {
    if (skeleton_) {
        auto it = skeleton_->players.find(key);
        // Attach doesn't replace an existing entry, so the key may belong to another player, whose
        // entry must stay.
        if (it != skeleton_->players.end() && it->second == this) skeleton_->players.erase(it);
    }
}

void AnimationPlayer::Attach(Skeleton* skeleton, AnimationPlayer* player) {
    if (!player) return;
    if (skeleton) player->skeleton_ = skeleton;
    if (player->skeleton_) player->skeleton_->players.emplace(player->key, player);
    if (!player->prepared && player->animation) {
        player->animation->Prepare();
        player->prepared = true;
    }
}

void AnimationPlayer::SetProgress(float value) {
    progress = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void AnimationPlayer::Apply(Skeleton* skeleton, uint32_t time, float weight) {
    if (!animation || !skeleton) return;
    if (byProgress) {
        if (frameIndex != -1) {
            finished = animation->ApplyFrame(*skeleton, weight, static_cast<uint32_t>(frameIndex));
        } else {
            const float t = progress * static_cast<float>(animation->length);
            finished = animation->Apply(*skeleton, t > 0.0f ? static_cast<uint32_t>(t) : 0u, weight, mode);
        }
    } else {
        finished = animation->Apply(*skeleton, time, weight, mode);
    }
}

void AnimationPlayer::ResetPlay() {
    // The skeleton is told while the pointer is still held. The key, animation and progress
    // survive the reset.
    if (skeleton_) skeleton_->DetachPlayer(this);
    skeleton_ = nullptr;
    prepared = false;
    mode = 0;
    finished = false;
    byProgress = false;
    frameIndex = -1;
}

}  // namespace quillon
