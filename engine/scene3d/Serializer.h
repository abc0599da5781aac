// The base of the chunk-file readers (skeleton, animation and mesh files): a chunk is an 8-byte
// header (id, a length the readers do not use) followed by its body; strings are a 32-bit length
// and that many bytes; quaternions are stored w, x, y, z. These files arrive by update, so every
// read is checked: a field whose bytes are not all in the data fails the read (the cursor stays).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/DataStream.h"

namespace quillon {

class Serializer {
public:
    explicit Serializer(std::string version = "1.0") : version_(std::move(version)) {}
    virtual ~Serializer() = default;

    // Reads a string and compares it with the accepted version text.
    virtual bool ReadVersion(DataStream& stream);
    // Reads the 8-byte chunk header; its length word is skipped.
    virtual bool ReadChunkId(DataStream& stream, uint32_t* id);

    const std::string& GetVersion() const { return version_; }

    static bool ReadString(DataStream& stream, std::string* out);
    static bool ReadU32(DataStream& stream, uint32_t* out);
    static bool ReadI32(DataStream& stream, int32_t* out);
    static bool ReadFloat(DataStream& stream, float* out);
    static bool ReadVector(DataStream& stream, Vector3* out);
    static bool ReadQuaternion(DataStream& stream, Quaternion* out);

protected:
    std::string version_;
};

}  // namespace quillon
