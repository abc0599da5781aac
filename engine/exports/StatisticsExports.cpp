// Statistics, tests and utilities: player and drawn-sprite counters, MD5 of bytes or a file, the
// memory situation (the render device's texture memory among it), and test entry points that do
// nothing.
#include <cstring>
#include <string>

#include "engine/core/device/RenderDevice.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/QuillonExports.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/PlayerManager.h"
#include "engine/core/resources/Md5Context.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/TextCodec.h"

namespace {

// Clears the caller's 32 bytes and writes the digest text there (no terminator).
int32_t WriteDigest(const std::string& digest, char* out) {
    if (digest.size() != 32 || out == nullptr) return 0;
    std::memset(out, 0, 32);
    std::memcpy(out, digest.data(), 32);
    return 1;
}

int32_t Megabytes(uint64_t bytes) { return static_cast<int32_t>(bytes >> 20); }

quillon::SceneManager* Scene() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetSceneManager() : nullptr;
}

}  // namespace

extern "C" {

int32_t QL_TestPtEffect(int32_t) { return 0; }
void QL_TestDeletePtEffect(int32_t) {}
void QL_SetPtEffectPos(int32_t, int32_t, int32_t) {}
void QL_SetDBType(int32_t) {}
int32_t QL_AddNewEffectEx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t QL_ConsumeMem(int32_t, int32_t) { return 0; }

// The player manager's counts and the sprites the scene drew in its last render.
int32_t QL_GetNpcTotalNum(void) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players ? players->GetTotalCount() : 0;
}
int32_t QL_GetNpcOnMovingNum(void) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players ? static_cast<int32_t>(players->GetMovingCount()) : 0;
}
int32_t QL_GetRended2DNpcNum(void) {
    quillon::SceneManager* scene = Scene();
    return scene ? static_cast<int32_t>(scene->GetCompositeSpritesDrawn()) : 0;
}
int32_t QL_GetRended3DNpcNum(void) {
    quillon::SceneManager* scene = Scene();
    return scene ? static_cast<int32_t>(scene->GetFiguresDrawn()) : 0;
}
int32_t QL_GetRendedNpcNum(void) { return QL_GetRended2DNpcNum() + QL_GetRended3DNpcNum(); }

// A negative length is refused (0) rather than read as a huge count.
int32_t QL_GetStringMD5(const void* data, int32_t length, char* out) {
    if (data == nullptr || out == nullptr || length < 0) return 0;
    return WriteDigest(quillon::Md5Util::StringDigest(data, static_cast<size_t>(length)), out);
}

int32_t QL_GetFileMd5(const char* path, char* out) {
    if (out == nullptr) return 0;
    const std::string file = platform::text::GbkToUtf8(path ? path : "");
    if (file.empty()) return 0;
    return WriteDigest(quillon::Md5Util::FileDigest(file), out);
}

void QL_GetMemInfo(int32_t* totalPhysical, int32_t* availablePhysical, int32_t* totalVirtual, int32_t* availableVirtual,
                   int32_t* availableTexture) {
    if (!totalPhysical && !availablePhysical && !totalVirtual && !availableVirtual && !availableTexture) return;
    platform::sys::MemoryStatus status;
    if (platform::sys::GetMemoryStatus(status)) {
        if (totalPhysical) *totalPhysical = Megabytes(status.totalPhysical);
        if (availablePhysical) *availablePhysical = Megabytes(status.availablePhysical);
        if (totalVirtual) *totalVirtual = Megabytes(status.totalVirtual);
        if (availableVirtual) *availableVirtual = Megabytes(status.availableVirtual);
    }
    if (availableTexture) {
        quillon::EngineCore* engine = quillon::CurrentEngine();
        quillon::RenderDevice* device = engine ? engine->GetRenderDevice() : nullptr;
        platform::gfx::IDevice* gfx = device ? device->GetDevice() : nullptr;
        *availableTexture = gfx ? Megabytes(gfx->GetAvailableTextureMem()) : 0;
    }
}

}  // extern "C"
