/*
 * Publishes the current manager of the 3D file readers and hooks static read and destroy functions
 * into the resource groups. Each read function releases its object as a void pointer, so ownership
 * leaves this code until the destroy function of the same load type gets it back. Models,
 * animations and link tables load without a manager; meshes go through the importer that the
 * current one holds.
 */
#include "engine/scene3d/ModelManager.h"

#include "engine/core/resources/PackFile.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/SkeletalAnimation.h"

namespace quillon {

namespace {
ModelManager* g_models = nullptr;

// Load types 5 and 6: a model; 7: an animation; 8: a link table; 9: a mesh.
void* ReadModel(PackFile* file, uint32_t offset, uint32_t length, uint8_t flag) {
    return file ? ModelFile::Load(*file, offset, length, flag).release() : nullptr;
}
// The cast must name the very type the paired read function released, since the void pointer no
// longer carries it.
void DestroyModel(void* object) { delete static_cast<Model*>(object); }
void* ReadAnimation(PackFile* file, uint32_t offset, uint32_t length, uint8_t) {
    return file ? ModelFile::LoadAnimation(length, *file, offset).release() : nullptr;
}
void DestroyAnimation(void* object) { delete static_cast<SkeletalAnimation*>(object); }
void* ReadLinkTable(PackFile* file, uint32_t offset, uint32_t length, uint8_t) {
    return file ? ModelFile::LoadLinkTable(*file, offset, length).release() : nullptr;
}
void DestroyLinkTable(void* object) { delete static_cast<LinkTable*>(object); }
void* ReadMesh(PackFile* file, uint32_t offset, uint32_t length, uint8_t) {
    ModelManager* models = ModelManager::Instance();
    return file && models ? models->LoadMesh(*file, offset, length).release() : nullptr;
}
void DestroyMesh(void* object) { delete static_cast<Mesh*>(object); }
}  // namespace

ModelManager* ModelManager::Instance() { return g_models; }

ModelManager::ModelManager()
    : meshImporter_(std::make_unique<MeshImporter>()),
      animationReader_(std::make_unique<AnimationSerializer>()),
      skeletonReader_(std::make_unique<SkeletonSerializer>()) {
    g_models = this;
    // Comes last: the importer exists and g_models is set by now, so ReadMesh can serve a request
    // as soon as it is registered.
    RegisterPieceReaders(true);
}

// The readers stay registered: entries loaded while the manager lived are still freed through
// them, and a mesh asked for without a manager is simply not read.
ModelManager::~ModelManager() {
    // A manager that dies after a newer one took over must leave the newer one's pointer in place.
    if (g_models == this) g_models = nullptr;
}

void ModelManager::RegisterPieceReaders(bool on) {
    const PieceReader none;
    ResourceGroup::SetPieceReader(5, on ? PieceReader{ReadModel, DestroyModel} : none);
    ResourceGroup::SetPieceReader(6, on ? PieceReader{ReadModel, DestroyModel} : none);
    ResourceGroup::SetPieceReader(7, on ? PieceReader{ReadAnimation, DestroyAnimation} : none);
    ResourceGroup::SetPieceReader(8, on ? PieceReader{ReadLinkTable, DestroyLinkTable} : none);
    ResourceGroup::SetPieceReader(9, on ? PieceReader{ReadMesh, DestroyMesh} : none);
}

std::unique_ptr<Mesh> ModelManager::LoadMesh(PackFile& file, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> bytes;
    // A zero length is refused, not taken as up to the end of the file.
    if (length == 0 || !file.ReadAt(offset, length, bytes)) return nullptr;
    return LoadMeshFromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<Mesh> ModelManager::LoadMeshFromBytes(const uint8_t* data, size_t size) {
    DataStream stream(data, size);
    auto mesh = std::make_unique<Mesh>();
    // A mesh that fails half way is destroyed here, so callers never get a partly filled one.
    if (!meshImporter_->Import(stream, *mesh)) return nullptr;
    return mesh;
}

}  // namespace quillon
