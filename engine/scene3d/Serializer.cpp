/*
 * Decodes the basic fields of a chunk file from a DataStream, lowest byte first whatever the
 * host's byte order. Floats, vectors and quaternions all come down to ReadU32, and ReadString
 * takes its length from it too. Each reader answers false on short data, so callers chain the
 * calls with && and stop at the first failure.
 */
#include "engine/scene3d/Serializer.h"

#include <cstring>

namespace quillon {

bool Serializer::ReadVersion(DataStream& stream) {
    std::string text;
    return ReadString(stream, &text) && text == version_;
}

bool Serializer::ReadChunkId(DataStream& stream, uint32_t* id) {
    uint8_t header[8];
    if (!stream.Read(header, 8)) return false;
    *id = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
    return true;
}

bool Serializer::ReadString(DataStream& stream, std::string* out) {
    const size_t start = stream.Tell();
    uint32_t n = 0;
    if (!ReadU32(stream, &n)) return false;
    // The length word is already consumed here, so a length of 10 with 6 bytes left fails and the
    // cursor goes back before the length.
    if (n > stream.Remaining()) {
        stream.Seek(start);
        return false;
    }
    out->assign(reinterpret_cast<const char*>(stream.Data() + stream.Tell()), n);
    stream.Skip(n);
    return true;
}

bool Serializer::ReadU32(DataStream& stream, uint32_t* out) {
    uint8_t b[4];
    if (!stream.Read(b, 4)) return false;
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool Serializer::ReadI32(DataStream& stream, int32_t* out) {
    uint32_t v = 0;
    if (!ReadU32(stream, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool Serializer::ReadFloat(DataStream& stream, float* out) {
    uint32_t v = 0;
    if (!ReadU32(stream, &v)) return false;
    std::memcpy(out, &v, 4);
    return true;
}

bool Serializer::ReadVector(DataStream& stream, Vector3* out) {
    // Checked for all three floats at once; otherwise a short vector would consume x before
    // failing at y.
    if (stream.Remaining() < 12) return false;
    return ReadFloat(stream, &out->x) && ReadFloat(stream, &out->y) && ReadFloat(stream, &out->z);
}

bool Serializer::ReadQuaternion(DataStream& stream, Quaternion* out) {
    if (stream.Remaining() < 16) return false;
    return ReadFloat(stream, &out->w) && ReadFloat(stream, &out->x) && ReadFloat(stream, &out->y) &&
           ReadFloat(stream, &out->z);
}

}  // namespace quillon
