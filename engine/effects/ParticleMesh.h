// A mesh of a particle template's mesh table, read in its plain form or its model form.
// The loader keeps the mesh's vertex, index and sub-mesh data; the particle drawing makes its
// device buffers from them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace quillon {

class PackFile;

struct ParticleSubMesh {
    uint32_t id = 0;
    uint32_t vertexCount = 0;
    uint32_t startIndex = 0;
    uint32_t endIndex = 0;
    float ambient[3] = {};
    float diffuse[3] = {};
    uint8_t specularOn = 0;
    float specular[3] = {};
    int32_t specularPower = 0;
    uint32_t value57 = 0;
    std::vector<uint8_t> textureBytes;  // an image file, plain form only
};

class ParticleMesh {
public:
    // Plain form at a 1-based file offset; null when the offset or the flag is 0 or the data
    // do not lie in the file.
    static ParticleMesh* ReadFromFile(PackFile* file, uint32_t offset, uint32_t flag);
    // Model form: when offset and flag are non-zero and the u32 at the offset is 1.
    static ParticleMesh* ReadReference(uint32_t flag, uint32_t offset, PackFile* file);

    uint32_t vertexFormat = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertexData;
    uint32_t indexCount = 0;
    std::vector<uint16_t> indices;
    uint32_t subMeshCount = 0;
    std::map<uint32_t, ParticleSubMesh> subMeshes;
    uint32_t modelOffset = 0;  // model form: 1-based position of the embedded model file

private:
    bool ReadBuffers(PackFile* file, uint64_t& pos);
};

}  // namespace quillon
