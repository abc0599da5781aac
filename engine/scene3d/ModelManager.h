// The engine-wide holder of the readers of the 3D files (meshes, animations, skeletons). While
// it lives, the resource groups read models, animations, link tables and meshes with them
// (load types 5 to 9).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene3d/AnimationSerializer.h"
#include "engine/scene3d/MeshSerializer.h"
#include "engine/scene3d/SkeletonSerializer.h"

namespace quillon {

class Mesh;
class PackFile;

class ModelManager {
public:
    ModelManager();
    ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    static ModelManager* Instance();

    // The mesh file at [offset, offset + length) of an open pack file; null when it does not import.
    std::unique_ptr<Mesh> LoadMesh(PackFile& file, uint32_t offset, uint32_t length);
    std::unique_ptr<Mesh> LoadMeshFromBytes(const uint8_t* data, size_t size);

    MeshImporter& GetMeshImporter() { return *meshImporter_; }
    AnimationSerializer& GetAnimationSerializer() { return *animationReader_; }
    SkeletonSerializer& GetSkeletonSerializer() { return *skeletonReader_; }

    // Registers (or, with false, removes) the resource groups' readers of load types 5 to 9.
    static void RegisterPieceReaders(bool on);

private:
    std::unique_ptr<MeshImporter> meshImporter_;
    std::unique_ptr<AnimationSerializer> animationReader_;
    std::unique_ptr<SkeletonSerializer> skeletonReader_;
};

}  // namespace quillon
