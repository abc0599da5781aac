/*
 * Reads particle meshes from a pack file in a plain or a model layout and turns them into device
 * buffers on demand. Both readers share one routine for the vertex and index blocks and pass a
 * running position along, so fields must be read in file order. The plain layout carries colours
 * and image bytes in its sub-mesh records, while the model layout takes materials from a model
 * file embedded behind it. The CPU copies stay in the mesh, and buffers and textures are built
 * from them and cached per device.
 */
#include "engine/effects/ParticleMesh.h"

#include "engine/core/resources/ByteReader.h"
#include "engine/core/resources/PackFile.h"
#include "engine/effects/MeshController.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/TextureUnit.h"
#include "platform/gfx/TextureLoader.h"

#include <cstring>

namespace quillon {

namespace {
// The position moves only after a successful read, so a chain of calls joined by || stops at the
// first field that lies outside the file.
bool ReadU32(PackFile* f, uint64_t& pos, uint32_t& v) {
    uint8_t b[4];
    if (!f->ReadAt(pos, b, 4)) return false;
    v = ByteReader(b, 4).U32(0);
    pos += 4;
    return true;
}
// Bit 0 when the material's first unit has more than one frame texture, bit 1 when it carries a
// UV animation.
uint32_t ModelAnimationFlags(const Material* m) {
    // A unit with three frames and no UV animation gives 1, one with both gives 3, and a material
    // without a unit gives 0.
    const TextureUnit* u = FirstTextureUnit(m);
    if (!u) return 0;
    return (u->frames.size() > 1 ? 1u : 0u) | (u->textureEffect.uvKind != 0 ? 2u : 0u);
}
}  // namespace

namespace gfx = platform::gfx;

// Constructor and destructor are defined here because the header only forward-declares
// MeshController, and destroying the kept sets needs the full type.
ParticleMesh::ParticleMesh() = default;
ParticleMesh::~ParticleMesh() = default;

// The raw pointer is taken before the move because it serves as both map key and return value. A
// null set is not stored and comes back as null.
MeshController* ParticleMesh::KeepControllerSet(std::unique_ptr<MeshController> set) const {
    MeshController* raw = set.get();
    if (raw) controllerSets_.emplace(raw, std::move(set));
    return raw;
}

// Erasing the entry destroys the set, so the caller's pointer is dead afterwards. A pointer that
// is not in the map changes nothing.
void ParticleMesh::FreeControllerSet(MeshController* set) const { controllerSets_.erase(set); }

// On success the position stands just past the sub-mesh count, where both callers go on reading
// their own sub-mesh data.
bool ParticleMesh::ReadBuffers(PackFile* file, uint64_t& pos) {
    uint32_t l1 = 0, l2 = 0;
    if (!ReadU32(file, pos, vertexFormat) || !ReadU32(file, pos, vertexCount) || !ReadU32(file, pos, l1)) return false;
    if (!file->ReadAt(pos, l1, vertexData)) return false;
    pos += l1;
    if (!ReadU32(file, pos, indexCount) || !ReadU32(file, pos, l2)) return false;
    std::vector<uint8_t> raw;
    if (!file->ReadAt(pos, l2, raw)) return false;
    pos += l2;
    // Index width follows from the sizes: 150 indices in 600 bytes are 32-bit, 150 in 300 bytes
    // are 16-bit.
    ByteReader r(raw.data(), raw.size());
    // An index count of 0 holds no indices (the ratio of the sizes is not taken).
    bool wide = indexCount != 0 && l2 / indexCount == 4;
    if (indexCount == 0) {
        indices.clear();
    } else if (wide) {
        indices.resize(indexCount);
        // Indices are kept as 16 bits because the device buffer is made as Index16, so only values
        // below 65536 come through unchanged.
        for (uint32_t i = 0; i < indexCount; ++i) indices[i] = static_cast<uint16_t>(r.U32(i * 4));
    } else {
        indices.resize(l2 / 2);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = r.U16(i * 2);
    }
    return ReadU32(file, pos, subMeshCount);
}

// The caller owns the returned mesh. Until the release at the end the unique_ptr holds it, so each
// early return frees what was read so far.
ParticleMesh* ParticleMesh::ReadFromFile(PackFile* file, uint32_t offset, uint32_t flag) {
    if (!file || offset == 0 || flag == 0) return nullptr;
    auto mesh = std::make_unique<ParticleMesh>();
    uint64_t pos = offset - 1;
    if (!mesh->ReadBuffers(file, pos)) return nullptr;
    for (uint32_t s = 0; s < mesh->subMeshCount; ++s) {
        // The record is packed: the single byte at 40 pushes the specular floats to 41, 45 and 49,
        // hence the reads by byte offset instead of a struct copy.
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
        sm.material.diffuse = {sm.diffuse[0], sm.diffuse[1], sm.diffuse[2], 1.0f};
        sm.material.ambient = {sm.ambient[0], sm.ambient[1], sm.ambient[2], 1.0f};
        sm.material.specular = {sm.specular[0], sm.specular[1], sm.specular[2], 1.0f};
        sm.material.emissive = {0, 0, 0, 0};
        sm.material.power = static_cast<float>(sm.specularPower);
        // A length of 0 means no image follows. Otherwise the position must skip the image bytes,
        // as the next record starts right after them.
        uint32_t t = r.U32(61);
        if (t > 0) {
            if (!file->ReadAt(pos, t, sm.textureBytes)) return nullptr;
            pos += t;
        }
        // A repeated id replaces the earlier record, while subMeshCount still counts both.
        mesh->subMeshes[sm.id] = std::move(sm);
    }
    return mesh.release();
}

ParticleMesh* ParticleMesh::ReadReference(uint32_t flag, uint32_t offset, PackFile* file) {
    if (!file || offset == 0 || flag == 0) return nullptr;
    // The record offsets and the model offset count from this zero-based start. With offset 101
    // and model 400, the model begins at byte 500 and modelOffset holds 501.
    uint64_t e = offset - 1;
    uint64_t pos = e;
    uint32_t kind = 0, unused = 0, model = 0;
    if (!ReadU32(file, pos, kind) || kind != 1) return nullptr;
    auto mesh = std::make_unique<ParticleMesh>();
    if (!ReadU32(file, pos, unused) || !ReadU32(file, pos, unused) || !ReadU32(file, pos, model)) return nullptr;
    mesh->modelOffset = offset + model;
    if (!mesh->ReadBuffers(file, pos)) return nullptr;
    // Each table entry takes 8 bytes, so a count the file could not hold is refused before the
    // loop. The 64-bit product matters: 0x20000000 times 8 would wrap to 0 in 32 bits.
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
    // The embedded model file runs from its offset to the end of the file.
    const uint64_t modelStart = e + model;
    std::vector<uint8_t> bytes;
    ParticleMeshModel m;
    ParticleMeshModelReader& reader = ParticleMeshModelReaderHook();
    // Failing to read the model is not an error, and the mesh is returned without materials. The
    // size test comes first so that the subtraction cannot wrap.
    if (reader && modelStart < file->Size() && file->ReadAt(modelStart, file->Size() - modelStart, bytes) &&
        reader(bytes, m)) {
        mesh->model = std::make_unique<ParticleMeshModel>(std::move(m));
        for (auto& [id, sm] : mesh->subMeshes) {
            // Material ids run one ahead of sub-mesh ids, so sub-mesh 0 looks for material 1.
            auto it = mesh->model->materials.find(id + 1);
            sm.modelMaterial = it == mesh->model->materials.end() ? nullptr : it->second;
            mesh->animationFlags |= ModelAnimationFlags(sm.modelMaterial);
        }
    }
    return mesh.release();
}

const ParticleSubMesh* ParticleMesh::FindSubMesh(uint32_t id) const {
    auto it = subMeshes.find(id);
    return it == subMeshes.end() ? nullptr : &it->second;
}

gfx::ITexture* ParticleMesh::SubMeshTexture(uint32_t id) const {
    auto it = device_.textures.find(id);
    return it == device_.textures.end() ? nullptr : it->second.get();
}

bool ParticleMesh::PrepareDeviceObjects(gfx::IDevice* d) const {
    if (!d) return false;
    // A failed attempt is remembered too, so a mesh that cannot get its buffers is not retried at
    // each draw. A different device drops everything and starts again.
    if (device_.device == d && device_.tried) return device_.vb && device_.ib;
    device_ = DeviceObjects{};
    device_.device = d;
    device_.tried = true;
    void* data = nullptr;
    if (vertexData.empty() || indices.empty()) return false;
    if (gfx::Failed(d->CreateVertexBuffer(static_cast<uint32_t>(vertexData.size()), 0, 0, gfx::Pool::Managed,
                                          device_.vb.put())) ||
        gfx::Failed(device_.vb->Lock(0, 0, &data, 0))) {
        device_.vb.reset();
        return false;
    }
    std::memcpy(data, vertexData.data(), vertexData.size());
    device_.vb->Unlock();
    const auto ibBytes = static_cast<uint32_t>(indices.size() * 2);
    if (gfx::Failed(d->CreateIndexBuffer(ibBytes, 0, gfx::Format::Index16, gfx::Pool::Managed, device_.ib.put())) ||
        gfx::Failed(device_.ib->Lock(0, 0, &data, 0))) {
        device_.ib.reset();
        return false;
    }
    std::memcpy(data, indices.data(), ibBytes);
    device_.ib->Unlock();
    // An image that fails to load leaves only its own sub-mesh without a texture; the mesh still
    // counts as ready.
    for (const auto& [id, sm] : subMeshes) {
        if (sm.textureBytes.empty()) continue;
        gfx::ITexture* t = nullptr;
        if (gfx::Succeeded(gfx::CreateTextureFromFileInMemoryEx(
                d, sm.textureBytes.data(), sm.textureBytes.size(), 0, 0, 1, 0, gfx::Format::Unknown,
                gfx::Pool::Managed, gfx::ImageFilter::Linear, gfx::ImageFilter::None, 0, nullptr, &t)))
            device_.textures[id] = gfx::RefPtr<gfx::ITexture>(t);
    }
    return true;
}

ParticleMeshModelReader& ParticleMeshModelReaderHook() {
    // The embedded model file goes through the model reader; the mesh keeps the model (and so its
    // materials and textures) alive.
    static ParticleMeshModelReader reader = [](const std::vector<uint8_t>& bytes, ParticleMeshModel& out) {
        std::shared_ptr<Model> model = ModelFile::LoadFromBytes(bytes.data(), bytes.size());
        if (!model) return false;
        // The material map is copied before the model pointer is moved away, since that pointer is
        // null after the move.
        out.materials = model->materials;
        out.owner = std::move(model);
        return true;
    };
    return reader;
}

}  // namespace quillon
