// The readers of the resource packs' 3D files that need no reader state: model files (materials
// and embedded textures), link tables and animation files. All offsets inside a model count from
// the model's first byte; every count, offset and length is checked against the bytes of the
// file, and anything out of range refuses the file (null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/scene3d/Model.h"

namespace platform::gfx {
class IDevice;
}

namespace quillon {

class PackFile;
class ResourceKey;
class SkeletalAnimation;

class ModelFile {
public:
    // A model from the bytes of a whole model file (an embedded model, a pack piece read whole).
    // Textures are made on `device`, or on the 3D side's device when null.
    static std::unique_ptr<Model> LoadFromBytes(const uint8_t* data, size_t size,
                                                platform::gfx::IDevice* device = nullptr);
    // A model at `offset` of an open pack file; `length` bounds it (0: up to the end of the file).
    // `flag` is the frame's model flag, carried for the callers that pass it.
    static std::unique_ptr<Model> Load(PackFile& file, uint32_t offset, uint32_t length = 0, uint8_t flag = 0);
    // The model of a pack entry, found through the source file manager (waiting without limit).
    static std::unique_ptr<Model> LoadResource(const ResourceKey& key);

    static std::unique_ptr<LinkTable> LoadLinkTableFromBytes(const uint8_t* data, size_t size);
    static std::unique_ptr<LinkTable> LoadLinkTable(PackFile& file, uint32_t offset, uint32_t length = 0);

    static std::unique_ptr<SkeletalAnimation> LoadAnimationFromBytes(const uint8_t* data, size_t size);
    static std::unique_ptr<SkeletalAnimation> LoadAnimation(uint32_t length, PackFile& file, uint32_t offset);
};

}  // namespace quillon
