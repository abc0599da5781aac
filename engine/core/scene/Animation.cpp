/*
 * Owns keyframe tracks by handle and plays them together at one time position. The table holds the
 * current track of each handle; displaced ones wait in a second list, and the destructor deletes
 * both sets.
 */
#include "engine/core/scene/Animation.h"

#include "engine/core/scene/AnimationTrack.h"

namespace quillon {

int32_t Animation::defaultMode_ = Animation::IM_LINEAR;

Animation::Animation(const std::string& name, float length) : name_(name), length_(length), mode_(defaultMode_) {}

Animation::~Animation() {
    for (auto& [handle, track] : tracks_) delete track;
    for (AnimationTrack* track : replacedTracks_) delete track;
}

AnimationTrack* Animation::CreateNodeTrack(uint16_t handle) {
    auto* track = new AnimationTrack(this);
    // emplace leaves an existing entry alone, so the old pointer can still be saved before it is
    // overwritten.
    auto [it, inserted] = tracks_.emplace(handle, track);
    if (!inserted) {
        replacedTracks_.push_back(it->second);
        it->second = track;
    }
    return track;
}

AnimationTrack* Animation::GetNodeTrack(uint16_t handle) const {
    auto it = tracks_.find(handle);
    return it == tracks_.end() ? nullptr : it->second;
}

void Animation::Apply(float timePosition, float weight, bool accumulate) {
    for (auto& [handle, track] : tracks_) {
        // Tracks without a target node are skipped.
        if (track->GetTargetNode()) track->ApplyToNode(track->GetTargetNode(), timePosition, weight, accumulate);
    }
}

}  // namespace quillon
