#include "engine/effects/ParticleMesh.h"

#include "engine/core/resources/ByteReader.h"
#include "engine/core/resources/PackFile.h"

namespace quillon {

namespace {
bool ReadU32(PackFile* f, uint64_t& pos, uint32_t& v) {
    uint8_t b[4];
    if (!f->ReadAt(pos, b, 4)) return false;
    v = ByteReader(b, 4).U32(0);
    pos += 4;
    return true;
}
}  // namespace

bool ParticleMesh::ReadBuffers(PackFile* file, uint64_t& pos) {
    uint32_t l1 = 0, l2 = 0;
    if (!ReadU32(file, pos, vertexFormat) || !ReadU32(file, pos, vertexCount) || !ReadU32(file, pos, l1)) return false;
    if (!file->ReadAt(pos, l1, vertexData)) return false;
    pos += l1;
    if (!ReadU32(file, pos, indexCount) || !ReadU32(file, pos, l2)) return false;
    std::vector<uint8_t> raw;
    if (!file->ReadAt(pos, l2, raw)) return false;
    pos += l2;
    ByteReader r(raw.data(), raw.size());
    bool wide = indexCount != 0 && l2 / indexCount == 4;
    if (wide) {
        indices.resize(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i) indices[i] = static_cast<uint16_t>(r.U32(i * 4));
    } else {
        indices.resize(l2 / 2);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = r.U16(i * 2);
    }
    return ReadU32(file, pos, subMeshCount);
}

ParticleMesh* ParticleMesh::ReadFromFile(PackFile* file, uint32_t offset, uint32_t flag) {
    if (!file || offset == 0 || flag == 0) return nullptr;
    auto mesh = std::make_unique<ParticleMesh>();
    uint64_t pos = offset - 1;
    if (!mesh->ReadBuffers(file, pos)) return nullptr;
    for (uint32_t s = 0; s < mesh->subMeshCount; ++s) {
        uint8_t rec[65];
        if (!file->ReadAt(pos, rec, 65)) return nullptr;
        pos += 65;
        ByteReader r(rec, 65);
        ParticleSubMesh sm;
        sm.id = r.U32(0);
        sm.vertexCount = r.U32(4);
        sm.startIndex = r.U32(8);
        sm.endIndex = r.U32(12);
        for (int c = 0; c < 3; ++c) {
            sm.ambient[c] = r.F32(16 + c * 4);
            sm.diffuse[c] = r.F32(28 + c * 4);
            sm.specular[c] = r.F32(41 + c * 4);
        }
        sm.specularOn = r.U8(40);
        sm.specularPower = r.I32(53);
        sm.value57 = r.U32(57);
        uint32_t t = r.U32(61);
        if (t > 0) {
            if (!file->ReadAt(pos, t, sm.textureBytes)) return nullptr;
            pos += t;
        }
        mesh->subMeshes[sm.id] = std::move(sm);
    }
    return mesh.release();
}

ParticleMesh* ParticleMesh::ReadReference(uint32_t flag, uint32_t offset, PackFile* file) {
    if (!file || offset == 0 || flag == 0) return nullptr;
    uint64_t e = offset - 1;
    uint64_t pos = e;
    uint32_t kind = 0, unused = 0, model = 0;
    if (!ReadU32(file, pos, kind) || kind != 1) return nullptr;
    auto mesh = std::make_unique<ParticleMesh>();
    if (!ReadU32(file, pos, unused) || !ReadU32(file, pos, unused) || !ReadU32(file, pos, model)) return nullptr;
    mesh->modelOffset = offset + model;
    if (!mesh->ReadBuffers(file, pos)) return nullptr;
    if (static_cast<uint64_t>(mesh->subMeshCount) * 8 > file->Size()) return nullptr;
    std::vector<uint32_t> offsets;
    for (uint32_t s = 0; s < mesh->subMeshCount; ++s) {
        uint32_t o = 0;
        if (!ReadU32(file, pos, unused) || !ReadU32(file, pos, o)) return nullptr;
        offsets.push_back(o);
    }
    for (uint32_t o : offsets) {
        uint8_t rec[16];
        if (!file->ReadAt(e + o, rec, 16)) return nullptr;
        ByteReader r(rec, 16);
        ParticleSubMesh sm;
        sm.id = r.U32(0);
        sm.vertexCount = r.U32(4);
        sm.startIndex = r.U32(8);
        sm.endIndex = r.U32(12);
        mesh->subMeshes[sm.id] = std::move(sm);
    }
    return mesh.release();
}

}  // namespace quillon
