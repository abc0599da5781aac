// Reads a skeleton file (chunk 0x01010000, version "1.0", then bone chunks 0x01020000) into a
// skeleton. A bone chunk cut short, a duplicate bone name or an unknown chunk fails the import.
#pragma once

#include "engine/scene3d/Serializer.h"

namespace quillon {

class Skeleton;

class SkeletonSerializer : public Serializer {
public:
    static constexpr uint32_t kHeaderChunk = 0x01010000;
    static constexpr uint32_t kBoneChunk = 0x01020000;

    SkeletonSerializer() : Serializer("1.0") {}
    // Sets the skeleton's loaded flag to the outcome (a stream without data leaves it as it was).
    bool ImportSkeleton(Skeleton& skeleton, DataStream& stream);

private:
    bool ReadBone(Skeleton& skeleton, DataStream& stream);
};

}  // namespace quillon
