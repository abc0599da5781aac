// A mesh of a particle template's mesh table, read in its plain form or its model form.
// The loader keeps the mesh's vertex, index and sub-mesh data; the particle drawing makes its
// device buffers from them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/Device.h"

namespace quillon {

class PackFile;
class Material;
class MeshController;

// The materials a model-form mesh takes from the model file embedded behind it, by material id,
// and the object that owns them (kept alive with the mesh).
struct ParticleMeshModel {
    std::shared_ptr<void> owner;
    std::map<uint32_t, Material*> materials;
};
// Reads the embedded model file's materials from its bytes; false when it cannot (the mesh then
// draws without materials). The model reader by default; tests may put another in its place.
using ParticleMeshModelReader = std::function<bool(const std::vector<uint8_t>& bytes, ParticleMeshModel& model)>;
ParticleMeshModelReader& ParticleMeshModelReaderHook();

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
    platform::gfx::Material material;    // plain form: the record's colours, alpha 1
    Material* modelMaterial = nullptr;   // model form: the model's material (id + 1)
};

class ParticleMesh {
public:
    ParticleMesh();
    ~ParticleMesh();  // frees the controller sets still kept
    ParticleMesh(const ParticleMesh&) = delete;
    ParticleMesh& operator=(const ParticleMesh&) = delete;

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
    std::unique_ptr<ParticleMeshModel> model;  // model form, when the model file was read
    uint32_t animationFlags = 0;               // bit 0 texture frames, bit 1 UV animation

    const ParticleSubMesh* FindSubMesh(uint32_t id) const;
    // The controller sets made for the mesh's particles (frame thread): kept until the particle
    // frees its set at its death, or until the mesh goes.
    MeshController* KeepControllerSet(std::unique_ptr<MeshController> set) const;
    void FreeControllerSet(MeshController* set) const;
    size_t ControllerSetCount() const { return controllerSets_.size(); }
    // Device objects, made on the frame thread at the first draw: the vertex and index buffers
    // (managed pool) and the plain form's sub-mesh textures. False when the buffers cannot be had.
    bool PrepareDeviceObjects(platform::gfx::IDevice* device) const;
    platform::gfx::IVertexBuffer* VertexBuffer() const { return device_.vb.get(); }
    platform::gfx::IIndexBuffer* IndexBuffer() const { return device_.ib.get(); }
    platform::gfx::ITexture* SubMeshTexture(uint32_t id) const;

private:
    bool ReadBuffers(PackFile* file, uint64_t& pos);
    struct DeviceObjects {
        platform::gfx::IDevice* device = nullptr;
        bool tried = false;
        platform::gfx::RefPtr<platform::gfx::IVertexBuffer> vb;
        platform::gfx::RefPtr<platform::gfx::IIndexBuffer> ib;
        std::map<uint32_t, platform::gfx::RefPtr<platform::gfx::ITexture>> textures;
    };
    mutable DeviceObjects device_;
    mutable std::map<MeshController*, std::unique_ptr<MeshController>> controllerSets_;
};

}  // namespace quillon
