/*
 * Holds the tracks of an animation and lays their keyframes onto a skeleton's bones. Tracks are
 * created and filled first, then Prepare bakes the base transforms into the bone tracks, and after
 * that Apply poses by time or ApplyFrame by frame index. Posing adds to the transform a bone
 * already has, so the bones must be put back to rest before each new pose, as Skeleton::Advance
 * does.
 */
#include "engine/scene3d/SkeletalAnimation.h"

#include <algorithm>

#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

namespace {
Vector3 Times(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Keyframe index for time `t` at `duration` ms per frame, the last one when past the count.
size_t IndexAt(uint32_t t, uint32_t duration, size_t count) {
    // With 100 ms per frame, time 250 gives 2.5 and so index 2; with only two keyframes it becomes
    // 1, the last. The count must not be 0, since count - 1 would wrap.
    const float f = static_cast<float>(t) / static_cast<float>(duration ? duration : 1);
    if (!(f < static_cast<float>(count))) return count - 1;
    return static_cast<size_t>(f);
}
}  // namespace

BoneKeyFrame* SkeletalTrack::CreateKeyFrame(uint32_t time) {
    keyFrames_.push_back(std::make_unique<BoneKeyFrame>());
    keyFrames_.back()->time = time;
    return keyFrames_.back().get();
}

const BoneKeyFrame* SkeletalTrack::FindKeyFrame(uint32_t t, uint32_t mode, bool* ended) const {
    *ended = false;
    const uint32_t length = owner_ ? owner_->length : 0;
    if (keyFrames_.empty()) {
        *ended = length != 0 && (mode == 3 || ((mode == 1 || mode == 2) && (t == 0 || t > length)));
        return nullptr;
    }
    // Without a length there is no end to reach: the first keyframe is used and ended stays false.
    if (length == 0) return keyFrames_.front().get();
    switch (mode) {
        case 0:
            // Looping wraps the time, so 2300 in a length of 1000 looks up 300. This mode does not
            // report an end.
            return keyFrames_[IndexAt(t % length, frameDuration, keyFrames_.size())].get();
        case 1:
        case 2:
            // Time 0 and times past the length fall through to the last keyframe and count as
            // ended.
            if (t > 0 && t <= length) return keyFrames_[IndexAt(t, frameDuration, keyFrames_.size())].get();
            [[fallthrough]];
        case 3:
            *ended = true;
            return keyFrames_.back().get();
        default:
            return nullptr;
    }
}

// Running this twice would apply the base transform twice; the prepared flag in
// SkeletalAnimation::Prepare prevents that.
void SkeletalTrack::Bake() {
    for (auto& k : keyFrames_) {
        k->scale = Times(k->scale, baseScale);
        k->rotation = baseRotation * k->rotation;
        k->translation = k->translation + baseTranslation;
    }
    if (keyFrames_.empty()) {
        frameDuration = 1;
        return;
    }
    // Keyframes are taken as evenly spaced, and only the last one's time counts: 10 keyframes
    // ending at 900 give 90 ms each. Time 900 itself then yields index 10, which IndexAt brings
    // back to 9.
    const float d = static_cast<float>(keyFrames_.back()->time) / static_cast<float>(keyFrames_.size());
    // A last keyframe at time 0 (or sooner than the count) would give 0 ms per frame.
    frameDuration = d >= 1.0f ? static_cast<uint32_t>(d) : 1u;
}

// Stands in for a keyframe on a track that has none to bake the base into. The weight scales the
// translation only; rotation and scale are applied in full.
void BoneTrack::ApplyBase(TransformNode& bone, float weight) const {
    bone.SetPosition(bone.GetPosition() + baseTranslation * weight);
    bone.SetOrientation(bone.GetOrientation() * baseRotation);
    bone.SetScale(Times(bone.GetScale(), baseScale));
}

bool BoneTrack::Apply(TransformNode& bone, uint32_t t, float weight, uint32_t mode) const {
    if (keyFrames_.empty()) {
        ApplyBase(bone, weight);
        // Counts as ended, otherwise one track without keyframes would keep
        // SkeletalAnimation::Apply from ever answering true.
        return true;
    }
    bool ended = false;
    const BoneKeyFrame* k = FindKeyFrame(t, mode, &ended);
    // A mode that finds no keyframe leaves the bone at rest.
    if (!k) return false;
    bone.SetPosition(bone.GetPosition() + k->translation * weight);
    bone.SetOrientation(bone.GetOrientation() * k->rotation);
    bone.SetScale(Times(bone.GetScale(), k->scale));
    return ended;
}

bool BoneTrack::ApplyFrame(uint32_t index, TransformNode& bone, float weight) const {
    if (keyFrames_.empty()) {
        ApplyBase(bone, weight);
        return true;
    }
    const BoneKeyFrame& k = *keyFrames_[index < keyFrames_.size() ? index : keyFrames_.size() - 1];
    bone.SetPosition(bone.GetPosition() + k.translation * weight);
    // Unlike Apply, this weights the rotation too: weight 0.5 turns a 90 degree keyframe into 45
    // degrees. The scale is still applied in full.
    bone.SetOrientation(bone.GetOrientation() * Quaternion::Slerp(weight, Quaternion::IDENTITY, k.rotation, false));
    bone.SetScale(Times(bone.GetScale(), k.scale));
    return true;
}

OffsetTrack::OffsetTrack(SkeletalAnimation* owner, uint32_t key, uint32_t slotCount)
    : SkeletalTrack(owner, key), slotCount_(slotCount) {
    // Creates an empty list for each slot, because AddKeyFrame looks slots up and does not create
    // them.
    for (uint32_t s = 1; s <= slotCount; ++s) slots_[s];
}

OffsetKeyFrame* OffsetTrack::AddKeyFrame(uint32_t slot, uint32_t time) {
    offsetFrames_.push_back(std::make_unique<OffsetKeyFrame>());
    OffsetKeyFrame* k = offsetFrames_.back().get();
    k->time = time;
    auto it = slots_.find(slot);
    // The slot lists borrow the pointer; it stays valid while offsetFrames_ grows, since the
    // vector moves only the unique_ptrs.
    if (it != slots_.end()) it->second.push_back(k);
    return k;
}

BoneTrack* SkeletalAnimation::CreateBoneTrack(uint32_t handle) {
    auto track = std::make_unique<BoneTrack>(this, handle);
    BoneTrack* raw = track.get();
    if (!boneTracks_.count(handle))
        boneTracks_[handle] = std::move(track);
    else
        aside_.push_back(std::move(track));
    // The pointer is valid in both cases, so a loader can go on filling a duplicate track, which
    // Prepare and the Apply methods do not visit.
    return raw;
}

KeyedTrack* SkeletalAnimation::CreateKeyedTrack(uint32_t id) {
    auto track = std::make_unique<KeyedTrack>(this, id);
    KeyedTrack* raw = track.get();
    if (!keyedTracks_.count(id))
        keyedTracks_[id] = std::move(track);
    else
        aside_.push_back(std::move(track));
    return raw;
}

OffsetTrack* SkeletalAnimation::CreateOffsetTrack(uint32_t id, uint32_t slotCount) {
    auto track = std::make_unique<OffsetTrack>(this, id, slotCount);
    OffsetTrack* raw = track.get();
    if (!offsetTracks_.count(id))
        offsetTracks_[id] = std::move(track);
    else
        aside_.push_back(std::move(track));
    return raw;
}

void SkeletalAnimation::DeleteBoneTracks() { boneTracks_.clear(); }

// Bone tracks created after the first call are not baked, so all of them must be filled before it.
void SkeletalAnimation::Prepare() {
    if (prepared) return;
    for (auto& [handle, track] : boneTracks_) track->Bake();
    prepared = true;
}

bool SkeletalAnimation::Apply(Skeleton& skeleton, uint32_t t, float weight, uint32_t mode) const {
    bool result = true;
    for (const auto& [handle, track] : boneTracks_) {
        // The low 16 bits of the handle are an index into the skeleton's bone list, not a bone
        // handle: 0x00010003 means the bone at index 3.
        TransformNode* bone = skeleton.GetBone(handle & 0xFFFFu);
        if (!bone || !track) {
            // A missing bone makes the answer false, yet the remaining tracks still pose theirs.
            result = false;
            continue;
        }
        if (!track->Apply(*bone, t, weight, mode)) result = false;
    }
    return result;
}

bool SkeletalAnimation::ApplyFrame(Skeleton& skeleton, float weight, uint32_t frameIndex) const {
    bool result = true;
    for (const auto& [handle, track] : boneTracks_) {
        TransformNode* bone = skeleton.GetBone(handle & 0xFFFFu);
        result = bone && track ? track->ApplyFrame(frameIndex, *bone, weight) : false;
    }
    return result;
}

uint32_t SkeletalAnimation::GetFrameCount() const {
    size_t n = 0;
    for (const auto& [handle, track] : boneTracks_) n = std::max(n, track->GetKeyFrames().size());
    return static_cast<uint32_t>(n);
}

}  // namespace quillon
