// The look of a player as a picture for the clients: a 3D figure rendered once through the
// render system's picture target; a 2D look as every weapon and body part picture of direction
// 1, frame 0, stacked by layer into one 32-bit bitmap per frame.
#include <FreeImage.h>

#include <algorithm>
#include <vector>

#include "engine/core/resources/ImageUtil.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/FigureSlot.h"
#include "engine/scene3d/PictureCharacter.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/world/Player.h"
#include "engine/world/SelfPlayer.h"

namespace quillon {

namespace {

constexpr int kMaxSide = 16384;

// A player's figure as the character of a picture: its portrait, built for the picture unless
// the big view holds it already, drawn facing the viewer at the model's own scale at the
// picture's anchor, as deep in the view as the figures on the map.
class FigurePicture : public PictureCharacter {
public:
    FigurePicture(CharSprite3D& figure, float depth) : figure_(figure), depth_(depth) {}
    void GetPosition(float& x, float& y) override { x = y = 0.0f; }
    float GetDepth() override { return depth_; }
    bool BeginPicture() override {
        const FigureSlot* portrait = figure_.PortraitSlot();
        held_ = portrait && portrait->active;
        return held_ || figure_.BuildPortrait();
    }
    uint32_t GetAnimationLength() override { return figure_.GetPortraitAnimationLength(); }
    void DrawAtFraction(float) override {
        const FigureSlot* portrait = figure_.PortraitSlot();
        figure_.RenderPortraitAt(Vector3(0, 0, depth_), portrait ? portrait->scale : 1.0f, CharSprite3D::FacingTable30()[1]);
    }
    void EndPicture() override {
        if (!held_) figure_.ReleasePortrait();
    }

private:
    CharSprite3D& figure_;
    float depth_;
    bool held_ = false;
};

}  // namespace

Picture* Player::RenderPicture() {
    pictureDirty = 0;
    if (CharSprite3D* figure = ShownFigure()) {
        RenderSystem* system = RenderSystem::Instance();
        FigurePicture character(*figure, Depth());
        Picture* picture = system ? system->RenderToPicture(&character, 1) : nullptr;
        // A figure that cannot be drawn gives a picture without frames.
        return picture ? picture : new Picture();
    }
    auto* result = new Picture();
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!sources) return result;

    std::vector<Picture*> parts;
    bool bodyHidden = false;
    for (const auto& [type, w] : weapons) {
        if (type >= 25 && type <= 28) continue;
        Picture* pic = sources->MakePictureById(ResourceKey::MakeKind8Part(w.id, 16, sex + 2, 1, 0));
        if (!pic) continue;
        if (type == 2) {
            result->pieceCount = pic->pieceCount;
            result->headerValue = pic->headerValue;
            bodyHidden = true;
        }
        parts.push_back(pic);
    }
    for (const auto& [type, part] : bodyParts) {
        if (type == 3 && bodyHidden) continue;
        Picture* pic = sources->MakePictureById(ResourceKey::MakeKind16(static_cast<uint32_t>(part), type, 1, 0));
        if (!pic) continue;
        if (type == 3) {
            result->pieceCount = pic->pieceCount;
            result->headerValue = pic->headerValue;
        }
        parts.push_back(pic);
    }

    float left = 1000, top = 1000, right = 0, bottom = 0;
    for (Picture* p : parts)
        for (int i = 0; i < p->pieceCount; ++i) {
            const PictureFrame& f = p->frames[i];
            left = std::min(left, f.x);
            top = std::min(top, f.y);
            right = std::max(right, f.x + f.width);
            bottom = std::max(bottom, f.y + f.height);
        }
    const int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
    if (!parts.empty() && result->pieceCount > 0 && width > 0 && height > 0 && width <= kMaxSide &&
        height <= kMaxSide) {
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Picture* a, const Picture* b) { return a->firstLayer < b->firstLayer; });
        result->frames = new PictureFrame[result->pieceCount]();
        for (int i = 0; i < result->pieceCount; ++i) {
            FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF);
            // A part with fewer frames than the result leaves its missing frames out.
            for (Picture* p : parts)
                if (bitmap && i < p->pieceCount && p->frames[i].bitmap)
                    ImageUtil::BlitBitmap(bitmap, p->frames[i].bitmap, static_cast<int>(p->frames[i].x - left),
                                          static_cast<int>(p->frames[i].y - top));
            result->frames[i] = PictureFrame{bitmap, left, top, static_cast<float>(width), static_cast<float>(height)};
        }
    } else {
        result->pieceCount = 0;
    }
    for (Picture* p : parts) SourceFileManager::FreePicture(p);
    return result;
}

// The own avatar's picture comes only after a change of its look.
Picture* SelfPlayer::RenderPicture() {
    if (!pictureDirty) return nullptr;
    return Player::RenderPicture();
}

}  // namespace quillon
