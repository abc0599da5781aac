// The map manager: holds at most one loaded map (header, section offsets, walk grid, the open
// file), places the main camera on it and keeps the camera inside its edges. Tiles, buildings,
// backgrounds, the mini map and the waypoint graphs join this form later.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/scene/Vector3.h"
#include "engine/world/BlockGrid.h"
#include "engine/world/MapFileHeader.h"

namespace quillon {

class SceneManager;
class SceneNode;

class MapManager {
public:
    static constexpr int32_t kBuildingGroupPriority = 900;
    static constexpr int32_t kMapGroupPriority = 1000;
    static constexpr int32_t kSectionCount = 12;
    static constexpr int32_t kOneBasedSections = 8;
    // Larger maps are refused (the walk grid alone would take more than 16 MiB).
    static constexpr int64_t kMaxBlocks = 4096LL * 4096LL;

    MapManager();
    ~MapManager();
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;
    static MapManager* Instance();

    // Loads the map at `path` (unless it is the current one) and places the view on block
    // (x, y). True only when a new map was loaded.
    bool ChangeMap(const std::string& path, int32_t x, int32_t y);
    bool ReadMapFile(const std::string& path);
    void Reset();
    void Unload();

    void SetViewCentre(int32_t x, int32_t y);
    void OnResize();
    // Keeps a world point inside the camera bounds; true when it moved.
    bool ClampCamera(Vector3& point) const;
    void UpdateBackgrounds(float cameraX, float cameraY);
    void UpdateBackgroundsIfCameraMoved();
    void ClearMapScene();

    std::string GetMapName() const { return mapName_; }
    int32_t GetWidth() const { return header_.width; }
    int32_t GetHeight() const { return header_.height; }
    uint8_t GetWalkFlag(int32_t x, int32_t y) const { return grid_.GetWalkFlag(x, y); }
    uint8_t GetDynamicFlag(int32_t x, int32_t y) const { return grid_.GetDynamicFlag(x, y); }
    const BlockGrid& GetBlockGrid() const { return grid_; }
    BlockGrid& GetBlockGrid() { return grid_; }
    int32_t GetMapLayer() const { return mapLayer_; }
    uint16_t GetMapGroup() const { return header_.mapGroup; }
    const MapFileHeader& GetHeader() const { return header_; }
    bool IsLoaded() const { return loaded_; }
    const std::string& GetFileName() const { return fileName_; }
    // File offset of a section (sections 0..7 converted from their stored one-based form);
    // 0 for an absent section or an index outside 0..11.
    int32_t GetSectionOffset(int32_t index) const;
    std::FILE* GetFile() const { return file_; }
    int32_t GetCellWidth() const { return cellWidth_; }
    int32_t GetCellHeight() const { return cellHeight_; }
    int32_t GetViewCentreX() const { return viewCentreX_; }
    int32_t GetViewCentreY() const { return viewCentreY_; }
    int32_t GetHalfViewWidth() const { return halfViewWidth_; }
    int32_t GetHalfViewHeight() const { return halfViewHeight_; }
    float GetMapDepth() const { return mapDepth_; }
    SceneNode* GetBuildingNode() const { return buildingNode_; }
    SceneNode* GetMapNode() const { return mapNode_; }
    // Camera bounds: minimum x, maximum x, minimum y, maximum y.
    float GetCameraMinX() const { return camMinX_; }
    float GetCameraMaxX() const { return camMaxX_; }
    float GetCameraMinY() const { return camMinY_; }
    float GetCameraMaxY() const { return camMaxY_; }

    // Engine milliseconds; by default the engine object's clock (0 without one).
    void SetClock(std::function<int32_t()> clock) { clock_ = std::move(clock); }
    int32_t Now() const;

    // The current map file name as ChangeMap compares it: the path's last component
    // (either slash), lower-cased.
    static std::string FileNameOf(const std::string& path);

private:
    void ComputeHalfView();
    void ComputeCameraBounds();
    void CloseFile();
    void Fail();

    std::array<int32_t, kSectionCount> sections_{};
    MapFileHeader header_;
    BlockGrid grid_;
    SceneManager* scene_ = nullptr;
    SceneNode* buildingNode_ = nullptr;
    SceneNode* mapNode_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string fileName_;
    float mapDepth_ = 0.0f;
    Vector3 lastCameraPos_ = Vector3::ZERO;
    int32_t mapLayer_ = 100;
    int32_t cellWidth_ = 16;
    int32_t cellHeight_ = 12;
    int32_t halfCellWidth_ = 8;
    int32_t halfCellHeight_ = 6;
    int32_t viewCentreX_ = 0;
    int32_t viewCentreY_ = 0;
    int32_t halfViewWidth_ = 0;
    int32_t halfViewHeight_ = 0;
    bool loaded_ = false;
    float camMinX_ = 0.0f;
    float camMaxY_ = 0.0f;
    float camMaxX_ = 0.0f;
    float camMinY_ = 0.0f;
    std::string mapName_;
    int32_t lastAgeingTime_ = 0;
    std::function<int32_t()> clock_;
};

}  // namespace quillon
