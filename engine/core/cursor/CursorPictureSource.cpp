/*
 * Looks up the clip under a cursor's key and flattens its frames and their pieces into one list of
 * decoded pictures. The source manager's mutex is held from after the lookup until the function
 * returns, because the clip's records are read throughout.
 */
#include "engine/core/cursor/CursorPictureSource.h"

#include <FreeImage.h>

#include <mutex>

#include "engine/core/resources/ImageUtil.h"
#include "engine/core/resources/SourceFileManager.h"

namespace quillon {

bool ReadCursorPictureFromPacks(const ResourceKey& key, CursorPicture& picture) {
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!sources) return false;
    // The cursor's picture key names frame 0 of its pack entry; the clip holds the frames.
    ResourceKey clipKey = ResourceKey::ClipKey(ResourceKey::PictureToPackKey(key), 0);
    ClipRecord* clip = sources->GetPictureByKey(false, clipKey, SourceFileManager::INFINITE_WAIT);
    if (!clip || clip->frames.empty()) return false;
    std::lock_guard<std::recursive_timed_mutex> lock(sources->Mutex());
    // Every piece is one animation frame, in order (the pieces of all the clip's frames).
    const FrameRecord& first = clip->frames.front();
    if (!first.pieces.empty()) {
        // A first piece placed at x = -5 puts the hotspot 5 pixels into the image. Without pieces
        // in the first frame the caller's hotspot stays as it was.
        picture.hotspotX = static_cast<int16_t>(-first.pieces[0].x);
        picture.hotspotY = static_cast<int16_t>(-first.pieces[0].y);
    }
    // A missing duration is passed on as 0, which GameCursor::LoadCursorImage replaces with 100.
    picture.frameDuration = first.headerValue > 0 ? static_cast<uint32_t>(first.headerValue) : 0;
    picture.frames.clear();
    for (const FrameRecord& frame : clip->frames) {
        for (const PiecePlacement& piece : frame.pieces) {
            CursorPicture::Frame out;
            if (FIBITMAP* bitmap = sources->MakePieceBitmap(clip->pieceFile, piece.imageOffset)) {
                out.width = FreeImage_GetWidth(bitmap);
                out.height = FreeImage_GetHeight(bitmap);
                out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0u);
                // The buffer's rows are packed without padding, so the pitch is four bytes times
                // the width.
                if (!ImageUtil::CopyBitmapToBuffer(out.pixels.data(), bitmap, static_cast<int32_t>(out.width * 4),
                                                   out.pixels.size() * 4)) {
                    out.pixels.clear();
                }
                FreeImage_Unload(bitmap);
            }
            // A failed decode still adds its empty frame, so that MakeFrames notices it and
            // refuses the cursor instead of playing a shortened animation.
            picture.frames.push_back(std::move(out));
        }
    }
    if (picture.frames.empty()) return false;
    return true;
}

}  // namespace quillon
