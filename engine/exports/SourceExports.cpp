// Sources and pictures: QL_AddSource2FilePath, QL_GenerateTexture, QL_GetPicture,
// QL_ReleasePicture.
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/core/resources/ImageUtil.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/PictureCharSprite3D.h"
#include "engine/scene3d/RenderSystem.h"
#include "platform/gfx/LockedSpans.h"

using quillon::exports::Guarded;

extern "C" {

uint8_t QL_AddSource2FilePath(const char* path, int32_t category, int32_t n1, int32_t n2, int32_t n3) {
    return Guarded<uint8_t>("QL_AddSource2FilePath", [&]() -> uint8_t {
        quillon::SourceFileManager* sources = quillon::SourceFileManager::Instance();
        if (quillon::CurrentEngine() && sources && path) sources->AddSource(path, category, n1, n2, n3);
        return 0;
    });
}

int32_t QL_GenerateTexture(void* bitmap, int32_t pitch, void* destination) {
    return Guarded<int32_t>("QL_GenerateTexture", [&]() -> int32_t {
        if (!bitmap || !destination) return 0;
        // The destination is the memory of a locked texture level: copy no more than it holds,
        // whatever size the caller took the texture to have. Memory no locked surface holds has
        // no size the engine can know, and is refused.
        const size_t capacity = platform::gfx::LockedSpans::BytesFrom(destination);
        if (capacity == 0) return 0;
        return quillon::ImageUtil::CopyBitmapToBuffer(destination, static_cast<FIBITMAP*>(bitmap), pitch, capacity)
                   ? 1
                   : 0;
    });
}

void* QL_GetPicture(const void* pictureRef) {
    return Guarded<void*>("QL_GetPicture", [&]() -> void* {
        quillon::SourceFileManager* sources = quillon::SourceFileManager::Instance();
        if (!sources || !pictureRef) return nullptr;
        const auto* ref = static_cast<const quillon::PictureRef*>(pictureRef);
        // A clip rendered from a 3D model answers with the picture character's frames.
        quillon::ResourceKey key = quillon::ResourceKey::FromPictureRef(ref);
        quillon::FrameRecord* frame = sources->GetPicture(quillon::SourceFileManager::INFINITE_WAIT, key, true);
        if (frame && frame->clip && frame->clip->flag3D == 1) {
            quillon::RenderSystem* system = quillon::RenderSystem::Instance();
            return system ? quillon::PictureCharSprite3D::RenderReference(*system, *ref) : nullptr;
        }
        return sources->MakePicture(ref);
    });
}

void QL_ReleasePicture(void* picture) {
    Guarded<void>("QL_ReleasePicture", [&] {
        if (picture) quillon::SourceFileManager::FreePicture(static_cast<quillon::Picture*>(picture));
    });
}

}  // extern "C"
