// One animation file: a track per bone with its keyframes (and the keyed and offset tracks the
// format also carries, kept but never played), its length, and how it poses a skeleton. The
// lookup picks whole keyframes by index; there is no interpolation between keyframes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class Skeleton;
class SkeletalAnimation;
class TransformNode;

struct BoneKeyFrame {
    virtual ~BoneKeyFrame() = default;
    uint32_t time = 0;
    Quaternion rotation = Quaternion::IDENTITY;
    Vector3 translation = Vector3::ZERO;
    Vector3 scale = Vector3::UNIT_SCALE;
};

struct OffsetKeyFrame {
    virtual ~OffsetKeyFrame() = default;
    uint32_t time = 0;
    Vector3 offset = Vector3::ZERO;
};

class SkeletalTrack {
public:
    SkeletalTrack(SkeletalAnimation* owner, uint32_t key) : owner_(owner), key_(key) {}
    virtual ~SkeletalTrack() = default;
    virtual BoneKeyFrame* CreateKeyFrame(uint32_t time);

    // The keyframe for time `t` in `mode` (0 loop, 1/2 once, 3 hold the last) and whether the
    // end was reached; null when the track has no keyframe for it.
    const BoneKeyFrame* FindKeyFrame(uint32_t t, uint32_t mode, bool* ended) const;
    // Once, from SkeletalAnimation::Prepare: keyframes combined with the base transform, and
    // the frame duration (at least 1 ms, so the lookup never divides by zero).
    void Bake();

    const std::vector<std::unique_ptr<BoneKeyFrame>>& GetKeyFrames() const { return keyFrames_; }
    uint32_t GetKey() const { return key_; }
    SkeletalAnimation* GetOwner() const { return owner_; }

    Quaternion baseRotation = Quaternion::IDENTITY;
    Vector3 baseTranslation = Vector3::ZERO;
    Vector3 baseScale = Vector3::UNIT_SCALE;
    uint32_t frameDuration = 1;
    uint32_t value = 0;

protected:
    SkeletalAnimation* owner_;
    uint32_t key_;
    std::vector<std::unique_ptr<BoneKeyFrame>> keyFrames_;
};

class BoneTrack : public SkeletalTrack {
public:
    using SkeletalTrack::SkeletalTrack;
    // Poses `bone` at time `t`; answers whether the track reached its end.
    bool Apply(TransformNode& bone, uint32_t t, float weight, uint32_t mode) const;
    // Poses `bone` with keyframe `index` (the last one when past the count), weighted.
    bool ApplyFrame(uint32_t index, TransformNode& bone, float weight) const;

private:
    void ApplyBase(TransformNode& bone, float weight) const;
};

class KeyedTrack : public SkeletalTrack {
public:
    using SkeletalTrack::SkeletalTrack;
};

class OffsetTrack : public SkeletalTrack {
public:
    OffsetTrack(SkeletalAnimation* owner, uint32_t key, uint32_t slotCount);
    // A keyframe appended to the track and to the slot's list (a slot outside 1..count keeps
    // only the track's entry).
    OffsetKeyFrame* AddKeyFrame(uint32_t slot, uint32_t time);
    uint32_t GetSlotCount() const { return slotCount_; }
    const std::map<uint32_t, std::vector<OffsetKeyFrame*>>& GetSlots() const { return slots_; }
    const std::vector<std::unique_ptr<OffsetKeyFrame>>& GetOffsetKeyFrames() const { return offsetFrames_; }

private:
    uint32_t slotCount_;
    std::map<uint32_t, std::vector<OffsetKeyFrame*>> slots_;
    std::vector<std::unique_ptr<OffsetKeyFrame>> offsetFrames_;
};

class SkeletalAnimation {
public:
    SkeletalAnimation() = default;
    SkeletalAnimation(const SkeletalAnimation&) = delete;
    SkeletalAnimation& operator=(const SkeletalAnimation&) = delete;

    // New tracks; an existing one under the same key stays in the map (the new one is then
    // kept aside, owned but not played).
    BoneTrack* CreateBoneTrack(uint32_t handle);
    KeyedTrack* CreateKeyedTrack(uint32_t id);
    OffsetTrack* CreateOffsetTrack(uint32_t id, uint32_t slotCount);
    void DeleteBoneTracks();

    // Once: bakes every bone track.
    void Prepare();
    // Poses `skeleton` at time `t`; true when every track was applied and reached its end.
    bool Apply(Skeleton& skeleton, uint32_t t, float weight, uint32_t mode) const;
    bool ApplyFrame(Skeleton& skeleton, float weight, uint32_t frameIndex) const;
    // The largest keyframe count of the bone tracks.
    uint32_t GetFrameCount() const;

    const std::map<uint32_t, std::unique_ptr<BoneTrack>>& GetBoneTracks() const { return boneTracks_; }
    const std::map<uint32_t, std::unique_ptr<KeyedTrack>>& GetKeyedTracks() const { return keyedTracks_; }
    const std::map<uint32_t, std::unique_ptr<OffsetTrack>>& GetOffsetTracks() const { return offsetTracks_; }

    uint32_t length = 0;
    bool prepared = false;

private:
    std::map<uint32_t, std::unique_ptr<BoneTrack>> boneTracks_;
    std::map<uint32_t, std::unique_ptr<KeyedTrack>> keyedTracks_;
    std::map<uint32_t, std::unique_ptr<OffsetTrack>> offsetTracks_;
    std::vector<std::unique_ptr<SkeletalTrack>> aside_;
};

}  // namespace quillon
