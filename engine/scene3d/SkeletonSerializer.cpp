/*
 * Reads a skeleton from the start of a stream: header chunk and version once, then bone chunks
 * until the stream ends. Bones go straight into the skeleton as they are read, so a failed import
 * keeps those made before the failure.
 */
#include "engine/scene3d/SkeletonSerializer.h"

#include "engine/scene3d/Skeleton.h"

namespace quillon {

bool SkeletonSerializer::ImportSkeleton(Skeleton& skeleton, DataStream& stream) {
    if (stream.GetLength() == 0) return false;
    stream.Seek(0);
    uint32_t id = 0;
    if (!ReadChunkId(stream, &id) || id != kHeaderChunk || !ReadVersion(stream)) {
        skeleton.loaded = false;
        return false;
    }
    bool ok = true;
    // With nothing after the version the loop does not run, and a skeleton without bones counts as
    // loaded.
    while (!stream.Eof()) {
        if (!ReadChunkId(stream, &id) || id != kBoneChunk || !ReadBone(skeleton, stream)) {
            ok = false;
            break;
        }
    }
    skeleton.loaded = ok;
    return ok;
}

bool SkeletonSerializer::ReadBone(Skeleton& skeleton, DataStream& stream) {
    std::string name;
    uint32_t handle = 0;
    if (!ReadString(stream, &name) || !ReadU32(stream, &handle)) return false;
    Quaternion orientation;
    Vector3 scale, position;
    int32_t parent = -1;
    if (!ReadQuaternion(stream, &orientation) || !ReadVector(stream, &scale) || !ReadVector(stream, &position) ||
        !ReadI32(stream, &parent))
        return false;
    TransformNode* bone = skeleton.CreateBone(name, handle);
    if (!bone) return false;
    bone->SetOrientation(orientation);
    bone->SetScale(scale);
    bone->SetPosition(position);
    // The parent is recorded by handle alone; no node is linked to another here.
    bone->parentHandle = parent;
    return true;
}

}  // namespace quillon
