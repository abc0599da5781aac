/*
 * Places the pieces of a picture frame as quads in scene units and decides when a play-once
 * animation ends. Quad building reads the frame's layout and the loaded pieces side by side by
 * index, while the per-frame update checks the clock before handing over to the base sprite.
 */
#include "engine/core/scene/AnimatedSprite.h"

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"

namespace quillon {

AnimatedSprite::AnimatedSprite(const ResourceKey& key, const std::string& groupName, int32_t acquisitionMode,
                               bool noClock, const FrameRecord* frame, int32_t playMode)
    : SimpleSprite(key, groupName, acquisitionMode, noClock, frame), playMode_(playMode) {}

bool AnimatedSprite::BuildQuads(const GroupEntry* picture, std::vector<SpriteQuad>& quads) {
    quads.clear();
    // The quads are already cleared here, so a false return leaves the caller with an empty list.
    if (!picture || !picture->frame || picture->frame->pieces.empty()) return false;
    const FrameRecord& frame = *picture->frame;
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    quads.resize(frame.pieces.size());
    for (size_t i = 0; i < frame.pieces.size(); ++i) {
        const PiecePlacement& p = frame.pieces[i];
        // Fewer loaded pieces than placements is allowed: the remaining quads get scale 1 and no
        // texture.
        const PieceLoad* load = i < picture->pieces.size() ? &picture->pieces[i] : nullptr;
        const float px = p.x + frame.width - frame.headerShorts[0] + quadOffsetX_;
        const float py = p.y + frame.height - frame.headerShorts[2] + quadOffsetY_;
        const float left = MathUtil::RoundNearest(px * ux);
        // Pixel y grows downwards and scene y upwards, hence the minus sign; it makes top the
        // larger value, so top - bottom is the height. Edges are rounded rather than sizes, so
        // that neighbouring pieces meet.
        const float top = MathUtil::RoundNearest(-py * uy);
        const float right = MathUtil::RoundNearest((px + p.width) * ux);
        const float bottom = MathUtil::RoundNearest(-(py + p.height) * uy);
        quads[i].Set(left, top, right - left, top - bottom, load ? load->uScale : 1.0f, load ? load->vScale : 1.0f);
        quads[i].source[2] = p.width;
        quads[i].source[3] = p.height;
        quads[i].texture = load ? load->texture : nullptr;
    }
    return true;
}

void AnimatedSprite::UpdateFrame() {
    if (playMode_ == 1 && SpriteNowMs() - startTime_ >= totalDuration_) {
        if (ownerEntity_) ownerEntity_->SetVisible(false);
        return;
    }
    SimpleSprite::UpdateFrame();
}

}  // namespace quillon
