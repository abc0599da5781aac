/*
 * Parses a chunked stream straight into a skeletal animation. ImportAnimation checks the header
 * and version, then hands each top-level chunk to the reader for its id. There is no skipping by
 * chunk size, so a reader has to consume exactly its own data for the next chunk id to be found.
 * Any false return ends the import, and what was stored up to then stays in the animation, so the
 * caller should not use it after a failure.
 */
#include "engine/scene3d/AnimationSerializer.h"

#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

namespace {
// A keyframe time as the format carries it: through a 32-bit float.
uint32_t ThroughFloat(uint32_t t) {
    // A float has 24 significant bits, so times up to 16777216 pass unchanged and 16777217 becomes
    // 16777216. The largest times round up to 2^32, which no longer fits in uint32_t, so they are
    // held at 4294967040.
    const float f = static_cast<float>(t);
    return f < 4294967040.0f ? static_cast<uint32_t>(f) : 4294967040u;
}
}  // namespace

bool AnimationSerializer::ImportAnimation(DataStream& stream, SkeletalAnimation& animation) {
    if (stream.GetLength() == 0) return false;
    uint32_t id = 0;
    if (!ReadChunkId(stream, &id) || id != kHeaderChunk || !ReadVersion(stream)) return false;
    while (!stream.Eof()) {
        if (!ReadChunkId(stream, &id)) return false;
        bool ok = false;
        switch (id) {
            // This reader runs to the end of the stream, so keyed or offset tracks are dispatched
            // from here only when they come before the bone animation.
            case kBoneAnimationChunk: ok = ReadBoneAnimation(stream, animation); break;
            case kKeyedTracksChunk: ok = ReadKeyedTracks(stream, animation); break;
            case kOffsetTracksChunk: ok = ReadOffsetTracks(stream, animation); break;
            default: ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

bool AnimationSerializer::ReadBoneAnimation(DataStream& stream, SkeletalAnimation& animation) {
    std::string name, other;
    uint32_t length = 0, reserved = 0;
    if (!ReadString(stream, &name) || !ReadString(stream, &other) || !ReadU32(stream, &length) ||
        !ReadU32(stream, &reserved))
        return false;
    animation.length = length;
    while (!stream.Eof()) {
        uint32_t id = 0;
        if (!ReadChunkId(stream, &id)) return false;
        if (id == kBoneTrackChunk && !ReadBoneTrack(stream, animation)) return false;
    }
    return true;
}

bool AnimationSerializer::ReadBoneTrack(DataStream& stream, SkeletalAnimation& animation) {
    uint32_t handle = 0, count = 0;
    Quaternion rotation;
    Vector3 scale, translation;
    if (!ReadU32(stream, &handle) || !ReadQuaternion(stream, &rotation) || !ReadVector(stream, &scale) ||
        !ReadVector(stream, &translation) || !ReadU32(stream, &count))
        return false;
    // The track is made only after its whole fixed part has been read, so a stream that ends there
    // adds no track.
    BoneTrack* track = animation.CreateBoneTrack(handle);
    if (!track) return false;
    track->baseRotation = rotation;
    track->baseScale = scale;
    track->baseTranslation = translation;
    // Each of the announced sub-chunks has at least its 8-byte header.
    if (count > stream.Remaining() / 8) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!ReadChunkId(stream, &id)) return false;
        if (id != kKeyFrameChunk) continue;
        uint32_t time = 0;
        Quaternion r;
        Vector3 s, t;
        if (!ReadU32(stream, &time) || !ReadQuaternion(stream, &r) || !ReadVector(stream, &s) ||
            !ReadVector(stream, &t))
            return false;
        // Bone keyframes get the rounded time and a normalised rotation; ReadKeyedTracks stores
        // both as they are read.
        BoneKeyFrame* k = track->CreateKeyFrame(ThroughFloat(time));
        if (!k) return false;
        r.Normalise();
        k->rotation = r;
        k->scale = s;
        k->translation = t;
    }
    return true;
}

bool AnimationSerializer::ReadKeyedTracks(DataStream& stream, SkeletalAnimation& animation) {
    uint32_t tracks = 0;
    if (!ReadU32(stream, &tracks)) return false;
    // A track takes at least 12 bytes: id, keyframe count and value. Dividing the bytes left,
    // instead of multiplying the count, keeps a huge count from overflowing the test.
    if (tracks > stream.Remaining() / 12) return false;
    for (uint32_t i = 0; i < tracks; ++i) {
        uint32_t id = 0, count = 0, value = 0;
        if (!ReadU32(stream, &id) || !ReadU32(stream, &count) || !ReadU32(stream, &value)) return false;
        // A keyframe takes 52 bytes: 8 for the chunk header, 4 for the time, 16 for the rotation
        // and 12 each for scale and translation. With 260 bytes left, a count of 5 passes and 6 is
        // refused.
        if (count > stream.Remaining() / 52) return false;
        KeyedTrack* track = animation.CreateKeyedTrack(id);
        if (!track) return false;
        track->value = value;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t chunk = 0, time = 0;
            Quaternion r;
            Vector3 s, t;
            if (!ReadChunkId(stream, &chunk) || !ReadU32(stream, &time) || !ReadQuaternion(stream, &r) ||
                !ReadVector(stream, &s) || !ReadVector(stream, &t))
                return false;
            BoneKeyFrame* frame = track->CreateKeyFrame(time);
            frame->rotation = r;
            frame->scale = s;
            frame->translation = t;
        }
    }
    return true;
}

// ImportAnimation turns the final false into a failure of the whole file, even when the chunks
// before this one were read well.
bool AnimationSerializer::ReadOffsetTracks(DataStream& stream, SkeletalAnimation& animation) {
    uint32_t tracks = 0;
    if (!ReadU32(stream, &tracks)) return false;
    if (tracks > stream.Remaining() / 8) return false;
    for (uint32_t i = 0; i < tracks; ++i) {
        uint32_t id = 0, slots = 0;
        if (!ReadU32(stream, &id) || !ReadU32(stream, &slots)) return false;
        // A slot needs 12 bytes for its number, reserved word and count; each of its keyframes
        // below needs 16, a time and a three-float offset.
        if (slots > stream.Remaining() / 12) return false;
        OffsetTrack* track = animation.CreateOffsetTrack(id, slots);
        if (!track) return false;
        for (uint32_t s = 0; s < slots; ++s) {
            uint32_t slot = 0, reserved = 0, count = 0;
            if (!ReadU32(stream, &slot) || !ReadU32(stream, &reserved) || !ReadU32(stream, &count)) return false;
            if (count > stream.Remaining() / 16) return false;
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t time = 0;
                Vector3 offset;
                if (!ReadU32(stream, &time) || !ReadVector(stream, &offset)) return false;
                track->AddKeyFrame(slot, time)->offset = offset;
            }
        }
    }
    // Read whole, yet refused: no part of the engine plays offset tracks.
    return false;
}

}  // namespace quillon
