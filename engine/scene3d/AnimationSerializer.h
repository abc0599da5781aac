// Reads an animation file (chunk 0x02010000, version "1.0") into a skeletal animation: the bone
// animation chunk 0x02020000 with its bone tracks 0x02020100 and keyframes 0x02020200 (it runs to
// the end of the data), keyed tracks 0x02030000 and offset tracks 0x02040000. Offset tracks are
// read but reject the file: nothing plays them. Every count is bounded by the bytes left.
#pragma once

#include "engine/scene3d/Serializer.h"

namespace quillon {

class SkeletalAnimation;

class AnimationSerializer : public Serializer {
public:
    static constexpr uint32_t kHeaderChunk = 0x02010000;
    static constexpr uint32_t kBoneAnimationChunk = 0x02020000;
    static constexpr uint32_t kBoneTrackChunk = 0x02020100;
    static constexpr uint32_t kKeyFrameChunk = 0x02020200;
    static constexpr uint32_t kKeyedTracksChunk = 0x02030000;
    static constexpr uint32_t kOffsetTracksChunk = 0x02040000;

    AnimationSerializer() : Serializer("1.0") {}
    bool ImportAnimation(DataStream& stream, SkeletalAnimation& animation);

private:
    bool ReadBoneAnimation(DataStream& stream, SkeletalAnimation& animation);
    bool ReadBoneTrack(DataStream& stream, SkeletalAnimation& animation);
    bool ReadKeyedTracks(DataStream& stream, SkeletalAnimation& animation);
    bool ReadOffsetTracks(DataStream& stream, SkeletalAnimation& animation);
};

}  // namespace quillon
