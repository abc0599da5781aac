// Fuzz target of a skeleton file: imported, its hierarchy built, derived and flagged.
#include <cstddef>
#include <cstdint>

#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/SkeletonSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    DataStream stream(data, size);
    Skeleton skeleton;
    SkeletonSerializer().ImportSkeleton(skeleton, stream);
    skeleton.BuildHierarchy();
    skeleton.SetInheritAll(true);
    skeleton.UpdateAll();
    for (TransformNode* bone : skeleton.GetBones()) bone->GetWorldMatrix();
    return 0;
}
