// The mini map: a circular overlay (layer 0) showing the part of the map picture around the
// camera, the own avatar's marker at its centre and small tag pictures for other actors. The
// picture comes from the map file's mini-map section at each map load; tag pictures are made
// once at the engine's second start stage. A world point (x, y) lies at mini-map pixel
// (x / scale, -y / scale); the overlay itself works in screen pixels.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/InterfaceRecords.h"
#include "engine/core/screen/ScreenElement.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

namespace quillon {

struct MiniMapPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// One per actor kind with a picture.
struct MiniMapTag {
    int32_t kind = 0;
    platform::gfx::RefPtr<platform::gfx::ITexture> texture;
    int32_t halfWidth = 0, halfHeight = 0;
    int32_t width = 0, height = 0;
    std::vector<MiniMapPoint> worldPoints;   // mini-map pixels of the actors of that kind
    std::vector<MiniMapPoint> screenPoints;  // where they are drawn this frame
    bool visible = true;
};

// The own avatar's marker at the overlay's centre.
struct MiniMapMarker {
    int32_t kind = 0;
    platform::gfx::RefPtr<platform::gfx::ITexture> texture;
    int32_t halfWidth = 0, halfHeight = 0;
    int32_t width = 0, height = 0;
    std::optional<MiniMapPoint> screenPoint;
    bool visible = false;
};

class MiniMap : public ScreenElement {
public:
    static constexpr int32_t kTextureSize = 1024;
    static constexpr int32_t kRimPoints = 21;
    static constexpr int32_t kVertexCount = kRimPoints + 1;
    static constexpr int32_t kRefreshMs = 1000;
    static constexpr int32_t kTagCategory = 11;

    explicit MiniMap(RenderQueue2D& queue);
    ~MiniMap() override;
    static MiniMap* Instance();

    // Engine milliseconds; by default the render queue's clock.
    void SetClock(std::function<int32_t()> clock) { clock_ = std::move(clock); }

    // -- placement and zoom
    void Init(float x, float y, int32_t size);
    void SetPosition(float x, float y);
    void ZoomIn();
    void ZoomOut();

    // -- the picture of the loaded map
    // Reads the mini-map section at file offset `sectionOffset` of the open map file; true when
    // a picture was loaded. The file stays with the map manager.
    bool LoadPicture(int32_t sectionOffset, std::FILE* file);
    // Forgets the picture, its offsets and the file (the map manager's reset).
    void ClearPicture();
    // The whole-map picture, from the loaded map (null path) or from the file at `path`
    // (the engine's code page). The caller frees `info.bitmap` with FreeImage_Unload.
    bool ExportPicture(QlMapPictureInfo& info, const char* path);

    // -- tags
    // A kind already in the table keeps its first picture number.
    void SetNpcTag(int32_t kind, int32_t number) { npcTags_.emplace(kind, number); }
    const std::map<int32_t, int32_t>& GetNpcTags() const { return npcTags_; }
    void LoadTagPictures();
    void SetTagVisible(int32_t kind, bool visible);
    // A tag record for actor kind `kind` (non-zero) or, for kind 0, the avatar marker.
    void AddTagPicture(int32_t kind, platform::gfx::RefPtr<platform::gfx::ITexture> texture, int32_t width,
                       int32_t height);

    // -- each frame
    bool GetDrawList() override;
    void Refresh();
    // Centres the view on mini-map pixel (x / scale, y / scale), the arguments being world x
    // and world -y.
    void CenterOn(float x, float y);
    void PlaceTags();

    // -- state
    bool HasPicture() const { return pictureLoaded_; }
    float GetScale() const { return scale_; }
    int16_t GetPictureWidth() const { return pictureWidth_; }
    int16_t GetPictureHeight() const { return pictureHeight_; }
    int32_t GetImageOffset() const { return imageOffset_; }
    int32_t GetWholeOffset() const { return wholeOffset_; }
    float GetX() const { return x_; }
    float GetY() const { return y_; }
    float GetCentreX() const { return centreX_; }
    float GetCentreY() const { return centreY_; }
    int32_t GetBaseSize() const { return baseSize_; }
    int32_t GetViewSize() const { return viewSize_; }
    int32_t GetHalfView() const { return halfView_; }
    float GetZoom() const { return zoom_; }
    float GetCameraX() const { return cameraX_; }
    float GetCameraY() const { return cameraY_; }
    bool NeedsRedraw() const { return redraw_; }
    platform::gfx::ITexture* GetTexture() const { return texture_.get(); }
    const std::array<MiniMapPoint, kVertexCount>& GetUnitPoints() const { return unit_; }
    const std::array<platform::gfx::VertexRhwDiffuseTex1, kVertexCount>& GetVertices() const { return vertices_; }
    int32_t GetMaskSide() const { return maskSide_; }
    // 1 inside the circle; 0 outside it or outside the square.
    uint8_t MaskAt(int32_t column, int32_t row) const;
    const std::vector<MiniMapTag>& GetTags() const { return tags_; }
    const MiniMapMarker& GetMarker() const { return marker_; }

private:
    int32_t Now() const;
    void BuildMask();
    void UpdateTextureCoords();
    void ApplyZoom(float zoom);
    void PlaceMarker();

    int32_t lastRefresh_ = 0;
    bool pictureLoaded_ = false;
    int32_t imageOffset_ = 0;  // one-based
    int32_t wholeOffset_ = 0;  // one-based
    float scale_ = 0.0f;
    int16_t pictureWidth_ = 0;
    int16_t pictureHeight_ = 0;
    float x_ = 0.0f, y_ = 0.0f;
    float centreX_ = 0.0f, centreY_ = 0.0f;
    int32_t baseSize_ = 128;
    int32_t viewSize_ = 128;
    int32_t halfView_ = 64;
    platform::gfx::RefPtr<platform::gfx::ITexture> texture_;
    float zoom_ = 0.0f;
    std::array<MiniMapPoint, kVertexCount> unit_{};
    std::array<platform::gfx::VertexRhwDiffuseTex1, kVertexCount> vertices_{};
    float cameraX_ = -1.0f, cameraY_ = -1.0f;
    std::vector<uint8_t> mask_;
    int32_t maskSide_ = 0;
    std::vector<MiniMapTag> tags_;
    MiniMapMarker marker_;
    bool redraw_ = true;
    std::FILE* file_ = nullptr;
    int32_t sectionOffset_ = 0;
    std::map<int32_t, int32_t> npcTags_;
    std::function<int32_t()> clock_;
};

}  // namespace quillon
