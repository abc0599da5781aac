/*
 * Merges a frame's pieces into one world box with the scene manager's process-wide units per
 * pixel, so the same frame gives another box once a resize changes those factors.
 */
#include "engine/core/scene/PictureFacts.h"

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/scene/SceneManager.h"

namespace quillon {

PictureFacts FactsOfFrame(const FrameRecord& frame) {
    PictureFacts f;
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    for (const PiecePlacement& p : frame.pieces) {
        // Picture y runs down and world y up, so the piece's lower edge becomes the minimum: y 10,
        // height 20 and uy 0.5 give -15 to -5.
        BoundingBox piece(Vector3(p.x * ux, -(p.y + p.height) * uy, -0.5f),
                          Vector3((p.x + p.width) * ux, -p.y * uy, 0.5f));
        f.box.Merge(piece);
    }
    f.pieceCount = static_cast<int32_t>(frame.pieces.size());
    f.totalDuration = static_cast<uint32_t>(f.pieceCount * frame.headerValue);
    if (f.totalDuration == 0) f.totalDuration = 1000;
    if (!frame.pieces.empty()) f.firstLayer = frame.pieces.front().layer;
    return f;
}

}  // namespace quillon
