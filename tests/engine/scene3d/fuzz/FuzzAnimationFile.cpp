// Fuzz target of an animation file: loaded, prepared and applied to a two-bone skeleton in every
// play mode at a few times and frames.
#include <cstddef>
#include <cstdint>

#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "tests/engine/scene3d/fuzz/FuzzScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    auto animation = ModelFile::LoadAnimationFromBytes(data, size);
    if (!animation) return 0;
    auto skeleton = fuzz::TwoBones();
    animation->Prepare();
    for (uint32_t mode = 0; mode < 5; ++mode)
        for (uint32_t t : {0u, 1u, 999u, 4000000000u}) animation->Apply(*skeleton, t, 1.0f, mode);
    for (uint32_t f : {0u, 3u, 0xFFFFFFFFu}) animation->ApplyFrame(*skeleton, 0.5f, f);
    animation->GetFrameCount();
    skeleton->UpdateAll();
    return 0;
}
